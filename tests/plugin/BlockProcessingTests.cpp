/*
 * Runs audio blocks through the processor and checks what comes out, along with the meter values
 * it publishes. A test sets the buses, prepares, sets parameters and then processes in place, so
 * input needed later is copied first. Many checks compare bits, either with the input or with a
 * second instance that gets the same signal by another route. Noise is seeded, which makes these
 * comparisons repeatable. Presets are written on the message thread, so the last test pumps it
 * before it goes on.
 */
#include "PluginProcessor.h"
#include "../support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace
{
    using Set = juce::AudioChannelSet;

    // Holds one processor and the helpers around it. Tests that do not call useBuses work on the
    // processor's default buses with two-channel buffers.
    class BlockProcessingTest : public ::testing::Test
    {
    protected:
        // Converts the plain value to the 0 to 1 scale that the parameter takes. The assertion
        // leaves only this helper; the calling test is marked as failed but runs on.
        void setPlain (const char* id, float plainValue)
        {
            auto* p = processor.getParameters().getParameter (id);
            ASSERT_NE (p, nullptr) << id;
            p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
        }

        // Call it before prepareToPlay, which sets the processor up for the buses in force at that
        // time.
        void useBuses (const Set& in, const Set& out)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (in);
            layout.outputBuses.add (out);
            ASSERT_TRUE (processor.setBusesLayout (layout));
        }

        void process (juce::AudioBuffer<float>& buffer)
        {
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
        }

        // Uniform noise between -amplitude and +amplitude. One generator runs through all
        // channels, so they differ from each other, while the same seed and size give the same
        // buffer again.
        static void fillNoise (juce::AudioBuffer<float>& buffer, float amplitude, int seed)
        {
            juce::Random random (seed);

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int n = 0; n < buffer.getNumSamples(); ++n)
                    buffer.setSample (c, n, amplitude * (2.0f * random.nextFloat() - 1.0f));
        }

        // Compares bytes, not numbers: a NaN matches the same NaN, and -0 differs from +0. The
        // size is taken from the first buffer, so the second must be at least as large.
        static bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
        {
            for (int c = 0; c < a.getNumChannels(); ++c)
                if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                    return false;

            return true;
        }

        // Declared before the processor so that JUCE's message manager exists while the processor
        // is built and until it is destroyed.
        juce::ScopedJuceInitialiser_GUI juce;
        KorvaneNimbrelProcessor processor;
    };
}

TEST_F (BlockProcessingTest, PreparationPublishesTheFormat)
{
    useBuses (Set::create7point1point4(), Set::create7point1point4());
    processor.prepareToPlay (44100.0, 256);

    // A reference to live atomics, so later loads show what the following blocks publish.
    const auto& values = processor.getMeterValues();
    EXPECT_EQ (values.channelCount.load(), 12);
    EXPECT_EQ (values.layoutIndex.load(), static_cast<int> (kvnb::Layout::Surround7_1_4));
    EXPECT_FLOAT_EQ (values.sampleRate.load(), 44100.0f);
    EXPECT_EQ (processor.getLatencySamples(), 0);

    juce::AudioBuffer<float> buffer (12, 256);
    fillNoise (buffer, 0.5f, 1);
    process (buffer);
    EXPECT_EQ (values.channelCount.load(), 12);
    EXPECT_EQ (values.layoutIndex.load(), static_cast<int> (kvnb::Layout::Surround7_1_4));
    // Noise up to 0.5 peaks near -6 dB, and 256 samples come close to that. Reading the last of
    // the twelve channels shows that the metering reaches to the end.
    EXPECT_GT (values.inputPeakDb[11].load(), -7.0f);
}

TEST_F (BlockProcessingTest, BusWithoutALayoutRunsStereoAndPassesTheRestThrough)
{
    useBuses (Set::discreteChannels (3), Set::discreteChannels (3));
    processor.prepareToPlay (48000.0, 512);

    const auto& values = processor.getMeterValues();
    EXPECT_EQ (values.channelCount.load(), 3);   // what the host gave, until a block runs
    EXPECT_EQ (values.layoutIndex.load(), static_cast<int> (kvnb::Layout::Stereo));

    // The third channel belongs to no part of the stereo layout and must come back bit for bit.
    juce::AudioBuffer<float> buffer (3, 512);
    fillNoise (buffer, 0.5f, 2);
    juce::AudioBuffer<float> arrived (buffer);

    for (int block = 0; block < 20; ++block)
    {
        // Processing overwrites the buffer, so each block starts again from the same input.
        buffer.makeCopyOf (arrived);
        process (buffer);
        ASSERT_EQ (std::memcmp (buffer.getReadPointer (2), arrived.getReadPointer (2), sizeof (float) * 512), 0);
    }

    // Once a block has run, the count is that of the channels processed: 2, no longer the 3 of the
    // bus.
    EXPECT_EQ (values.channelCount.load(), 2);
    EXPECT_EQ (values.layoutIndex.load(), static_cast<int> (kvnb::Layout::Stereo));
}

TEST_F (BlockProcessingTest, NamedSetsChooseTheirLayout)
{
    struct Case { Set set; kvnb::Layout layout; };

    // The last two cases have no named speakers and go by their number of channels: eight are
    // taken as 7.1, while five match no layout and fall back to stereo.
    for (const auto& c : { Case { Set::mono(), kvnb::Layout::Mono }, Case { Set::stereo(), kvnb::Layout::Stereo },
                           Case { Set::create5point1(), kvnb::Layout::Surround5_1 }, Case { Set::create7point1(), kvnb::Layout::Surround7_1 },
                           Case { Set::create7point1point2(), kvnb::Layout::Surround7_1_2 },
                           Case { Set::discreteChannels (8), kvnb::Layout::Surround7_1 },
                           Case { Set::discreteChannels (5), kvnb::Layout::Stereo } })
    {
        // The input stays stereo throughout, so the layout can only follow from the output.
        useBuses (Set::stereo(), c.set);
        processor.prepareToPlay (48000.0, 128);
        EXPECT_EQ (processor.getMeterValues().layoutIndex.load(), static_cast<int> (c.layout)) << c.set.getDescription();
        // Before any block has run this is the size of the bus, so five discrete channels publish
        // 5 although the layout is stereo.
        EXPECT_EQ (processor.getMeterValues().channelCount.load(), c.set.size());
    }
}

TEST_F (BlockProcessingTest, ParametersReachTheAudio)
{
    processor.prepareToPlay (48000.0, 512);
    // Fully dry with no trim leaves nothing to compute, so even the bits must match.
    setPlain ("dryWet", 0.0f);
    setPlain ("outputTrim", 0.0f);

    juce::AudioBuffer<float> buffer (2, 512);
    fillNoise (buffer, 0.5f, 3);
    const juce::AudioBuffer<float> input (buffer);
    process (buffer);
    EXPECT_TRUE (bitIdentical (buffer, input));

    setPlain ("dryWet", 100.0f);
    buffer.makeCopyOf (input);
    process (buffer);
    EXPECT_FALSE (bitIdentical (buffer, input));
}

TEST_F (BlockProcessingTest, BypassPassesEverySampleOfEveryChannel)
{
    useBuses (Set::create5point1(), Set::create5point1());
    processor.prepareToPlay (48000.0, 512);
    setPlain ("bypass", 1.0f);
    // A trim of +12 dB would make the signal about four times as large, so a gain stage still at
    // work under bypass cannot go unnoticed.
    setPlain ("outputTrim", 12.0f);

    // Twice the prepared block size, so the bypass is also tried on a block longer than announced.
    juce::AudioBuffer<float> buffer (6, 1024);
    fillNoise (buffer, 0.9f, 4);
    // A NaN passes only if the samples are left alone; clean-up or arithmetic on the way could
    // change it. The byte comparison can still match it.
    buffer.setSample (3, 7, std::numeric_limits<float>::quiet_NaN());
    const juce::AudioBuffer<float> input (buffer);
    process (buffer);

    EXPECT_TRUE (bitIdentical (buffer, input));
}

// A host's own bypass switch must sound exactly as BYPASS does, into it and out of it again.
TEST_F (BlockProcessingTest, AHostBypassRunsThePluginsOwnBypassPath)
{
    // Two instances get the same input. This one is bypassed by its parameter, the fixture's by
    // the host call, and they must agree in each block.
    KorvaneNimbrelProcessor byParameter;
    juce::MidiBuffer midi;

    for (auto* p : { &processor, &byParameter })
        p->prepareToPlay (48000.0, 256);

    const auto setBypass = [&byParameter] (bool on)
    {
        auto* bypass = byParameter.getParameters().getParameter ("bypass");
        bypass->setValueNotifyingHost (on ? 1.0f : 0.0f);
    };

    // Running, bypassed for a while, then running again; the tail rings across both switches.
    const bool bypassedAt[] { false, false, true, true, true, true, true, false, false, false };
    juce::AudioBuffer<float> input (2, 256), byHost (2, 256), byButton (2, 256);

    for (size_t block = 0; block < std::size (bypassedAt); ++block)
    {
        // New noise for each block, with the seed tied to its index; the same block repeated could
        // hide a difference in what the two instances remember.
        fillNoise (input, 0.5f, 10 + (int) block);
        byHost.makeCopyOf (input);
        byButton.makeCopyOf (input);

        setBypass (bypassedAt[block]);
        byParameter.processBlock (byButton, midi);

        // A host calls processBlockBypassed in place of processBlock, never both for one block.
        if (bypassedAt[block])
            processor.processBlockBypassed (byHost, midi);
        else
            processor.processBlock (byHost, midi);

        EXPECT_TRUE (bitIdentical (byHost, byButton)) << "block " << block;
        EXPECT_EQ (processor.isHostBypassed(), bypassedAt[block]) << "block " << block;
        // The flag tells of the host's call only; the plug-in's own bypass parameter must not
        // raise it.
        EXPECT_FALSE (byParameter.isHostBypassed());
    }

    // The bypass parameter itself stays where the user left it.
    EXPECT_LT (processor.getParameters().getRawParameterValue ("bypass")->load(), 0.5f);
}

TEST_F (BlockProcessingTest, OutputsWithoutAnInputStartFromSilence)
{
    useBuses (Set::mono(), Set::stereo());
    processor.prepareToPlay (48000.0, 512);

    // Both carry the same noise in channel 0. Channel 1 has no input behind it, so what the host
    // left there must not count.
    juce::AudioBuffer<float> withJunk (2, 512), clean (2, 512);
    fillNoise (withJunk, 0.5f, 5);
    clean.makeCopyOf (withJunk);

    for (int n = 0; n < 512; ++n)
    {
        // Infinity is the harshest leftover: if it were read even once, it would spread into the
        // result and any filter state.
        withJunk.setSample (1, n, std::numeric_limits<float>::infinity());
        clean.setSample (1, n, 0.0f);
    }

    process (withJunk);

    KorvaneNimbrelProcessor other;
    // The same mono to stereo buses, without which the two could not be compared.
    other.setBusesLayout (processor.getBusesLayout());
    other.prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;
    other.processBlock (clean, midi);

    EXPECT_TRUE (bitIdentical (withJunk, clean));
}

TEST_F (BlockProcessingTest, MeterResetRequestIsTakenByTheNextBlockAndLeavesTheSound)
{
    processor.prepareToPlay (48000.0, 512);

    // Plays the same signal but is never reset, so it shows what the reset changes and what it
    // must leave alone.
    KorvaneNimbrelProcessor other;
    other.prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> loud (2, 512), soft (2, 512);
    fillNoise (loud, 0.9f, 6);
    fillNoise (soft, 0.05f, 7);

    // About 0.43 s of loud noise at 48 kHz, long enough for the ducker to pull the level down.
    for (int block = 0; block < 40; ++block)
    {
        // Fresh copies each time, since both processors write over their buffer.
        auto a = loud, b = loud;
        process (a);
        other.processBlock (b, midi);
    }

    const auto& meters = processor.getMeterValues();
    EXPECT_LT (meters.duckerGainDb.load(), -0.5f) << "the loud passage ducks, so the reset has something to clear";

    processor.resetMeters();

    // Shown at once, before any block has measured anew.
    EXPECT_EQ (meters.duckerGainDb.load(), 0.0f);
    EXPECT_EQ (meters.c80Db.load(), 36.0f);
    EXPECT_EQ (meters.clarityReductionDb.load(), 0.0f);
    EXPECT_FALSE (meters.clarityEngaged.load());

    auto a = soft, b = soft;
    process (a);
    other.processBlock (b, midi);

    // The ducker was at work before the reset. Equal bits show that only the displayed values were
    // cleared and not the gain state behind them.
    EXPECT_TRUE (bitIdentical (a, b));
    // After the reset the peak is that of the soft block alone, at most 0.05 or about -26 dB.
    EXPECT_NEAR (processor.getMeterValues().inputPeakDb[0].load(),
                 juce::Decibels::gainToDecibels (soft.getMagnitude (0, 0, 512), -240.0f), 1.0e-3);
    // Without a reset the loud peak, near 0.9 or -0.9 dB, is still held. This proves that the
    // reset made the difference above.
    EXPECT_GT (other.getMeterValues().inputPeakDb[0].load(), -2.0f);
}

TEST_F (BlockProcessingTest, PresetChosenWhileRunningSoundsAsInAFreshInstance)
{
    // Processes the source in place, block by block. Position and count are in blocks of 512
    // samples, so the source must hold at least (from + count) * 512.
    auto runBlocks = [] (juce::AudioProcessor& p, juce::AudioBuffer<float>& source, int from, int count)
    {
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> block (source.getNumChannels(), 512);

        for (int b = 0; b < count; ++b)
        {
            for (int c = 0; c < source.getNumChannels(); ++c)
                block.copyFrom (c, 0, source, c, (from + b) * 512, 512);

            p.processBlock (block, midi);

            for (int c = 0; c < source.getNumChannels(); ++c)
                source.copyFrom (c, (from + b) * 512, block, c, 0, 512);
        }
    };

    // One instance plays the first preset, then the user picks "Cathedral Space".
    processor.prepareToPlay (48000.0, 512);
    // Both instances play 100 blocks of silence before the burst, here in steps of 40, 1 and 59,
    // so they reach it after the same running time.
    juce::AudioBuffer<float> silence (2, 512 * 100);
    silence.clear();
    runBlocks (processor, silence, 0, 40);
    setPlain ("preset", 4.0f);
    runBlocks (processor, silence, 40, 1);   // the block that first sees the new index
    // Pumps messages until the preset is written; with no pumping the reference time would stay at
    // the old preset's.
    kvtest::runUntil ([this] { return processor.getReferenceReverbTimeSec() == 4.8f; });   // the message thread writes the preset
    ASSERT_FLOAT_EQ (processor.getReferenceReverbTimeSec(), 4.8f);
    // About 0.63 s of silence at the new values, in which the glide from the old ones can settle.
    runBlocks (processor, silence, 41, 59);

    // The other starts on it.
    KorvaneNimbrelProcessor fresh;
    // Chosen and applied before prepareToPlay, so this instance starts with the preset's values in
    // place.
    fresh.getParameters().getParameter ("preset")->setValueNotifyingHost (fresh.getParameters().getParameter ("preset")->convertTo0to1 (4.0f));
    ASSERT_TRUE (kvtest::runUntil ([&fresh] { return fresh.getReferenceReverbTimeSec() == 4.8f; }));
    fresh.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> freshSilence (2, 512 * 100);
    freshSilence.clear();
    runBlocks (fresh, freshSilence, 0, 100);

    juce::AudioBuffer<float> burst (2, 512 * 200);
    burst.clear();
    fillNoise (burst, 0.3f, 9);

    // Leaves 0.1 s of noise followed by silence, about 2.1 s in all, so most of the comparison
    // falls on the reverb tail.
    for (int c = 0; c < 2; ++c)
        burst.clear (c, 4800, burst.getNumSamples() - 4800);

    auto fromSwitched = burst, fromFresh = burst;
    runBlocks (processor, fromSwitched, 0, 200);
    runBlocks (fresh, fromFresh, 0, 200);

    // Same reverb time and pre-delay: the two agree to within the last traces of the glide.
    float worst = 0.0f;

    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < burst.getNumSamples(); ++n)
            worst = juce::jmax (worst, std::abs (fromSwitched.getSample (c, n) - fromFresh.getSample (c, n)));

    // Guards against an empty success: two silent outputs would agree as well.
    EXPECT_GT (fromFresh.getMagnitude (0, burst.getNumSamples()), 0.1f);
    // A limit of 1.0e-5 is -100 dB relative to full scale. Bit equality cannot be asked for here,
    // as the switched instance arrives at its values by gliding.
    EXPECT_LT (worst, 1.0e-5f);
}
