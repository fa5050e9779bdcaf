/*
 * Checks the lookup that turns an identifier into an English and a Japanese text. Identifiers
 * listed in the hint table return their row word for word, while zone parameters get a text
 * composed from a zone prefix and a kind suffix. The tests walk the table, then the processor's
 * real parameters, then composed and rejected identifiers, so a parameter added without a hint
 * fails here.
 */
#include "PluginProcessor.h"
#include "ui/Hints.h"

#include <gtest/gtest.h>

namespace
{
    juce::String utf8 (const char* text)    { return juce::String::fromUTF8 (text); }
}

TEST (Hints, EveryTableRowIsFoundExactly)
{
    int rows = 0;

    // The table has no stored length: a row with a null id ends it, and rows stops at that row's
    // index.
    for (auto* hint = kvui::kNimbrelHints; hint->id != nullptr; ++hint, ++rows)
    {
        // Fresh strings on each pass keep one row's text from passing for the next.
        juce::String en, ja;
        ASSERT_TRUE (kvui::hintFor (hint->id, en, ja)) << hint->id;
        EXPECT_EQ (utf8 (hint->en), en);
        EXPECT_EQ (utf8 (hint->ja), ja);
        EXPECT_FALSE (en.isEmpty());
        EXPECT_FALSE (ja.isEmpty());
    }

    EXPECT_EQ (32, rows);
    EXPECT_EQ (nullptr, kvui::kNimbrelHints[rows].en);
    EXPECT_EQ (nullptr, kvui::kNimbrelHints[rows].ja);

    juce::String en, ja;
    ASSERT_TRUE (kvui::hintFor ("dryWet", en, ja));
    EXPECT_EQ (juce::String ("Balance between the dry input and the nimbrel, 0-100 %."), en);
    EXPECT_EQ (utf8 ("原音とニンブレルのバランス（0〜100 %）。"), ja);
}

TEST (Hints, EveryParameterButThePresetBoxExplainsItself)
{
    // Declared before the processor so that JUCE is still initialised when the processor is
    // destroyed.
    juce::ScopedJuceInitialiser_GUI juceInit;
    KorvaneNimbrelProcessor processor;
    int explained = 0;

    for (auto* parameter : static_cast<juce::AudioProcessor&> (processor).getParameters())
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        ASSERT_NE (nullptr, withId);

        juce::String en, ja;
        const auto found = kvui::hintFor (withId->getParameterID(), en, ja);

        if (withId->getParameterID() == "preset")
        {
            EXPECT_FALSE (found);   // the preset box carries the action hint "act:preset"
            continue;
        }

        EXPECT_TRUE (found) << withId->getParameterID();
        EXPECT_FALSE (en.isEmpty());
        EXPECT_FALSE (ja.isEmpty());
        ++explained;
    }

    // More than the 32 table rows, so at least twelve of these texts must be composed. Adding or
    // removing a parameter changes this count.
    EXPECT_EQ (44, explained);
}

TEST (Hints, ZoneTextsJoinTheZoneNameAndTheKind)
{
    juce::String en, ja;

    ASSERT_TRUE (kvui::hintFor ("frontEr", en, ja));
    EXPECT_EQ (juce::String ("Front (L/C/R) early-reflection level, -60 to +12 dB: this zone's share of the first reflections. "
               "The bottom stop is OFF - the zone is removed from the bed completely."), en);
    EXPECT_EQ (utf8 ("フロント（L/C/R）の初期反射レベル（-60〜+12 dB）。このゾーンの初期反射の配分です。"
                     "最下端は OFF（このゾーンをベッドから完全に外します）。"), ja);

    // "PreDelayL" is also the start of "PreDelayLink", so the kind must match the whole remainder;
    // a prefix match could return the left pre-delay text here.
    ASSERT_TRUE (kvui::hintFor ("surroundPreDelayLink", en, ja));
    EXPECT_EQ (juce::String ("Surround (Lss/Rss) links the left and right pre-delay so they move together."), en);
    EXPECT_EQ (utf8 ("サラウンド（Lss/Rss）の左右プリディレイを連動させます。"), ja);

    ASSERT_TRUE (kvui::hintFor ("heightHighCut", en, ja));
    EXPECT_EQ (juce::String ("Height (Ltf/Rtf/Ltr/Rtr) high cut of this zone, 500 Hz-20 kHz."), en);
    EXPECT_EQ (utf8 ("ハイト（Ltf/Rtf/Ltr/Rtr）のハイカット（500 Hz〜20kHz）。"), ja);

    // A zone and kind that no parameter uses still compose.
    ASSERT_TRUE (kvui::hintFor ("rearPreDelayL", en, ja));
    EXPECT_EQ (juce::String ("Rear (Lrs/Rrs) left pre-delay, 0-200 ms. An asymmetric L/R pre-delay widens the zone."), en);
    EXPECT_EQ (utf8 ("リア（Lrs/Rrs）の左プリディレイ（0〜200 ms）。左右で変えるとゾーンが広がります。"), ja);
}

TEST (Hints, UnknownIdentifiersLeaveTheTextsUntouched)
{
    // Covers an empty id, a zone without a kind, a kind without a zone, wrong case, a trailing
    // space and extra letters after a valid kind.
    for (const char* id : { "", "front", "frontBogus", "frontPreDelayLinked", "Er", "FrontEr", "frontER",
                            "dryWet ", "drywet", "act:zone4", "rear", "heightpredelay" })
    {
        // A failed lookup writes nothing, so a caller that reuses its strings must check the
        // result or it keeps showing the previous hint.
        juce::String en ("keep en"), ja ("keep ja");
        EXPECT_FALSE (kvui::hintFor (id, en, ja)) << id;
        EXPECT_EQ (juce::String ("keep en"), en);
        EXPECT_EQ (juce::String ("keep ja"), ja);
    }
}

TEST (Hints, GestureHelpInBothLanguages)
{
    EXPECT_EQ (juce::String ("Shift+drag: fine   Click value: type   Double-click: default"), kvui::gestureHelp (false));
    EXPECT_EQ (utf8 ("Shift+ドラッグ：微調整　値クリック：数値入力　ダブルクリック：初期値"), kvui::gestureHelp (true));
    // The Japanese gestures are separated by the full-width space U+3000, easily mistaken for an
    // ordinary space when editing the text.
    EXPECT_TRUE (kvui::gestureHelp (true).containsChar (0x3000));
}
