/*
 * Feeds the guard pairs of early and late samples with a known level difference and checks the
 * clarity it reads, the gain it derives and the band it cuts. The order of calls is prepare,
 * reset, then addSample for a piece of samples and endPiece with the length and settings of that
 * piece. The guard carries its estimate and its gain across calls to feed, so several tests build
 * up a state with one call and watch the reaction to the next.
 */
#include "dsp/ClarityGuard.h"
#include "dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr double kRate = 48000.0;
    using kvnb::kPi;

    struct Settings
    {
        // The braces used by the tests fill these members in order, so { false } switches the
        // guard off and leaves the threshold at 4 dB and the duck at 6 dB.
        bool on = true;
        float thresholdDb = 4.0f;
        float duckDb = 6.0f;
    };

    /** Feeds a 1 kHz tone on both lanes, the late lane lower than the early by
        the given clarity, in pieces of 512, for the given time. */
    void feed (kvnb::ClarityGuard& guard, double clarityDb, double seconds, Settings s = {})
    {
        // A clarity of 20 dB makes the late lane 0.1 times the early one, and a negative clarity
        // makes it the louder of the two.
        const auto lateGain = std::pow (10.0, -clarityDb / 20.0);
        // Only whole pieces are fed: 3 s at 48 kHz gives 281.25, so 281 pieces run.
        const auto pieces = static_cast<int> (seconds * kRate / 512.0);
        // The count runs on across the pieces, so the tone has no phase jump at their borders; it
        // starts again at zero with a new call.
        long n = 0;

        for (int p = 0; p < pieces; ++p)
        {
            for (int i = 0; i < 512; ++i, ++n)
            {
                const auto x = 0.1 * std::sin (2.0 * kPi * 1000.0 * static_cast<double> (n) / kRate);
                guard.addSample (x, x * lateGain);
            }

            guard.endPiece (512, s.on, s.thresholdDb, s.duckDb);
        }
    }

    double gainDb (const kvnb::ClarityGuard& g)   { return 20.0 * std::log10 (g.getGain()); }

    kvnb::ClarityGuard makeGuard()
    {
        kvnb::ClarityGuard guard;
        guard.prepare (kRate, kvnb::simd::selectedKernels());
        guard.reset();
        return guard;
    }
}

TEST (ClarityGuard, EstimatesTheBandClarity)
{
    for (const auto clarity : { -12.0, -1.0, 0.0, 7.5, 20.0 })
    {
        auto guard = makeGuard();
        // The guard is switched off here, so the test also shows that the reading does not depend
        // on the cut being enabled.
        feed (guard, clarity, 3.0, { false });
        EXPECT_NEAR (guard.getC80Db(), clarity, 0.05) << clarity;
    }
}

TEST (ClarityGuard, ReadingIsClampedToItsRange)
{
    auto muddy = makeGuard();
    feed (muddy, -40.0, 3.0, { false });
    EXPECT_DOUBLE_EQ (muddy.getC80Db(), -24.0);

    auto clear = makeGuard();
    feed (clear, 50.0, 3.0, { false });
    EXPECT_DOUBLE_EQ (clear.getC80Db(), 36.0);
}

TEST (ClarityGuard, DuckFollowsTheShortfallUpToTheSettingAndTwelveDecibels)
{
    // Worked through: -1 dB falls 5 dB short, giving 4 dB of cut. At -5 dB the shortfall of 9
    // would give 7.2 dB, held at the setting of 6. At -20 dB the 24 dB would give 19.2, held at 12
    // whether the setting is 20 or 12. At 3 dB a shortfall of 1 gives 0.8, and 6 dB of clarity is
    // above the threshold.
    struct Case { double clarityDb; float duckDb; double expectedCutDb; };

    // Threshold 4 dB: the cut is 0.8 dB per dB of shortfall, limited by the duck
    // setting, which is itself limited to 12 dB.
    for (const auto c : { Case { -1.0, 6.0f, -4.0 }, Case { -5.0, 6.0f, -6.0 }, Case { -20.0, 20.0f, -12.0 },
                          Case { -20.0, 12.0f, -12.0 }, Case { 6.0, 6.0f, 0.0 }, Case { 3.0, 6.0f, -0.8 } })
    {
        auto guard = makeGuard();
        feed (guard, c.clarityDb, 4.0, { true, 4.0f, c.duckDb });
        // The target is where the gain is heading; after 4 s both must have arrived at the same
        // value.
        EXPECT_NEAR (20.0 * std::log10 (guard.getTarget()), c.expectedCutDb, 0.05) << c.clarityDb << " dB, duck " << c.duckDb;
        EXPECT_NEAR (gainDb (guard), c.expectedCutDb, 0.05);
    }
}

TEST (ClarityGuard, GainCutsFastAndRecoversSlowlyEvenWhenSwitchedOff)
{
    auto guard = makeGuard();
    feed (guard, -10.0, 3.0, { true, 4.0f, 6.0f });
    ASSERT_NEAR (gainDb (guard), -6.0, 0.05);

    // Switched off the target is unity again and the gain recovers over 400 ms.
    feed (guard, -10.0, 0.4, { false });
    // The distance from unity is about 0.499, and after one time constant 0.368 of it is left, so
    // a gain near 0.816 is expected. Only 37 whole pieces fit into the 0.4 s, about 395 ms, and
    // the tolerance of 0.01 covers that difference.
    const auto cut = 1.0 - std::pow (10.0, -6.0 / 20.0);
    EXPECT_NEAR (guard.getGain(), 1.0 - cut * std::exp (-1.0), 0.01);

    feed (guard, -10.0, 3.0, { false });
    EXPECT_NEAR (guard.getGain(), 1.0, 1.0e-3);

    // Cutting again takes about 40 ms: well past half way after 100 ms.
    feed (guard, -10.0, 0.1, { true, 4.0f, 6.0f });
    // Nine whole pieces, 96 ms, have passed here, so the full 6 dB need not be reached yet.
    EXPECT_LT (gainDb (guard), -4.5);
}

TEST (ClarityGuard, SilenceEndsTheReadingAndTheCut)
{
    auto guard = makeGuard();
    feed (guard, -10.0, 3.0);
    ASSERT_LT (guard.getC80Db(), 0.0);

    for (int p = 0; p < 2000; ++p)   // about 21 s of silence
    {
        for (int i = 0; i < 512; ++i)
            guard.addSample (0.0, 0.0);

        guard.endPiece (512, true, 4.0f, 6.0f);
    }

    // With nothing in either lane the reading goes to the top of its range instead of dividing
    // zero by zero.
    EXPECT_DOUBLE_EQ (guard.getC80Db(), 36.0);
    EXPECT_NEAR (guard.getGain(), 1.0, 1.0e-6);
}

TEST (ClarityGuard, CutRemovesTheLowMidBandOfTheTailOnly)
{
    auto toneLevelDb = [] (double frequency, bool cutting)
    {
        // A new guard for each tone keeps the filter history of one frequency out of the next.
        auto guard = makeGuard();

        if (cutting)
            feed (guard, -20.0, 3.0, { true, 4.0f, 12.0f });

        double in = 0.0, out = 0.0;

        for (int n = 0; n < 48000; ++n)
        {
            const auto x = static_cast<float> (0.5 * std::sin (2.0 * kPi * frequency * n / kRate));
            const auto y = guard.cutBand (3, x);

            // The first half second lets the band filter settle and is left out of both sums.
            if (n >= 24000)
            {
                in += static_cast<double> (x) * x;
                out += static_cast<double> (y) * y;
            }
        }

        return 10.0 * std::log10 (out / in);
    };

    // Without a cut the path must be transparent, here to within a millionth of a decibel.
    EXPECT_NEAR (toneLevelDb (400.0, false), 0.0, 1.0e-6);
    EXPECT_LT (toneLevelDb (400.0, true), -6.0);
    EXPECT_GT (toneLevelDb (8000.0, true), -0.5);
    EXPECT_GT (toneLevelDb (40.0, true), -0.5);
}

TEST (ClarityGuard, ClearingTheReadingLeavesTheGuardAlone)
{
    auto cleared = makeGuard();
    auto untouched = makeGuard();
    feed (cleared, -2.0, 3.0);
    feed (untouched, -2.0, 3.0);

    cleared.clearReading();
    EXPECT_DOUBLE_EQ (cleared.getC80Db(), 36.0);
    EXPECT_DOUBLE_EQ (cleared.getGain(), untouched.getGain());

    // The shown estimate restarts, the guard goes on exactly as before.
    feed (cleared, -8.0, 0.2);
    feed (untouched, -8.0, 0.2);
    // Exact equality is possible because both guards get the same samples; it would fail if
    // clearing the reading also touched the estimate that drives the gain.
    EXPECT_DOUBLE_EQ (cleared.getGain(), untouched.getGain());
    EXPECT_NE (cleared.getC80Db(), untouched.getC80Db());
}
