/*
 * Checks that the embedded fonts have a glyph for every character in the texts gathered here. Two
 * collectors sort texts by the typeface that draws them: collectTexts from the hint table and the
 * parameters, collectEditorTexts from live editors and the functions that word the page.
 * missingCharacters then looks each character up in a font's own character map, and describe turns
 * what is missing into a failure message. A further test feeds in a text known to fail, to show
 * that the check can report anything at all.
 */
#include "KvFontData.h"
#include "LayoutChannelSets.h"
#include "Parameters.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "editor/MeterTexts.h"
#include "editor/PagePainter.h"
#include "editor/ZoneTexts.h"
#include "ui/FontFile.h"
#include "ui/Knob.h"
#include "ui/Readout.h"
#include "ui/Hints.h"
#include "ui/HintBar.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
    // Opens an embedded font by its resource name. The check is an EXPECT because an ASSERT cannot
    // be used in a function that returns a value, so a wrong name is recorded as a failure and the
    // call goes on.
    kvui::FontFile mapOf (const char* resourceName)
    {
        int size = 0;
        const auto* bytes = KvFontData::getNamedResource (resourceName, size);
        EXPECT_NE (nullptr, bytes) << resourceName;
        return { bytes, (size_t) size };
    }

    //==============================================================================
    /** The texts each face has to draw, gathered from the kit and the parameter set. */
    struct TextsByFace
    {
        // Knob values have a list of their own because they are checked against the medium weight
        // only, while the other grotesque texts are checked against both weights.
        juce::StringArray sans, grotesk, groteskValues;
    };

    // The processor lives only as long as this call; the strings are returned by value and outlast
    // it.
    TextsByFace collectTexts()
    {
        // Declared first so that it is destroyed last: the processor and the hint bar need the
        // framework running until they are gone.
        juce::ScopedJuceInitialiser_GUI juceInit;
        KorvaneNimbrelProcessor processor;
        TextsByFace texts;

        // Hint bar lines and tooltips are drawn in the sans face: the whole table, every composed
        // zone text, and the gesture help that ends every tooltip.
        for (auto* hint = kvui::kNimbrelHints; hint->id != nullptr; ++hint)
            texts.sans.addArray ({ juce::String::fromUTF8 (hint->en), juce::String::fromUTF8 (hint->ja) });

        for (const auto* zone : { "front", "surround", "rear", "height" })
        {
            // Zone and kind join into an identifier such as frontEr, 4 * 9 = 36 in all. Each must
            // have a hint, so a misspelt or dropped one fails here instead of quietly leaving its
            // text unchecked.
            for (const auto* kind : { "Er", "Late", "PreDelay", "PreDelayL", "PreDelayR", "PreDelayLink",
                                      "Decay", "LowCut", "HighCut" })
            {
                juce::String en, ja;
                EXPECT_TRUE (kvui::hintFor (juce::String (zone) + kind, en, ja)) << zone << kind;
                texts.sans.addArray ({ en, ja });
            }
        }

        texts.sans.addArray ({ kvui::kTooltipSeparator, kvui::gestureHelp (false), kvui::gestureHelp (true) });

        kvui::HintBar bar;
        texts.sans.addArray ({ bar.languageButton.getTooltip(), bar.guideButton.getTooltip() });
        texts.grotesk.addArray ({ "EN", "JP", "GUIDE ON", "GUIDE OFF" });

        for (auto japanese : { false, true })
        {
            bar.japanese = japanese;
            bar.guideOn = false;
            texts.sans.add (bar.getDisplayedText());
        }

        // Parameter names go into tooltips; choice names into segments (upper-cased, grotesque)
        // and the preset box (sans); knob values into the value box (grotesque).
        for (auto* p : static_cast<juce::AudioProcessor&> (processor).getParameters())
        {
            // Parameters held by the value tree state are ranged ones, which the use of this
            // pointer relies on.
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
            texts.sans.add (parameter->getName (80));

            // A parameter that is neither a choice nor a float adds only its name.
            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
            {
                texts.sans.addArray (choice->choices);

                for (const auto& name : choice->choices)
                    texts.grotesk.add (name.toUpperCase());
            }
            else if (dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr)
            {
                // Positions in the normalised range, not real values: both ends, the quarters, the
                // default, and a point just above the bottom, where the wording can differ from
                // that at the very end.
                for (auto v : { 0.0f, 0.001f, 0.25f, 0.5f, 0.75f, 1.0f, parameter->getDefaultValue() })
                    texts.groteskValues.add (parameter->getText (v, 0));
            }
        }

        return texts;
    }

    /** Characters of the texts that the font has no glyph for, each listed once with a sample text. */
    std::map<juce::juce_wchar, juce::String> missingCharacters (const kvui::FontFile& font, const juce::StringArray& texts)
    {
        std::map<juce::juce_wchar, juce::String> missing;

        // Dereferencing the pointer decodes a whole code point and advancing skips all its bytes,
        // so a kanji is looked up once. An emplace leaves an existing entry alone, so the sample
        // is the first text in which the character was met.
        for (const auto& text : texts)
            for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
                if (! font.contains (*p))
                    missing.emplace (*p, text);

        return missing;
    }

    // Gives one line for each character, in code point order, padded to four digits: a missing
    // middle dot reads U+00B7. An empty map gives an empty string.
    std::string describe (const std::map<juce::juce_wchar, juce::String>& missing)
    {
        juce::String out;

        for (const auto& [c, text] : missing)
            out << "U+" << juce::String::toHexString ((int) c).toUpperCase().paddedLeft ('0', 4)
                << " '" << juce::String::charToString (c) << "' in \"" << text << "\"\n";

        return out.toStdString();
    }
}

namespace
{
    // Walks the component tree from the given component down. The casts are separate tests, not
    // alternatives, because one component can match several: a button has both a tooltip and a
    // text.
    void collectComponentTexts (juce::Component& c, TextsByFace& texts)
    {
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&c))
            texts.sans.add (client->getTooltip());

        if (auto* button = dynamic_cast<juce::Button*> (&c))
            texts.grotesk.add (button->getButtonText());

        if (auto* knob = dynamic_cast<kvui::Knob*> (&c))
            texts.sans.add (knob->caption.toUpperCase());

        // The value is left out because it changes while the plug-in runs; collectEditorTexts adds
        // samples of it from c80ReadoutText.
        if (auto* readout = dynamic_cast<kvui::Readout*> (&c))
            texts.sans.addArray ({ readout->getCaption().toUpperCase(), readout->getUnit() });

        // The items of a combo box are not child components, so the walk below would not reach
        // them.
        if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
            for (int i = 0; i < box->getNumItems(); ++i)
                texts.sans.add (box->getItemText (i));

        for (auto* child : c.getChildren())
            collectComponentTexts (*child, texts);
    }

    /** What the editor sets on its components (in both guide languages) and paints on its page. */
    TextsByFace collectEditorTexts()
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        KorvaneNimbrelProcessor processor;
        TextsByFace texts;

        for (auto japanese : { false, true })
        {
            // Shared by the whole program, and set before the editor is built so that its
            // components get their texts in this language.
            kvui::guideJapanese() = japanese;

            for (auto expanded : { false, true })
            {
                // Set before the editor is created, so that both forms are built and walked: with
                // the two languages, four editors in all.
                processor.setUiExpanded (expanded);
                // The caller owns the editor; the unique_ptr deletes it at the end of this pass.
                std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
                EXPECT_NE (nullptr, dynamic_cast<KorvaneNimbrelEditor*> (editor.get()));
                collectComponentTexts (*editor, texts);

                if (auto* ours = dynamic_cast<KorvaneNimbrelEditor*> (editor.get()))
                {
                    // The menu is built without being shown. It has to stay alive during the loop,
                    // since the iterator walks its items.
                    const auto menu = ours->createUiScaleMenu();

                    // The iterator stays on the top level by default, so items inside a submenu
                    // would not be collected.
                    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
                        texts.sans.add (item.getItem().text);
                }
                // Must come before the deletion: the processor has to forget this editor, or the
                // next createEditorIfNeeded would hand out the old pointer.
                processor.editorBeingDeleted (editor.get());
            }
        }

        // Put back so that tests run later in the same process start in English.
        kvui::guideJapanese() = false;

        texts.sans.addArray ({ "Hover any control to read what it does.",
                               juce::String::fromUTF8 ("各コントロールにマウスを重ねると説明が表示されます。") });

        for (const auto& text : kvedit::fixedPageTexts())
            texts.sans.add (text.toUpperCase());

        // Indices 0 to 5 are real layouts; 6 lies past them and brings in the wording for an
        // unknown one.
        for (int layout = 0; layout <= 6; ++layout)
        {
            for (int zone = 0; zone < 4; ++zone)
            {
                texts.sans.addArray ({ kvedit::zoneWetCaption (zone, layout).toUpperCase(),
                                       kvedit::zoneDetailName (zone, layout).toUpperCase() });
                texts.grotesk.add (kvedit::zoneButtonText (zone, layout));
            }

            // The guide names each layout's speakers, and says why a zone it lacks is disabled.
            juce::StringArray ids;

            for (auto* hint = kvui::kNimbrelHints; hint->id != nullptr; ++hint)
                ids.add (hint->id);

            // A zone can lack some of these parameters, which shows as a null identifier.
            // Identifiers already in the list may be added again: a repeated text costs time but
            // does not change the result.
            for (const auto& zone : kvnb::kZoneParameterIds)
                for (auto* id : { zone.er, zone.late, zone.preDelay, zone.preDelayRight, zone.decay, zone.lowCut, zone.highCut, zone.preDelayLink })
                    if (id != nullptr)
                        ids.add (id);

            for (const auto& id : ids)
            {
                juce::String en, ja;

                // Here an identifier without a hint is passed over, unlike in collectTexts, where
                // the zone identifiers must all have one.
                if (kvui::hintFor (id, kvedit::zoneSpeakersForHints (layout), en, ja))
                    texts.sans.addArray ({ en, ja });
            }

            kvedit::MeterSnapshot meters;
            meters.layoutIndex = layout;
            meters.binauralActive = true;
            // The test on the index keeps layout 6 from reading the table.
            const auto name = layout < 6 ? kvnb::layoutName (kvnb::kAllLayouts[(size_t) layout]) : juce::String ("Unknown");
            texts.sans.add (kvedit::statusLine (meters, name).toUpperCase());
        }

        for (auto present : { false, true })
            texts.sans.add (kvedit::zoneDetailCaption (present).toUpperCase());

        // Each of the last three flags is raised alone, so that no status can hide the text of
        // another.
        for (auto status : { kvedit::topBarStatus (false, true, false, false), kvedit::topBarStatus (false, false, true, false),
                             kvedit::topBarStatus (false, false, false, true) })
            texts.sans.add (status.text);

        for (auto c80 : { -12.3f, 34.95f, 36.0f })
        {
            const auto readout = kvedit::c80ReadoutText (c80);
            texts.grotesk.addArray ({ readout.value, readout.unit });
        }

        texts.sans.add (kvedit::guardDuckText (-4.5f));
        // Both guard states are asked for, since each may have its own wording.
        texts.grotesk.addArray ({ kvedit::guardStateText (true, -4.5f), kvedit::guardStateText (false, 0.0f),
                                  kvedit::wetPercentText (100.0f) });
        return texts;
    }
}

// The collector does not note which weight draws a text, so each one must be covered by both
// weights of its typeface. The list groteskValues stays empty here; the kit test below checks it.
TEST (FontCoverage, EveryEditorTextIsInTheFacesThatDrawIt)
{
    const auto texts = collectEditorTexts();
    // An empty list lacks no characters and would pass, so a collector that stopped finding texts
    // has to fail here.
    ASSERT_GT (texts.sans.size(), 200);

    for (const auto* face : { "NotoSansJPRegular_ttf", "NotoSansJPBold_ttf" })
    {
        const auto missing = missingCharacters (mapOf (face), texts.sans);
        EXPECT_TRUE (missing.empty()) << face << " lacks:\n" << describe (missing);
    }

    for (const auto* face : { "SpaceGroteskMedium_ttf", "SpaceGroteskBold_ttf" })
    {
        const auto missing = missingCharacters (mapOf (face), texts.grotesk);
        EXPECT_TRUE (missing.empty()) << face << " lacks:\n" << describe (missing);
    }
}

// Goes through the resource table itself, so a font added to it is checked without a change here.
// A font whose map cannot be read is named directly, instead of showing up as a long list of
// missing characters.
TEST (FontCoverage, TheEmbeddedFontsAreReadable)
{
    for (int i = 0; i < KvFontData::namedResourceListSize; ++i)
        EXPECT_GT (mapOf (KvFontData::namedResourceList[i]).size(), 95u) << KvFontData::namedResourceList[i];
}

TEST (FontCoverage, EveryKitTextIsInTheFaceThatDrawsIt)
{
    const auto texts = collectTexts();
    // Guards against passing with nothing collected.
    ASSERT_GT (texts.sans.size(), 100);

    // Running text, hints and tooltips: Noto Sans JP Regular.
    const auto missingSans = missingCharacters (mapOf ("NotoSansJPRegular_ttf"), texts.sans);
    EXPECT_TRUE (missingSans.empty()) << "Noto Sans JP Regular lacks:\n" << describe (missingSans);

    // Button texts (bold when a danger button is lit) and value-box numbers: Space Grotesk.
    for (const auto* face : { "SpaceGroteskMedium_ttf", "SpaceGroteskBold_ttf" })
    {
        const auto missing = missingCharacters (mapOf (face), texts.grotesk);
        EXPECT_TRUE (missing.empty()) << face << " lacks:\n" << describe (missing);
    }

    const auto missingValues = missingCharacters (mapOf ("SpaceGroteskMedium_ttf"), texts.groteskValues);
    EXPECT_TRUE (missingValues.empty()) << "value box lacks:\n" << describe (missingValues);
}

TEST (FontCoverage, TheCheckSeesAMissingCharacter)
{
    // The grotesque has no kana, so a Japanese text must be reported against it.
    const auto missing = missingCharacters (mapOf ("SpaceGroteskMedium_ttf"), { juce::String::fromUTF8 ("LFE の扱い") });
    // Only the three Japanese characters are reported; the Latin letters and the space are found.
    ASSERT_EQ (3u, missing.size());
    EXPECT_EQ (1u, missing.count (0x306E));
    EXPECT_EQ (0u, missing.count ('L'));
}

// What a Japanese or European keyboard types into a value box draws there: from the grotesque
// where it has the character, otherwise from Noto Sans JP of the same weight.
TEST (FontCoverage, TypedFormsTheValueBoxesReadAreInTheFacesThatDrawThem)
{
    juce::String typed;

    for (juce::juce_wchar c = 0xFF01; c <= 0xFF5E; ++c)   // full-width ASCII forms
        typed += juce::String::charToString (c);

    // Dashes and the minus sign, infinity, the ideographic full stop, the long vowel mark and the
    // ideographic space. With the 94 full-width forms above, 102 characters are checked.
    for (juce::juce_wchar c : { 0x2013, 0x2014, 0x2015, 0x2212, 0x221E, 0x3002, 0x30FC, 0x3000 })
        typed += juce::String::charToString (c);

    // The pair decays each literal to a plain pointer, so both entries have the same type although
    // the names differ in length.
    for (const auto& [grotesk, sans] : { std::pair ("SpaceGroteskMedium_ttf", "NotoSansJPRegular_ttf"),
                                         std::pair ("SpaceGroteskBold_ttf", "NotoSansJPBold_ttf") })
    {
        const auto groteskFile = mapOf (grotesk);
        const auto sansFile = mapOf (sans);
        juce::String missing;

        // A character counts as missing only if both fonts lack it, since either one is enough to
        // draw it.
        for (auto p = typed.getCharPointer(); ! p.isEmpty(); ++p)
            if (! groteskFile.contains (*p) && ! sansFile.contains (*p))
                missing += juce::String::charToString (*p);

        EXPECT_TRUE (missing.isEmpty()) << grotesk << " and " << sans << " lack: " << missing;
    }
}
