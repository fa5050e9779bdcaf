/*
 * Feeds hand-made level pieces and bypassed blocks to Metering and compares the readings with
 * decibel values worked out by hand. Meters are configured with a layout's zone routing and reset
 * before use; endPiece, bypassBlock and setWatcherReadings then each update the one set of
 * readings that getReadings returns. Peak holds, smoothed levels and zone shares are tested apart,
 * because clearHolds resets the first two but leaves the zone smoothing running.
 */
#include "dsp/Metering.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    constexpr double kRate = 48000.0;

    kvnb::Metering makeMeters (kvnb::Layout layout)
    {
        kvnb::Metering meters;
        meters.configure (kvnb::makeZoneRouting (layout), kRate);
        meters.reset();
        return meters;
    }

    /** A piece where every channel peaks at the given amplitude and carries a
        steady dry and wet power. */
    kvnb::PieceLevels steadyPiece (int numSamples, float peak, double dryPower, double wetPower)
    {
        kvnb::PieceLevels levels;
        levels.clear();
        levels.inputPeak.fill (peak);
        levels.outputPeak.fill (peak);
        // Energy is a sum over the piece, so the power is multiplied by the length; the same power
        // then means the same level at any piece size. The fills cover the whole arrays, whatever
        // the layout's channel count.
        levels.dryEnergy.fill (dryPower * numSamples);
        levels.wetEnergy.fill (wetPower * numSamples);
        return levels;
    }
}

TEST (Metering, PeakHoldsFallTwentyFourDecibelsPerSecondWhateverThePieceSize)
{
    for (const auto pieceSize : { 32, 480, 512, 1000 })
    {
        auto meters = makeMeters (kvnb::Layout::Stereo);
        // One full-scale piece sets the hold to 0 dB at once, with no fall applied to the piece
        // that carries the peak.
        meters.endPiece (steadyPiece (pieceSize, 1.0f, 0.0, 0.0), 2, pieceSize, 0.5);
        ASSERT_FLOAT_EQ (meters.getReadings().inputPeakDb[0], 0.0f);

        // Half a second, then another half, of silence.
        long processed = 0;
        // Only whole pieces are run, so the time covered depends on the size: 480 fits 50 times
        // and reaches 24000 samples, 512 fits 46 times and stops at 23552.
        while (processed + pieceSize <= 24000)
        {
            meters.endPiece (steadyPiece (pieceSize, 0.0f, 0.0, 0.0), 2, pieceSize, 0.5);
            processed += pieceSize;
        }

        // The expected fall uses the samples really processed: 24000 at 48 kHz is 0.5 s and gives
        // -12 dB, 23552 gives about -11.78 dB.
        const auto expected = -24.0f * static_cast<float> (static_cast<double> (processed) / kRate);
        EXPECT_NEAR (meters.getReadings().inputPeakDb[0], expected, 1.0e-3) << pieceSize;
        EXPECT_NEAR (meters.getReadings().outputPeakDb[1], expected, 1.0e-3) << pieceSize;
    }
}

TEST (Metering, BypassedBlocksFallTwentyFourDecibelsEach)
{
    auto meters = makeMeters (kvnb::Layout::Stereo);
    std::vector<float> loud (256, 0.5f), quiet (256, 0.0f);
    const float* loudChannels[] = { loud.data(), loud.data() };
    const float* quietChannels[] = { quiet.data(), quiet.data() };

    // The bypassed signal is both input and output, so the two peaks agree: 20 log10 (0.5) =
    // -6.0206 dB. The last argument comes back as the C80 reading.
    meters.bypassBlock (loudChannels, 2, 256, 7.0);
    EXPECT_NEAR (meters.getReadings().inputPeakDb[0], -6.0206f, 1.0e-3);
    EXPECT_NEAR (meters.getReadings().outputPeakDb[0], -6.0206f, 1.0e-3);
    EXPECT_FLOAT_EQ (meters.getReadings().c80Db, 7.0f);

    meters.bypassBlock (quietChannels, 2, 256, 7.0);
    EXPECT_NEAR (meters.getReadings().inputPeakDb[1], -30.0206f, 1.0e-3);

    // A block of 32 samples falls by the same 24 dB as one of 256. In bypass the fall counts
    // blocks, not time, unlike the fall in endPiece.
    meters.bypassBlock (quietChannels, 2, 32, 7.0);
    EXPECT_NEAR (meters.getReadings().outputPeakDb[1], -54.0206f, 1.0e-3);
    EXPECT_FALSE (meters.getReadings().clarityEngaged);
    EXPECT_FLOAT_EQ (meters.getReadings().clarityReductionDb, 0.0f);
}

TEST (Metering, StereoWetEnergyIsAllFront)
{
    auto meters = makeMeters (kvnb::Layout::Stereo);

    // 200 pieces of 512 samples are about 2.1 s, long enough for the smoothed levels to settle
    // within the tolerances below.
    for (int p = 0; p < 200; ++p)
        meters.endPiece (steadyPiece (512, 0.5f, 0.0, 0.01), 2, 512, 1.0);

    const auto& r = meters.getReadings();
    EXPECT_NEAR (r.zoneSharePercent[0], 100.0f, 1.0e-3);
    EXPECT_FLOAT_EQ (r.zoneSharePercent[1], 0.0f);
    EXPECT_FLOAT_EQ (r.zoneSharePercent[2], 0.0f);
    EXPECT_FLOAT_EQ (r.zoneSharePercent[3], 0.0f);
    EXPECT_NEAR (r.wetPercent, 100.0f, 1.0e-3);
    // A mean power of 0.01 is 10 log10 (0.01) = -20 dB; the peak of 0.5 plays no part in this
    // level.
    EXPECT_NEAR (r.wetLevelDb[0], -20.0f, 0.01f);
    EXPECT_FLOAT_EQ (r.dryLevelDb, -200.0f);
}

TEST (Metering, ZoneSharesOfASurroundBedFollowTheWeightedWetEnergy)
{
    auto meters = makeMeters (kvnb::Layout::Surround7_1_4);

    // Dry and wet carry equal power here, so the difference between them checked below comes from
    // the mix weights alone.
    for (int p = 0; p < 400; ++p)
        meters.endPiece (steadyPiece (512, 0.5f, 0.01, 0.01), 12, 512, 0.5);

    const auto& r = meters.getReadings();
    float total = 0.0f;

    for (int z = 0; z < 4; ++z)
    {
        EXPECT_GT (r.zoneSharePercent[(size_t) z], 5.0f) << z;
        total += r.zoneSharePercent[(size_t) z];
    }

    EXPECT_NEAR (total, 100.0f, 1.0e-3);

    // Equal dry and wet power at 50 %: the wet is weighted (2w)^2 = 1, the dry (1-w)^2 = 0.25.
    EXPECT_NEAR (r.wetMinusDryDb, 6.0206f, 0.01f);
    // The weighted wet part of the total is 1 / (1 + 0.25) = 80 %, and the ratio 1 / 0.25 is the
    // 6.0206 dB above.
    EXPECT_NEAR (r.wetPercent, 80.0f, 0.01f);

    // Ear-level centre speaker versus a side one: the weight is larger off-centre,
    // yet Front has three speakers against Surround's two.
    EXPECT_GT (r.zoneSharePercent[0], r.zoneSharePercent[1]);
}

TEST (Metering, ChannelsBeyondTheLayoutReadAsUnmeasured)
{
    auto meters = makeMeters (kvnb::Layout::Stereo);
    // The piece holds a peak of 1 in the channels past the second as well, but only two channels
    // are passed on. Channel 2 must therefore stay at -200 dB in spite of the data it was given.
    meters.endPiece (steadyPiece (512, 1.0f, 0.1, 0.1), 2, 512, 0.5);

    const auto& r = meters.getReadings();
    EXPECT_FLOAT_EQ (r.inputPeakDb[1], 0.0f);
    EXPECT_FLOAT_EQ (r.inputPeakDb[2], -200.0f);
    EXPECT_FLOAT_EQ (r.outputPeakDb[11], -200.0f);
    EXPECT_FLOAT_EQ (r.wetLevelDb[5], -200.0f);
}

TEST (Metering, ClearingHoldsResetsTheReadingsButNotTheZoneSmoothing)
{
    auto meters = makeMeters (kvnb::Layout::Stereo);

    for (int p = 0; p < 100; ++p)
        meters.endPiece (steadyPiece (512, 1.0f, 0.1, 0.1), 2, 512, 0.5);

    // The band gain of 0.5 lies well below the 0.995 limit for being engaged, so the flag is set
    // and clearHolds has something to clear.
    meters.setWatcherReadings (0.5, -3.0, 0.5, true, 4.0f, 6.0f);
    ASSERT_TRUE (meters.getReadings().clarityEngaged);
    // Taken as a plain float before clearHolds, so the later comparison is with the old value and
    // not with a live reading.
    const auto zoneLevel = meters.getReadings().zoneLevelDb[0];

    meters.clearHolds();

    const auto& r = meters.getReadings();
    EXPECT_FLOAT_EQ (r.inputPeakDb[0], -200.0f);
    EXPECT_FLOAT_EQ (r.outputPeakDb[1], -200.0f);
    EXPECT_FLOAT_EQ (r.wetLevelDb[0], -200.0f);
    EXPECT_FLOAT_EQ (r.c80Db, 36.0f);
    EXPECT_FLOAT_EQ (r.duckerGainDb, 0.0f);
    EXPECT_FLOAT_EQ (r.clarityReductionDb, 0.0f);
    EXPECT_FALSE (r.clarityEngaged);
    EXPECT_FLOAT_EQ (r.zoneLevelDb[0], zoneLevel);

    // The smoothed levels start again from zero.
    meters.endPiece (steadyPiece (512, 0.0f, 0.0, 0.1), 2, 512, 0.5);
    // A power of 0.1 is -10 dB, which is where the settled level stood before the clear. One short
    // piece starting from zero cannot get near it, so a reading below -15 dB proves that the old
    // smoothing state is gone.
    EXPECT_LT (meters.getReadings().wetLevelDb[0], -15.0f);
}

TEST (Metering, WatcherReadingsAreInDecibels)
{
    auto meters = makeMeters (kvnb::Layout::Stereo);
    meters.setWatcherReadings (0.5, 12.5, 0.999, true, 3.0f, 9.0f);

    const auto& r = meters.getReadings();
    EXPECT_NEAR (r.duckerGainDb, -6.0206f, 1.0e-3);
    EXPECT_FLOAT_EQ (r.c80Db, 12.5f);
    // 20 log10 (0.999) is about -0.0087 dB. The reduction is still reported when it is too small
    // to count as engaged.
    EXPECT_NEAR (r.clarityReductionDb, -0.0087f, 1.0e-3);
    EXPECT_FALSE (r.clarityEngaged);   // a band gain above 0.995 is not called engaged
    EXPECT_FLOAT_EQ (r.clarityThresholdDb, 3.0f);
    EXPECT_FLOAT_EQ (r.clarityDuckDb, 9.0f);
}
