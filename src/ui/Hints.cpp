/*
 * Turns a control's identifier into its English and Japanese guide text. The lookup tries three
 * sources in turn: the zone buttons, whose texts depend on the host's speaker layout, then the
 * fixed table, then a text composed from a zone name and a parameter kind. Zones are known by an
 * index from 0 to 3 that must mean the same in the zone names and in both arrays of ZoneSpeakers.
 * The guide language is one flag for the process, and the lookup fills in both languages whatever
 * its value.
 */
#include "Hints.h"

#include <cstring>

namespace kvui
{

// Searched from the top until the null id, so new rows go before that last one, and of two rows
// with the same id the first wins. The extern declaration in the header is what makes this const
// array visible to other source files.
const HintRecord kNimbrelHints[] =
{
    { "act:preset", "Factory preset. Moving any control afterwards switches to Custom.", "ファクトリープリセット。その後つまみを動かすと Custom に切り替わります。" },
    { "act:bypass", "Bypasses the whole reverb. The dry signal comes back at the same latency.", "リバーブ全体をバイパスします。原音は同じレイテンシでそのまま出力されます。" },
    { "act:detail", "Shows or hides the zone detail, the room controls, the ducker and the LFE switch.", "ゾーンの詳細、ルーム、ダッカー、LFE スイッチの表示／非表示を切り替えます。" },
    { "act:a", "Recall the A setting.", "A の設定を呼び出します。" },
    { "act:b", "Recall the B setting.", "B の設定を呼び出します。" },
    { "act:copy", "Copy the current setting to the other slot.", "現在の設定をもう一方のスロットにコピーします。" },
    { "act:reset", "Clear the peak holds and the C80 history. Processing is not affected.", "ピークホールドと C80 の履歴を消します。音の処理には影響しません。" },
    { "act:lang", "Switch the guide and the tooltips between English and Japanese.", "説明とツールチップの言語を英語／日本語で切り替えます。" },
    { "act:guide", "Turn the control guide on or off.", "コントロール説明の表示をオン／オフします。" },
    { "act:scale", "Window scale: click here, or right-click the page, to draw every window of the plug-in at 75 to 200 %.", "ウィンドウの表示倍率：ここをクリックするかページを右クリックして、すべてのウィンドウを 75〜200 % で表示します。" },
    { "act:zone0", "Opens the FRONT (L/C/R) zone detail.", "フロント（L/C/R）ゾーンの詳細を開きます。" },
    { "act:zone1", "Opens the SURROUND (Lss/Rss) zone detail.", "サラウンド（Lss/Rss）ゾーンの詳細を開きます。" },
    { "act:zone2", "Opens the REAR (Lrs/Rrs) zone detail.", "リア（Lrs/Rrs）ゾーンの詳細を開きます。" },
    { "act:zone3", "Opens the HEIGHT (Ltf/Rtf/Ltr/Rtr) zone detail.", "ハイト（Ltf/Rtf/Ltr/Rtr）ゾーンの詳細を開きます。" },
    { "masterPreDelay", "Master pre-delay, 0-200 ms, applied before every zone's own pre-delay.", "マスターのプリディレイ（0〜200 ms）。各ゾーンのプリディレイの前に効きます。" },
    { "masterReverbTime", "Master reverb time, 0.1-12 s. ZONE LINK moves the zones with it.", "マスターのリバーブタイム（0.1〜12秒）。ZONE LINK で各ゾーンも連動します。" },
    { "dryWet", "Balance between the dry input and the nimbrel, 0-100 %.", "原音とニンブレルのバランス（0〜100 %）。" },
    { "zoneLink", "Links the zones to the master pre-delay and reverb time, keeping their relative offsets.", "各ゾーンをマスターのプリディレイとリバーブタイムに連動させ、相対関係を保ちます。" },
    { "binauralPreview", "Binaural preview: the multichannel output is folded down to L/R only, for headphones.", "バイノーラル・プレビュー：マルチチャンネル出力を L/R のみに畳んでヘッドホンで確認できます。" },
    { "clarityGuard", "Clarity Guard: while C80 is under the threshold it ducks 200-800 Hz of the reverb tail in every zone, leaving the direct sound and the early reflections untouched, so the mix stays intelligible on headphones and on small speakers.", "クラリティ・ガード：C80 がしきい値を下回る間、全ゾーンのリバーブの 200〜800 Hz を下げます。直接音と初期反射はそのまま残り、ヘッドホンや小型スピーカーでも明瞭さを保ちます。" },
    { "clarityThreshold", "C80 threshold of the clarity guard, 0-12 dB. Below it the guard works.", "クラリティ・ガードの C80 しきい値（0〜12 dB）。これを下回ると作動します。" },
    { "clarityDuck", "Deepest duck the clarity guard applies, 0-12 dB.", "クラリティ・ガードがかける最大の減衰量（0〜12 dB）。" },
    { "roomSize", "Room size, 0.5-1.5. Larger rooms lengthen the early reflections and the diffusion.", "ルームサイズ（0.5〜1.5）。大きいほど初期反射と拡散が長くなります。" },
    { "erCrossfeed", "Early-reflection crossfeed between the channels, 0-100 %: how much each channel hears its neighbour's reflections.", "チャンネル間の初期反射クロスフィード（0〜100 %）。隣のチャンネルの反射をどれだけ受けるかです。" },
    { "lateCrossfeed", "Late-reverb crossfeed between the channels, 0-100 %.", "チャンネル間の後期リバーブのクロスフィード（0〜100 %）。" },
    { "outputTrim", "Output trim after the reverb, -24 to +24 dB.", "リバーブ後の出力トリム（-24〜+24 dB）。" },
    { "duckerOn", "Ducker: follows the dry input and lowers only the late tail while the programme is loud.", "ダッカー：原音に追従し、音が大きい間だけ後期リバーブを下げます。" },
    { "duckerThreshold", "Ducker threshold, -80 to -6 dB. Above it the tail is pulled down.", "ダッカーのしきい値（-80〜-6 dB）。これを超えると余韻を下げます。" },
    { "duckerDepth", "Ducker depth, 0-24 dB.", "ダッカーの深さ（0〜24 dB）。" },
    { "duckerRelease", "Ducker release, 20-2000 ms: how fast the tail comes back.", "ダッカーのリリース（20〜2000 ms）。余韻が戻る速さです。" },
    { "lfeMode", "LFE handling: MUTE keeps the LFE channel silent, BYPASS passes it through untouched.", "LFE の扱い：MUTE は LFE を無音に、BYPASS はそのまま通します。" },
    { "bypass", "Bypasses the whole reverb.", "リバーブ全体をバイパスします。" },
    { nullptr, nullptr, nullptr }
};

namespace
{
    // Each zone's name and the prefix of its parameters; the speakers come with the layout.
    struct ZoneName
    {
        // Compared with the start of a parameter identifier, case included, so it has to match the
        // spelling of the parameter names exactly.
        const char* prefix;
        const char* en;
        const char* ja;
    };

    // The row number is the zone index: row 1 is paired with names[1] and present[1] of
    // ZoneSpeakers, and with the button "act:zone1". Reordering the rows would put the wrong
    // speakers beside a name. A fifth zone would also need larger arrays there and higher limits
    // in the loops over zones below.
    const ZoneName zoneNames[] =
    {
        { "front", "Front", "フロント" },
        { "surround", "Surround", "サラウンド" },
        { "rear", "Rear", "リア" },
        { "height", "Height", "ハイト" },
    };

    // English kind texts follow the zone name after a space; the Japanese ones start with the
    // particle that joins them directly to the zone name.
    const HintRecord kinds[] =
    {
        { "Er", "early-reflection level, -60 to +12 dB: this zone's share of the first reflections. The bottom stop is OFF - the zone is removed from the bed completely.", "の初期反射レベル（-60〜+12 dB）。このゾーンの初期反射の配分です。最下端は OFF（このゾーンをベッドから完全に外します）。" },
        { "Late", "late-reverb level, -60 to +12 dB: this zone's share of the diffuse tail. The bottom stop is OFF - no late tail from this zone at all.", "の後期リバーブレベル（-60〜+12 dB）。このゾーンの拡散した余韻の配分です。最下端は OFF（このゾーンの余韻をまったく出しません）。" },
        { "PreDelay", "pre-delay, 0-200 ms: the gap between the direct sound and this zone's reflections.", "のプリディレイ（0〜200 ms）。直接音とこのゾーンの反射の間隔です。" },
        { "PreDelayL", "left pre-delay, 0-200 ms. An asymmetric L/R pre-delay widens the zone.", "の左プリディレイ（0〜200 ms）。左右で変えるとゾーンが広がります。" },
        { "PreDelayR", "right pre-delay, 0-200 ms.", "の右プリディレイ（0〜200 ms）。" },
        { "PreDelayLink", "links the left and right pre-delay so they move together.", "の左右プリディレイを連動させます。" },
        { "Decay", "reverb time of this zone, 0.1-12 s.", "のリバーブタイム（0.1〜12秒）。" },
        { "LowCut", "low cut of this zone, 20-500 Hz. Height, Rear and Surround start higher by design.", "のローカット（20〜500 Hz）。ハイト・リア・サラウンドは設計上高めから始まります。" },
        { "HighCut", "high cut of this zone, 500 Hz-20 kHz.", "のハイカット（500 Hz〜20kHz）。" },
    };

    // "Front (L/C/R)" and "フロント（L/C/R）", as every zone text names its zone.
    juce::String zoneLabel (size_t zone, const ZoneSpeakers& speakers, bool japanese, bool capitals)
    {
        // The index is not checked here; callers pass 0 to 3.
        const auto& name = zoneNames[zone];
        const auto& list = speakers.names[zone];

        // Japanese text uses full-width brackets with no space before them, and capitals has no
        // effect on it. The literals go through fromUTF8 because a juce::String built straight
        // from a char pointer expects plain ASCII.
        if (japanese)
            return juce::String::fromUTF8 (name.ja) + juce::String::fromUTF8 ("（") + list + juce::String::fromUTF8 ("）");

        const auto en = juce::String (name.en);
        // For zone 0 of the full bed this gives "FRONT (L/C/R)" with capitals and "Front (L/C/R)"
        // without.
        return (capitals ? en.toUpperCase() : en) + " (" + list + ")";
    }

    // The zone buttons' identifiers, "act:zone0" to "act:zone3".
    int zoneOfButton (const juce::String& id)
    {
        // The whole identifier has to match, so "act:zone2" gives 2, while "act:zone4" and
        // "act:zone12" give -1.
        for (int zone = 0; zone < 4; ++zone)
            if (id == "act:zone" + juce::String (zone))
                return zone;

        return -1;
    }
}

juce::String absentZoneReason (bool japanese)
{
    return japanese ? juce::String::fromUTF8 ("このホストのレイアウトにはこのチャンネルがありません。")
                    : juce::String ("This host layout has no such channels.");
}

// Both strings are written just on the paths that return true, which is how a failed lookup leaves
// the caller's text as it was.
bool hintFor (const juce::String& id, const ZoneSpeakers& speakers, juce::String& en, juce::String& ja)
{
    // Zone buttons come before the table so that their texts name the speakers passed in and can
    // give way to the reason for a missing zone.
    if (const auto button = zoneOfButton (id); button >= 0)
    {
        const auto zone = (size_t) button;

        if (! speakers.present[zone])
        {
            // The reason replaces the whole text here, as there is no detail to open; a zone
            // parameter keeps its explanation and gets the reason added at the end.
            en = absentZoneReason (false);
            ja = absentZoneReason (true);
        }
        else
        {
            // Capitals are for the English button text; composed parameter texts use the ordinary
            // spelling of the zone name.
            en = "Opens the " + zoneLabel (zone, speakers, false, true) + " zone detail.";
            ja = zoneLabel (zone, speakers, true, false) + juce::String::fromUTF8 ("ゾーンの詳細を開きます。");
        }

        return true;
    }

    // The null id has to be tested before the comparison, since the closing record has no text to
    // compare or convert.
    for (auto* hint = kNimbrelHints; hint->id != nullptr; ++hint)
    {
        if (id == hint->id)
        {
            en = juce::String::fromUTF8 (hint->en);
            ja = juce::String::fromUTF8 (hint->ja);
            return true;
        }
    }

    // Zone parameters are named zone prefix + kind suffix ("frontEr", "surroundPreDelayL"), so their
    // texts are composed from the zone's name and what the kind does.
    for (size_t zone = 0; zone < 4; ++zone)
    {
        const auto* prefix = zoneNames[zone].prefix;

        // For "surroundPreDelayL" zones 0, 2 and 3 are passed over here; zone 1 fits and leaves
        // "PreDelayL" once the 8 letters of its prefix are cut off.
        if (! id.startsWith (prefix))
            continue;

        // A prefix whose remainder is no kind does not end the search: a later prefix may still fit.
        const auto remainder = id.substring ((int) std::strlen (prefix));

        for (const auto& kind : kinds)
        {
            // Equality, not a prefix test: "PreDelayL" does not stop at the "PreDelay" row, so the
            // order of the kinds is free.
            if (remainder == kind.id)
            {
                // "frontEr" becomes "Front (L/C/R) early-reflection level, ..." in English. In
                // Japanese no space is added, because the kind text begins with the joining
                // particle.
                en = zoneLabel (zone, speakers, false, false) + " " + juce::String::fromUTF8 (kind.en);
                ja = zoneLabel (zone, speakers, true, false) + juce::String::fromUTF8 (kind.ja);

                if (! speakers.present[zone])
                {
                    // The kind texts are complete sentences, so the reason follows as a second
                    // one: after a space in English, directly in Japanese.
                    en << " " << absentZoneReason (false);
                    ja << absentZoneReason (true);
                }

                return true;
            }
        }
    }

    return false;
}

// Goes through the same lookup with a default ZoneSpeakers, in which all four zones are present,
// so the absent-zone reason cannot appear in its results.
bool hintFor (const juce::String& id, juce::String& en, juce::String& ja)
{
    return hintFor (id, ZoneSpeakers(), en, ja);
}

// Returns a reference so that callers can assign to it, as the hint bar does. Assigning notifies
// nobody: whoever shows guide text has to read the flag again and refresh itself.
bool& guideJapanese()
{
    static bool japanese = false;
    return japanese;
}

juce::String gestureHelp (bool japanese)
{
    // The Japanese gestures are separated by full-width spaces, the English ones by three ordinary
    // spaces, so each string stays on one line.
    return japanese ? juce::String::fromUTF8 ("Shift+ドラッグ：微調整　値クリック：数値入力　ダブルクリック：初期値")
                    : juce::String ("Shift+drag: fine   Click value: type   Double-click: default");
}

} // namespace kvui
