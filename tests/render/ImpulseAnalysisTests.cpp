// The decay figures measured from synthetic responses of known decay.
#include "ImpulseAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace kvnb::render;

namespace
{
    constexpr double kRate = 48000.0;

    /** Gaussian noise under an exponential envelope that falls 60 dB in rt60 seconds. */
    std::vector<float> decayingNoise (double rt60, double seconds, unsigned seed = 7)
    {
        std::mt19937 generator (seed);
        std::normal_distribution<float> noise (0.0f, 0.3f);
        std::vector<float> samples (static_cast<size_t> (seconds * kRate));

        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = noise (generator) * static_cast<float> (std::pow (10.0, -3.0 * (static_cast<double> (i) / kRate) / rt60));

        return samples;
    }
}

TEST (ImpulseAnalysis, ReverbTimeOfAnExponentialDecay)
{
    for (auto rt60 : { 0.4, 1.0, 2.5, 6.0 })
    {
        const auto ir = decayingNoise (rt60, rt60 * 1.6);
        const auto m = measureDecay (energyOf (ir.data(), static_cast<int> (ir.size())), kRate);

        EXPECT_NEAR (m.rt60Seconds, rt60, rt60 * 0.03) << rt60;
        EXPECT_NEAR (m.edtSeconds, rt60, rt60 * 0.06) << rt60;
        EXPECT_NEAR (m.onsetSeconds, 0.0, 0.001);

        // For a pure exponential C80 follows from the decay rate alone.
        const auto k = 6.0 * std::log (10.0) / rt60;
        EXPECT_NEAR (m.c80Db, 10.0 * std::log10 (std::exp (k * 0.08) - 1.0), 0.5) << rt60;
    }
}

TEST (ImpulseAnalysis, TwoSlopeDecayGivesEarlyAndLateTimesOfTheirOwn)
{
    // A loud fast part over a quieter slow tail: EDT follows the fast part, T30 the slow one.
    auto fast = decayingNoise (0.3, 2.0, 1);
    const auto slow = decayingNoise (2.0, 2.0, 2);

    for (size_t i = 0; i < fast.size(); ++i)
        fast[i] += 0.1f * slow[i];

    const auto m = measureDecay (energyOf (fast.data(), static_cast<int> (fast.size())), kRate);
    EXPECT_LT (m.edtSeconds, 0.6);
    EXPECT_GT (m.rt60Seconds, 1.5);
}

TEST (ImpulseAnalysis, OnsetSkipsLeadingSilenceAndDelayDoesNotChangeTheFigures)
{
    const auto ir = decayingNoise (1.0, 1.6);
    std::vector<float> delayed (4800, 0.0f);
    delayed.insert (delayed.end(), ir.begin(), ir.end());

    const auto direct = measureDecay (energyOf (ir.data(), static_cast<int> (ir.size())), kRate);
    const auto late = measureDecay (energyOf (delayed.data(), static_cast<int> (delayed.size())), kRate);

    EXPECT_NEAR (late.onsetSeconds, 0.1, 0.001);
    EXPECT_NEAR (late.rt60Seconds, direct.rt60Seconds, 1e-6);
    EXPECT_NEAR (late.c80Db, direct.c80Db, 1e-6);
}

TEST (ImpulseAnalysis, UnmeasurableResponsesGiveNoFigures)
{
    const std::vector<float> silence (48000, 0.0f);
    const auto quiet = measureDecay (energyOf (silence.data(), 48000), kRate);
    EXPECT_TRUE (std::isnan (quiet.rt60Seconds));
    EXPECT_TRUE (std::isnan (quiet.c80Db));

    // A bare impulse has no decay at all, and nothing after 80 ms.
    std::vector<float> click (48000, 0.0f);
    click[0] = 1.0f;
    const auto m = measureDecay (energyOf (click.data(), 48000), kRate);
    EXPECT_TRUE (std::isnan (m.rt60Seconds));
    EXPECT_TRUE (std::isnan (m.c80Db));

    // Cut off after 20 dB of decay: too short for T30.
    const auto truncated = decayingNoise (3.0, 1.0);
    EXPECT_TRUE (std::isnan (measureDecay (energyOf (truncated.data(), static_cast<int> (truncated.size())), kRate).rt60Seconds));
}

TEST (ImpulseAnalysis, SchroederCurveStartsAtZeroAndNeverRises)
{
    const auto ir = decayingNoise (0.8, 1.5);
    const auto energy = energyOf (ir.data(), static_cast<int> (ir.size()));
    const auto curve = schroederDecayDb (energy, findOnset (energy));

    ASSERT_FALSE (curve.empty());
    EXPECT_DOUBLE_EQ (curve.front(), 0.0);

    for (size_t i = 1; i < curve.size(); ++i)
        ASSERT_LE (curve[i], curve[i - 1] + 1e-9) << i;
}
