/*
 * Checks the processor from the host's side: its fixed answers, its buses, its bypass parameter
 * and the record that readParameters() builds for each block. The last tests cover the gap between
 * choosing a preset and the message thread writing its values. They never pump the message loop,
 * so the parameters keep their old values and the effect of readParameters() can be seen alone.
 * Because that call also updates the current preset index, the number and order of calls matter.
 */
#include "FactoryPresets.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    class ProcessorShellTest : public ::testing::Test
    {
    protected:
        // Takes plain units and normalises them for the host call. It returns nothing because
        // ASSERT_NE can only be used in a void function, and the assertion ends only this helper,
        // not the calling test.
        void setPlain (const char* id, float plainValue)
        {
            auto* p = processor.getParameters().getParameter (id);
            ASSERT_NE (p, nullptr) << id;
            p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
        }

        juce::ScopedJuceInitialiser_GUI juce;
        KorvaneNimbrelProcessor processor;
    };

    using Set = juce::AudioChannelSet;

    // Builds a layout with exactly one bus in each direction, matching the plug-in's own bus
    // count.
    juce::AudioProcessor::BusesLayout busesOf (Set in, Set out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    }
}

TEST_F (ProcessorShellTest, HostAnswers)
{
    EXPECT_EQ (processor.getName(), "Korvane Nimbrel");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 12.5);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());
    EXPECT_EQ (processor.getLatencySamples(), 0);

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getDefaultLayout(), Set::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout(), Set::stereo());
}

// One bypass: where the host has a bypass control of its own it is the plug-in's `bypass`, so
// the VST3 client adds no second one. LV2's client would overwrite a reported bypass from its
// enabled port before every block, so there the host's switch goes through processBlockBypassed.
TEST (ProcessorBypass, TheHostsBypassIsTheBypassParameterExceptUnderLv2)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    using W = juce::AudioProcessor::WrapperType;

    const struct { W wrapper; bool reported; } cases[] {
        { W::wrapperType_VST3, true },
        { W::wrapperType_AudioUnit, true },
        { W::wrapperType_Standalone, true },
        { W::wrapperType_Undefined, true },
        { W::wrapperType_LV2, false },
    };

    for (const auto& c : cases)
    {
        // The wrapper type has to be set before the constructor runs, and is cleared at once so
        // that it does not carry over to the next instance.
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.wrapper);
        KorvaneNimbrelProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (W::wrapperType_Undefined);

        // The pointers are compared, so the host must get the very parameter the plug-in uses and
        // not a second one with the same meaning.
        auto* expected = c.reported ? processor.getParameters().getParameter ("bypass") : nullptr;
        EXPECT_EQ (processor.getBypassParameter(), expected) << juce::AudioProcessor::getWrapperTypeDescription (c.wrapper);
    }
}

TEST_F (ProcessorShellTest, BusRules)
{
    struct Case { Set in, out; bool accepted; };

    // Input and output are judged separately and need not match: 5.1 into stereo and 3 into 7
    // channels are both fine. Each side needs 1 to 12 channels, so 13 or a disabled bus on either
    // side is refused.
    const Case cases[] =
    {
        { Set::mono(),                  Set::create7point1point4(),      true },
        { Set::discreteChannels (12),   Set::discreteChannels (12),      true },
        { Set::stereo(),                Set::stereo(),                   true },
        { Set::create5point1(),         Set::stereo(),                   true },
        { Set::discreteChannels (3),    Set::discreteChannels (7),       true },
        { Set::discreteChannels (13),   Set::stereo(),                   false },
        { Set::stereo(),                Set::discreteChannels (13),      false },
        { Set::disabled(),              Set::stereo(),                   false },
        { Set::stereo(),                Set::disabled(),                 false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (busesOf (c.in, c.out)), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
}

TEST_F (ProcessorShellTest, SnapshotFollowsTheParameters)
{
    setPlain ("erCrossfeed", 55.0f);
    setPlain ("lfeMode", 1.0f);
    setPlain ("clarityGuard", 1.0f);
    setPlain ("surroundPreDelayR", 41.0f);

    // The record holds crossfeeds as fractions, so 55 % arrives as 0.55, and the late crossfeed
    // left at its default of 40 % as 0.40. Zone 0 has a single pre-delay, which fills both sides.
    const auto s = processor.readParameters();
    EXPECT_NEAR (s.erCrossfeed, 0.55f, 1.0e-6f);
    EXPECT_NEAR (s.lateCrossfeed, 0.40f, 1.0e-6f);
    EXPECT_EQ (s.lfeMode, 1);
    EXPECT_TRUE (s.clarityGuard);
    EXPECT_TRUE (s.zoneLink);
    EXPECT_FALSE (s.bypass);
    EXPECT_FLOAT_EQ (s.zones[1].preDelayRightMs, 41.0f);
    EXPECT_FLOAT_EQ (s.zones[0].preDelayRightMs, s.zones[0].preDelayMs);
    EXPECT_FLOAT_EQ (s.zones[3].highCutHz, 5000.0f);
    EXPECT_FLOAT_EQ (s.referenceReverbTimeSec, 2.4f);
    EXPECT_FLOAT_EQ (s.referencePreDelayMs, 18.0f);
}

TEST_F (ProcessorShellTest, NewPresetIndexRunsOneBlockOnThePresetRecord)
{
    setPlain ("clarityGuard", 1.0f);
    setPlain ("clarityThreshold", 7.5f);
    setPlain ("duckerOn", 0.0f);
    setPlain ("dryWet", 80.0f);
    setPlain ("preset", 2.0f);   // nothing pumps the message loop, so the parameters stay put
    // Setting the parameter does not move the index; the next readParameters() does.
    ASSERT_EQ (processor.getCurrentPresetIndex(), 0);

    // The first read after the change notices the new index and returns the preset's record,
    // although the dry/wet parameter still says 80. The clarity and ducker switches are not part
    // of a preset and still come from the parameters.
    const auto first = processor.readParameters();
    const auto& stage = kvnb::kPresets[2].snapshot;
    EXPECT_EQ (processor.getCurrentPresetIndex(), 2);
    EXPECT_FLOAT_EQ (first.dryWetPercent, stage.dryWetPercent);
    EXPECT_FLOAT_EQ (first.masterPreDelayMs, 22.0f);
    EXPECT_FLOAT_EQ (first.zones[2].highCutHz, 1800.0f);
    EXPECT_FLOAT_EQ (first.zones[1].preDelayRightMs, 33.0f);
    EXPECT_TRUE (first.clarityGuard);
    EXPECT_FLOAT_EQ (first.clarityThresholdDb, 7.5f);
    EXPECT_FALSE (first.duckerOn);

    // The replacement lasts for one read. With no message loop to write the preset, the second
    // read falls back to the untouched parameters, 80 % and 18 ms, while the index stays at 2.
    const auto second = processor.readParameters();
    EXPECT_FLOAT_EQ (second.dryWetPercent, 80.0f);
    EXPECT_FLOAT_EQ (second.masterPreDelayMs, 18.0f);
    EXPECT_EQ (processor.getCurrentPresetIndex(), 2);
}

TEST_F (ProcessorShellTest, CustomIndexNeverSubstitutesARecord)
{
    // Custom has no record to put in place, so the parameters are used from the first read, and
    // the index stays on the last factory preset, 0.
    setPlain ("dryWet", 12.0f);
    setPlain ("preset", 5.0f);

    EXPECT_FLOAT_EQ (processor.readParameters().dryWetPercent, 12.0f);
    EXPECT_EQ (processor.getCurrentPresetIndex(), 0);
}
