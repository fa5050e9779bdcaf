#include "EditorTestSupport.h"
#include "FactoryPresets.h"
#include "ui/HintBar.h"
#include "ui/Hints.h"
#include "ui/Readout.h"
#include "ui/BarMeter.h"

namespace
{
    class EditorActions : public kvtest::EditorTest
    {
    protected:
        /** Waits for the processor's timer to name a moved setting Custom. */
        bool presetTurnsCustom()
        {
            return kvtest::runUntil ([this] { return (int) parameterValue ("preset") == kvnb::kCustomPresetIndex; });
        }
    };

    /** Resets the process-wide guide language when a test is done with it. */
    struct GuideLanguageGuard
    {
        ~GuideLanguageGuard()    { kvui::guideJapanese() = false; }
    };
}

TEST_F (EditorActions, AAndBFollowTheActiveSlotWithinOneTick)
{
    openEditor();
    auto& a = button ("act:a");
    auto& b = button ("act:b");
    EXPECT_TRUE (a.getToggleState());
    EXPECT_FALSE (b.getToggleState());

    // A slot chosen elsewhere (a reloaded project, another editor) shows at the next tick.
    // Each move settles first: the processor marks the preset Custom before a slot captures it.
    setParameter ("dryWet", 80.0f);
    ASSERT_TRUE (presetTurnsCustom());
    processor.selectABSlot (1);
    EXPECT_TRUE (kvtest::runUntil ([&] { return ! a.getToggleState() && b.getToggleState(); }))
        << "B lit and A dark: the editor's timer never came";

    setParameter ("dryWet", 20.0f);
    ASSERT_TRUE (presetTurnsCustom());
    ASSERT_TRUE (kvtest::click (a));
    EXPECT_EQ (0, processor.getActiveABSlot());
    EXPECT_TRUE (a.getToggleState());
    EXPECT_FALSE (b.getToggleState());
    EXPECT_NEAR (80.0f, parameterValue ("dryWet"), 0.01f);

    ASSERT_TRUE (kvtest::click (b));
    EXPECT_NEAR (20.0f, parameterValue ("dryWet"), 0.01f);
    EXPECT_TRUE (b.getToggleState());
}

TEST_F (EditorActions, CopyWhileBIsActiveCopiesBIntoAAndStaysOnB)
{
    openEditor();
    ASSERT_TRUE (kvtest::click (button ("act:b")));
    setParameter ("roomSize", 1.4f);
    ASSERT_TRUE (presetTurnsCustom());

    ASSERT_TRUE (kvtest::click (button ("act:copy")));
    EXPECT_EQ (1, processor.getActiveABSlot());
    EXPECT_TRUE (button ("act:b").getToggleState());
    EXPECT_NEAR (1.4f, parameterValue ("roomSize"), 1.0e-4f);

    // A now holds what B held.
    setParameter ("roomSize", 0.6f);
    ASSERT_TRUE (presetTurnsCustom());
    ASSERT_TRUE (kvtest::click (button ("act:a")));
    EXPECT_NEAR (1.4f, parameterValue ("roomSize"), 1.0e-4f);
}

TEST_F (EditorActions, ResetMetersPublishesTheNeutralValuesAndTheReadoutShowsNoReading)
{
    auto& e = openEditor();
    published().c80Db = 3.5f;
    published().clarityReductionDb = -6.0f;
    published().clarityEngaged = true;
    published().duckerGainDb = -4.0f;
    e.refreshMeters();   // as the editor's next tick would

    auto* readout = all<kvui::Readout> (e).getFirst();
    auto* guardMeter = find<kvui::BarMeter> (e, "clarityGuard");
    ASSERT_NE (nullptr, readout);
    ASSERT_NE (nullptr, guardMeter);
    EXPECT_EQ (juce::String ("3.5"), readout->getValueText());
    EXPECT_FLOAT_EQ (-6.0f, guardMeter->getValue());

    ASSERT_TRUE (kvtest::click (button ("act:reset")));
    EXPECT_FLOAT_EQ (36.0f, processor.getMeterValues().c80Db.load());
    EXPECT_FLOAT_EQ (0.0f, processor.getMeterValues().clarityReductionDb.load());
    EXPECT_FALSE (processor.getMeterValues().clarityEngaged.load());
    EXPECT_FLOAT_EQ (0.0f, processor.getMeterValues().duckerGainDb.load());

    e.refreshMeters();
    EXPECT_EQ (juce::String::fromUTF8 ("\xe2\x80\x94"), readout->getValueText());
    EXPECT_EQ (juce::String (""), readout->getUnit());
    EXPECT_FLOAT_EQ (0.0f, guardMeter->getValue());
}

TEST_F (EditorActions, CustomInThePresetBoxChangesNoValue)
{
    openEditor();
    setParameter ("dryWet", 61.0f);
    setParameter ("frontDecay", 5.5f);
    ASSERT_TRUE (presetTurnsCustom());

    std::map<juce::String, float> before;
    for (auto* p : processor.getParameters().processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged->getParameterID() != "preset")
            before[ranged->getParameterID()] = ranged->getValue();

    auto* box = find<juce::ComboBox> (*editor, "act:preset");
    ASSERT_NE (nullptr, box);
    EXPECT_EQ (6, box->getNumItems());
    EXPECT_EQ (juce::String ("Custom"), box->getItemText (5));

    // The box's change arrives posted; then nothing may write a value over several ticks of the
    // processor's 33 ms timer, which follows the preset choice.
    box->setSelectedId (6);
    ASSERT_TRUE (kvtest::deliverPostedMessages());
    ASSERT_TRUE (kvtest::runForTimerPeriods (33, 6));
    EXPECT_EQ (juce::String ("Custom"), processor.getParameters().getParameter ("preset")->getCurrentValueAsText());

    for (const auto& [id, value] : before)
        EXPECT_FLOAT_EQ (value, processor.getParameters().getParameter (id)->getValue()) << id;
}

TEST_F (EditorActions, ALanguageSwitchRewritesEveryTooltipAndTheCurrentHint)
{
    GuideLanguageGuard restoreLanguage;
    auto& e = openEditor();
    auto* hintBar = all<kvui::HintBar> (e).getFirst();
    auto* mix = find<kvui::Knob> (e, "dryWet");
    ASSERT_NE (nullptr, hintBar);
    ASSERT_NE (nullptr, mix);

    // The mouse enters the value box inside the Mix knob: the walk up finds the knob's hint.
    auto* valueBox = all<juce::Label> (*mix).getFirst();
    ASSERT_NE (nullptr, valueBox);
    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    e.mouseEnter (juce::MouseEvent (mouse, {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, valueBox, valueBox,
                                    juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 0, false));

    juce::String en, ja;
    ASSERT_TRUE (kvui::hintFor ("dryWet", en, ja));
    EXPECT_EQ (en, hintBar->getDisplayedText());
    EXPECT_EQ (en + kvui::kTooltipSeparator + kvui::gestureHelp (false), mix->slider.getTooltip());

    ASSERT_TRUE (kvtest::click (hintBar->languageButton));
    EXPECT_EQ (juce::String ("JP"), hintBar->languageButton.getButtonText());
    EXPECT_EQ (ja, hintBar->getDisplayedText());
    EXPECT_EQ (ja + kvui::kTooltipSeparator + kvui::gestureHelp (true), mix->slider.getTooltip());

    // Every control inside a hinted one, whatever kind, now ends its tooltip in Japanese.
    int hinted = 0;

    for (auto* c : all<juce::Component> (e))
    {
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (c); client != nullptr && kvui::findHintId (c).isNotEmpty())
        {
            ++hinted;
            EXPECT_TRUE (client->getTooltip().endsWith (kvui::gestureHelp (true))) << kvui::findHintId (c);
        }
    }

    EXPECT_GT (hinted, 60);

    // A second editor starts in the language the last one used.
    closeEditor();
    auto& second = openEditor();
    EXPECT_EQ (juce::String ("JP"), all<kvui::HintBar> (second).getFirst()->languageButton.getButtonText());
}
