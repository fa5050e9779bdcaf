/*
 * Runs whole engines on constant levels, tones, noise and silence, then checks their meter
 * readings and, in several tests, the audio they leave in the bed. It covers the ducker, the
 * clarity guard, the C80 reading, the peak holds, the preview fold-down and the wet energy shares.
 * Engine state carries over from one run to the next, so the order of loud, quiet and
 * changed-setting runs within a test is part of what is tested. Where a sound difference matters,
 * two engines get identical input and differ in one setting or call.
 */
#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace kvnb;
using namespace kvnb::test;

namespace
{
    constexpr double kRate = 48000.0;

    NimbrelEngine makeEngine (Layout layout)
    {
        // Prepared for 512 samples throughout, although the peak hold tests send host blocks of
        // 2000 and 4096; those sizes check that a meter does not depend on how a larger block is
        // handled.
        NimbrelEngine engine;
        engine.configure (kRate, 512, layout);
        return engine;
    }

    /** The late tail alone, unfiltered at the bottom, undelayed and without crossfeed. */
    ParameterSnapshot tailOnly (bool duckerOn)
    {
        auto s = freshSnapshot();

        for (auto& z : s.zones)
        {
            z.erLevelDb = -60.0f;
            z.lateLevelDb = 0.0f;
            z.preDelayMs = z.preDelayRightMs = 0.0f;
            z.lowCutHz = 20.0f;
        }

        s.erCrossfeed = s.lateCrossfeed = 0.0f;
        // Fully wet, so the output energy is the tail's and a gain on the tail can be read
        // straight from the ratio of two renders.
        s.dryWetPercent = 100.0f;
        s.duckerOn = duckerOn;
        return s;
    }

    // A constant value rather than a tone: the peak equals the level at every sample, so a
    // detector has no ripple to follow. Level 0 gives silence.
    Bed steady (int numChannels, int numSamples, float level)
    {
        Bed bed (numChannels, numSamples);

        for (auto& ch : bed.data)
            std::fill (ch.begin(), ch.end(), level);

        return bed;
    }
}

TEST (EngineWatchers, DuckerLowersTheTailBySixDecibelsTwelveDecibelsOverTheThreshold)
{
    // The reduction is half the overshoot until the depth is reached: -28 dB is 6 over and gives
    // -3, -22 is 12 over and gives -6, -10 is 24 over and still gives -6. At -40 the input is
    // under the threshold and nothing happens.
    struct Case { double inputDb, expectedDb; };

    // Threshold -34 dB, depth 6 dB.
    for (const auto c : { Case { -40.0, 0.0 }, Case { -28.0, -3.0 }, Case { -22.0, -6.0 }, Case { -10.0, -6.0 } })
    {
        const auto level = static_cast<float> (std::pow (10.0, c.inputDb / 20.0));

        auto ducked = makeEngine (Layout::Stereo);
        auto on = steady (2, 48000, level);
        run (ducked, tailOnly (true), on, 512);

        auto plain = makeEngine (Layout::Stereo);
        auto off = steady (2, 48000, level);
        run (plain, tailOnly (false), off, 512);

        EXPECT_NEAR (ducked.getMeterReadings().duckerGainDb, c.expectedDb, 0.02) << c.inputDb;
        EXPECT_NEAR (plain.getMeterReadings().duckerGainDb, 0.0, 1.0e-6);

        // Once settled the tail is that much quieter, sample for sample.
        const auto ratioDb = 10.0 * std::log10 (energy (on[0], 36000) / energy (off[0], 36000));
        EXPECT_NEAR (ratioDb, c.expectedDb, 0.02) << c.inputDb;
    }
}

TEST (EngineWatchers, DuckerSwitchedOffComesBackWithinTensOfMilliseconds)
{
    // 0.5 is about -6 dBFS, 28 dB over the threshold, so the ducker starts from its full 6 dB.
    auto engine = makeEngine (Layout::Stereo);
    auto loud = steady (2, 24000, 0.5f);
    run (engine, tailOnly (true), loud, 512);
    ASSERT_NEAR (engine.getMeterReadings().duckerGainDb, -6.0, 0.02);

    auto next = steady (2, 512, 0.5f);
    run (engine, tailOnly (false), next, 512);
    const auto afterOneBlock = engine.getMeterReadings().duckerGainDb;
    // Models the return as an exponential with a 480-sample (10 ms) time constant: after 512
    // samples about -2.06 dB remains, and the 0.3 margin puts the limit near -2.36. The upper
    // bound below shows that the gain glides back instead of jumping.
    EXPECT_GT (afterOneBlock, -6.0 * std::exp (-512.0 / 480.0) - 0.3);
    EXPECT_LT (afterOneBlock, -0.5);

    // With 4608 samples passed in total, the same curve leaves less than 0.001 dB.
    auto more = steady (2, 4096, 0.5f);
    run (engine, tailOnly (false), more, 512);
    EXPECT_GT (engine.getMeterReadings().duckerGainDb, -0.01);
}

TEST (EngineWatchers, ClarityGuardCutsByTheDuckAmountUpToTwelveDecibels)
{
    // expectedDb is the meter's reduction; bandCutDb is only an upper limit on the change in the
    // tone's output energy, so it is set looser.
    struct Case { bool on; float duckDb; double expectedDb; double bandCutDb; };

    // A 400 Hz tone, in the middle of the band the guard cuts.
    Bed input (12, 4 * 48000);

    for (auto& ch : input.data)
        for (size_t n = 0; n < ch.size(); ++n)
            ch[n] = static_cast<float> (0.5 * std::sin (2.0 * 3.14159265358979323846 * 400.0 * static_cast<double> (n) / kRate));

    // Filled by the guard-off case, which must stay first in the list because the other cases
    // divide by it.
    double plainEnergy = 0.0;

    for (const auto c : { Case { false, 6.0f, 0.0, 0.0 }, Case { true, 6.0f, -6.0, -4.0 }, Case { true, 20.0f, -12.0, -9.0 } })
    {
        auto s = freshSnapshot();

        for (auto& z : s.zones)
            z.erLevelDb = -20.0f;   // a muddy setting: the tail dominates the output

        s.clarityGuard = c.on;
        s.clarityThresholdDb = 36.0f;   // far above any reading: the shortfall exceeds every duck
        s.clarityDuckDb = c.duckDb;
        s.dryWetPercent = 100.0f;

        auto engine = makeEngine (Layout::Surround7_1_4);
        auto bed = input;
        run (engine, s, bed, 512);

        const auto& r = engine.getMeterReadings();
        // Below 20 dB the reading is more than 16 short of the threshold, so in the 20 dB case it
        // is the 12 dB ceiling that sets the result, not the shortfall.
        ASSERT_LT (r.c80Db, 20.0f);
        EXPECT_NEAR (r.clarityReductionDb, c.expectedDb, 0.05) << c.duckDb;
        EXPECT_EQ (r.clarityEngaged, c.on);
        // The reading repeats the setting, 20 included, even where the reduction stops at 12.
        EXPECT_FLOAT_EQ (r.clarityDuckDb, c.duckDb);

        // Only the last of the four seconds counts, after the guard and the tail have settled.
        const auto e = energy (bed[0], 3 * 48000);

        if (! c.on)
            plainEnergy = e;
        else
            EXPECT_LT (10.0 * std::log10 (e / plainEnergy), c.bandCutDb) << c.duckDb;
    }
}

TEST (EngineWatchers, SilenceReadsAsNoClarityMeasurement)
{
    auto engine = makeEngine (Layout::Stereo);
    auto s = freshSnapshot();

    auto quiet = steady (2, 48000, 0.0f);
    run (engine, s, quiet, 512);
    // 36 dB is what the meter shows when there is nothing to measure, also after a reset.
    EXPECT_FLOAT_EQ (engine.getMeterReadings().c80Db, 36.0f);

    Bed music (2, 48000);
    fillNoise (music, 0.5f, 60);
    run (engine, s, music, 512);
    // Proves the reading really moved, so that the final 36 is a return and not a value that never
    // changed.
    ASSERT_LT (engine.getMeterReadings().c80Db, 30.0f);

    // Once the tail has died away the energies fall below their floors.
    auto after = steady (2, 30 * 48000, 0.0f);
    run (engine, s, after, 512);
    EXPECT_FLOAT_EQ (engine.getMeterReadings().c80Db, 36.0f);
}

TEST (EngineWatchers, PeakHoldsFallPerSecondWhateverTheHostBlock)
{
    for (const auto hostBlock : { 64, 2000 })
    {
        auto engine = makeEngine (Layout::Stereo);
        auto s = freshSnapshot();

        // The click sits on the block's last sample, so the hold falls through the quiet run
        // alone. That run is exactly one second: 0 dB drops to -24, and 0.5 (-6.02 dB) to -30.02.
        Bed click (2, hostBlock);
        click[0].back() = 1.0f;
        click[1].back() = 0.5f;
        run (engine, s, click, hostBlock);
        ASSERT_FLOAT_EQ (engine.getMeterReadings().inputPeakDb[0], 0.0f);

        auto quiet = steady (2, 48000, 0.0f);
        run (engine, s, quiet, hostBlock);

        EXPECT_NEAR (engine.getMeterReadings().inputPeakDb[0], -24.0f, 1.0e-3) << hostBlock;
        EXPECT_NEAR (engine.getMeterReadings().inputPeakDb[1], -30.0206f, 1.0e-3) << hostBlock;
    }
}

// While bypassed the fall goes by host block, not by time: one quiet block takes -6.02 dB to
// -30.02 whether it has 64 samples or 4096.
TEST (EngineWatchers, BypassedPeakHoldsFallTwentyFourDecibelsPerBlock)
{
    for (const auto hostBlock : { 64, 4096 })
    {
        auto engine = makeEngine (Layout::Surround5_1);
        auto s = freshSnapshot();
        s.bypass = true;

        auto loud = steady (6, hostBlock, 0.5f);
        run (engine, s, loud, hostBlock);
        auto quiet = steady (6, hostBlock, 0.0f);
        run (engine, s, quiet, hostBlock);

        const auto& r = engine.getMeterReadings();
        EXPECT_NEAR (r.inputPeakDb[3], -30.0206f, 1.0e-3) << hostBlock;
        EXPECT_NEAR (r.outputPeakDb[5], -30.0206f, 1.0e-3) << hostBlock;
    }
}

TEST (EngineWatchers, MeterResetClearsHoldsAndClarityWithoutTouchingTheSound)
{
    auto s = freshSnapshot();
    s.clarityGuard = true;
    s.clarityThresholdDb = 20.0f;

    Bed loud (8, 24000), soft (8, 24000);
    fillNoise (loud, 0.9f, 70);
    fillNoise (soft, 0.1f, 71);

    auto reset = makeEngine (Layout::Surround7_1);
    auto kept = makeEngine (Layout::Surround7_1);
    auto a1 = loud, b1 = loud;
    run (reset, s, a1, 512);
    run (kept, s, b1, 512);

    reset.resetMeters();
    const auto& r = reset.getMeterReadings();
    EXPECT_FLOAT_EQ (r.inputPeakDb[0], -200.0f);
    EXPECT_FLOAT_EQ (r.outputPeakDb[7], -200.0f);
    EXPECT_FLOAT_EQ (r.wetLevelDb[2], -200.0f);
    EXPECT_FLOAT_EQ (r.c80Db, 36.0f);
    EXPECT_FLOAT_EQ (r.duckerGainDb, 0.0f);
    EXPECT_FLOAT_EQ (r.clarityReductionDb, 0.0f);
    EXPECT_FALSE (r.clarityEngaged);

    // The next block measures afresh: the hold shows only that block's peak.
    auto a2 = soft, b2 = soft;
    // One block is processed by hand, since the readings must be taken before a second block can
    // add its own peak.
    auto pa = a2.at (0), pb = b2.at (0);
    reset.process (s, pa.data(), 8, 512);
    kept.process (s, pb.data(), 8, 512);

    // Taken from the untouched input, as the engine overwrites a2. The comparison is by magnitude
    // but returns the signed sample, hence the second abs.
    const auto peak = *std::max_element (soft[0].begin(), soft[0].begin() + 512,
                                         [] (float x, float y) { return std::abs (x) < std::abs (y); });
    EXPECT_FLOAT_EQ (reset.getMeterReadings().inputPeakDb[0], 20.0f * std::log10 (std::abs (peak)));
    // The engine that was not reset still holds the loud bed's peak: 0.9 is -0.92 dB, less about
    // 0.26 dB of fall over 512 samples. The soft noise alone could not exceed -20 dB.
    EXPECT_GT (kept.getMeterReadings().inputPeakDb[0], -1.5f);

    // And the sound never noticed, the clarity guard included.
    for (int offset = 512; offset < 24000; offset += 512)
    {
        pa = a2.at (offset);
        pb = b2.at (offset);
        reset.process (s, pa.data(), 8, std::min (512, 24000 - offset));
        kept.process (s, pb.data(), 8, std::min (512, 24000 - offset));
    }

    for (int c = 0; c < 8; ++c)
        ASSERT_EQ (std::memcmp (a2[c].data(), b2[c].data(), a2[c].size() * sizeof (float)), 0) << c;
}

TEST (EngineWatchers, PreviewFoldsTheBedIntoTheFirstTwoChannels)
{
    auto engine = makeEngine (Layout::Surround7_1_4);
    auto s = freshSnapshot();
    s.binauralPreview = true;

    Bed input (12, 48000);
    fillNoise (input, 0.3f, 80);
    run (engine, s, input, 512);

    const auto& r = engine.getMeterReadings();
    EXPECT_TRUE (r.binauralActive);

    // Checked only from sample 40000, well after the preview has faded in.
    for (int c = 2; c < 12; ++c)
        for (size_t n = 40000; n < 48000; ++n)
            ASSERT_LT (std::abs (input[c][n]), 1.0e-12f) << c;

    EXPECT_GT (energy (input[0], 24000), 10.0);
    EXPECT_GT (energy (input[1], 24000), 10.0);

    // The output meters show the speakers before the fold-down.
    EXPECT_GT (r.outputPeakDb[6], -20.0f);

    // The same engine goes on, so this covers leaving the preview; the energy is taken from the
    // second half, past the switch.
    s.binauralPreview = false;
    Bed after (12, 24000);
    fillNoise (after, 0.3f, 81);
    run (engine, s, after, 512);
    EXPECT_FALSE (engine.getMeterReadings().binauralActive);
    EXPECT_GT (energy (after[6], 12000), 10.0);
}

TEST (EngineWatchers, StereoWetEnergyIsAllFrontZone)
{
    auto engine = makeEngine (Layout::Stereo);
    auto s = freshSnapshot();
    s.dryWetPercent = 100.0f;

    Bed input (2, 48000);
    fillNoise (input, 0.5f, 90);
    run (engine, s, input, 512);

    const auto& r = engine.getMeterReadings();
    // Fully wet stereo must put the whole share in zone 0, with exact zeros in the other three.
    EXPECT_NEAR (r.zoneSharePercent[0], 100.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (r.zoneSharePercent[1], 0.0f);
    EXPECT_FLOAT_EQ (r.zoneSharePercent[2], 0.0f);
    EXPECT_FLOAT_EQ (r.zoneSharePercent[3], 0.0f);
    EXPECT_NEAR (r.wetPercent, 100.0f, 1.0e-3f);
    EXPECT_GT (r.wetTotalDb, -40.0f);
    EXPECT_EQ (r.channelCount, 2);
    EXPECT_EQ (r.layoutIndex, 1);
    EXPECT_FLOAT_EQ (r.sampleRate, 48000.0f);
}
