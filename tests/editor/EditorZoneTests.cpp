#include "EditorTestSupport.h"
#include "editor/ZoneTexts.h"

namespace
{
    class EditorZones : public kvtest::EditorTest
    {
    protected:
        /** Prepares the processor for a bed, so it publishes that layout as a host would make it. */
        void runOn (const juce::AudioChannelSet& set)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (set);
            layout.outputBuses.add (set);
            ASSERT_TRUE (processor.setBusesLayout (layout)) << set.getDescription();
            processor.prepareToPlay (48000.0, 256);
        }

        juce::Array<kvui::Knob*> visibleZoneKnobs()
        {
            juce::Array<kvui::Knob*> result;

            for (auto* knob : all<kvui::Knob> (*editor))
                if (knob->isVisible() && knob->getY() == 380 && knob->getX() < 1082)
                    result.add (knob);

            return result;
        }
    };
}

TEST (ZoneTexts, ZonesFollowTheLayoutsLoudspeakers)
{
    struct Case { int layoutIndex; bool front, surround, rear, height; };

    const Case cases[] = {
        { 0, true, false, false, false },    // mono: the centre is Front
        { 1, true, false, false, false },    // stereo
        { 2, true, true, false, false },     // 5.1: Ls and Rs are Surround
        { 3, true, true, true, false },
        { 4, true, true, true, true },
        { 5, true, true, true, true },
        { 6, false, false, false, false },   // a layout the plug-in does not know
        { -1, false, false, false, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.front, kvedit::hasZone (c.layoutIndex, 0)) << c.layoutIndex;
        EXPECT_EQ (c.surround, kvedit::hasZone (c.layoutIndex, 1)) << c.layoutIndex;
        EXPECT_EQ (c.rear, kvedit::hasZone (c.layoutIndex, 2)) << c.layoutIndex;
        EXPECT_EQ (c.height, kvedit::hasZone (c.layoutIndex, 3)) << c.layoutIndex;
    }

    // 7.1.2 has two height speakers, 7.1.4 four.
    EXPECT_EQ (juce::String::fromUTF8 ("HEIGHT  LTM\xc2\xb7RTM"), kvedit::zoneWetCaption (3, 4));
    EXPECT_EQ (juce::String::fromUTF8 ("Height  \xc2\xb7  Ltm \xc2\xb7 Rtm"), kvedit::zoneDetailName (3, 4));
    EXPECT_EQ (juce::String::fromUTF8 ("HEIGHT  LTF\xc2\xb7RTF\xc2\xb7LTR\xc2\xb7RTR"), kvedit::zoneWetCaption (3, 5));
    EXPECT_EQ (juce::String::fromUTF8 ("Height  \xc2\xb7  Ltf \xc2\xb7 Rtf \xc2\xb7 Ltr \xc2\xb7 Rtr"), kvedit::zoneDetailName (3, 5));
    EXPECT_EQ (juce::String ("HEIGHT"), kvedit::zoneButtonText (3));
}

TEST_F (EditorZones, ButtonsAndKnobsAreEnabledForTheZonesTheHostLayoutHas)
{
    using Set = juce::AudioChannelSet;

    struct Case { Set set; std::array<bool, 4> enabled; };

    const Case cases[] = {
        { Set::stereo(), { true, false, false, false } },
        { Set::create5point1(), { true, true, false, false } },
        { Set::create7point1point2(), { true, true, true, true } },
        { Set::create7point1point4(), { true, true, true, true } },
    };

    auto& e = openEditor();
    e.setExpanded (true);

    for (const auto& c : cases)
    {
        runOn (c.set);
        tick();

        for (int z = 0; z < 4; ++z)
        {
            EXPECT_EQ (c.enabled[(size_t) z], button ("act:zone" + juce::String (z)).isEnabled()) << c.set.getDescription() << " zone " << z;

            e.selectZone (z);
            for (auto* knob : visibleZoneKnobs())
                EXPECT_EQ (c.enabled[(size_t) z], knob->isEnabled()) << c.set.getDescription() << " zone " << z;
        }
    }

    // An index the editor does not know disables every zone.
    published().layoutIndex = 17;
    tick();

    for (int z = 0; z < 4; ++z)
        EXPECT_FALSE (button ("act:zone" + juce::String (z)).isEnabled()) << z;
}

TEST_F (EditorZones, SurroundShowsSevenKnobsAndTheLinkToggle)
{
    auto& e = openEditor();
    e.setExpanded (true);
    auto* link = find<kvui::Toggle> (e, "surroundPreDelayLink");
    ASSERT_NE (nullptr, link);

    e.selectZone (1);
    auto knobs = visibleZoneKnobs();
    ASSERT_EQ (7, knobs.size());

    juce::StringArray ids;
    for (auto* knob : knobs)
        ids.add (kvui::hintIdOf (*knob));

    EXPECT_EQ (juce::StringArray ({ "surroundPreDelayL", "surroundPreDelayR", "surroundEr", "surroundLate",
                                    "surroundDecay", "surroundLowCut", "surroundHighCut" }), ids);
    EXPECT_EQ (958, knobs.getLast()->getX());
    EXPECT_TRUE (link->isVisible());
    EXPECT_EQ (juce::String ("PRE-DELAY L/R LINK"), link->getButtonText());

    for (int zone : { 0, 2, 3 })
    {
        e.selectZone (zone);
        EXPECT_EQ (6, visibleZoneKnobs().size()) << zone;
        EXPECT_FALSE (link->isVisible()) << zone;
    }
}

TEST_F (EditorZones, AZoneClickWhileCompactExpandsAndLightsOnlyThatButton)
{
    auto& e = openEditor();
    ASSERT_FALSE (e.isExpanded());

    for (int z = 0; z < 4; ++z)
        EXPECT_FALSE (button ("act:zone" + juce::String (z)).getToggleState()) << "no zone is lit at first";

    runOn (juce::AudioChannelSet::create7point1point4());
    tick();
    button ("act:zone2").triggerClick();
    tick (30);

    EXPECT_TRUE (e.isExpanded());
    EXPECT_EQ (2, e.getSelectedZone());

    for (int z = 0; z < 4; ++z)
        EXPECT_EQ (z == 2, button ("act:zone" + juce::String (z)).getToggleState()) << z;

    const auto knobs = visibleZoneKnobs();
    ASSERT_EQ (6, knobs.size());
    EXPECT_EQ (juce::String ("rearPreDelay"), kvui::hintIdOf (*knobs.getFirst()));
}
