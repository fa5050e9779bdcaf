/*
 * Checks the filter designs and the per-sample filter by what they do to real signals. The designs
 * yield plain coefficients, and measuredGainDb runs a sine through them with a state of its own,
 * so no measurement inherits the history of another. The last two tests drive a state directly,
 * because they ask for exact output values and for exact state contents.
 */
#include "dsp/Biquad.h"
#include "dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using kvnb::kPi;

    /** Steady-state gain in dB of a sine through the filter. */
    double measuredGainDb (const kvnb::BiquadCoefficients& c, double sampleRate, double frequency)
    {
        kvnb::BiquadState state;
        // The first half second is filtered but not counted, which keeps the start-up transient
        // out of the ratio.
        const auto settle = static_cast<int> (sampleRate * 0.5);
        const auto measure = static_cast<int> (sampleRate * 0.5);
        double in = 0.0, out = 0.0;

        for (int n = 0; n < settle + measure; ++n)
        {
            const auto x = std::sin (2.0 * kPi * frequency * n / sampleRate);
            const auto y = state.process (c, x);

            if (n >= settle)
            {
                in += x * x;
                out += y * y;
            }
        }

        // The sums are energies, hence 10 and not 20 times the logarithm: half the energy gives
        // -3.01 dB.
        return 10.0 * std::log10 (out / in);
    }
}

TEST (Biquad, ButterworthSectionsAreThreeDecibelsDownAtTheCorner)
{
    const auto lp = kvnb::biquad::lowPass (48000.0, 1000.0);
    const auto hp = kvnb::biquad::highPass (48000.0, 1000.0);

    EXPECT_NEAR (measuredGainDb (lp, 48000.0, 1000.0), -3.01, 0.05);
    EXPECT_NEAR (measuredGainDb (hp, 48000.0, 1000.0), -3.01, 0.05);

    EXPECT_NEAR (measuredGainDb (lp, 48000.0, 50.0), 0.0, 0.01);
    EXPECT_NEAR (measuredGainDb (hp, 48000.0, 15000.0), 0.0, 0.05);

    // Twelve decibels per octave beyond the corner, and more further out.
    EXPECT_LT (measuredGainDb (lp, 48000.0, 8000.0), -34.0);
    // 125 Hz lies three octaves below the corner, so the slope gives about -36 dB and the limit
    // leaves 2 dB of room.
    EXPECT_LT (measuredGainDb (hp, 48000.0, 125.0), -34.0);
}

TEST (Biquad, CornersAboveFortyFivePercentOfTheRateAreHeldThere)
{
    const auto limited = kvnb::biquad::lowPass (44100.0, 30000.0);
    // This is 19845 Hz; the 30000 Hz asked for above lies beyond even half the rate.
    const auto atLimit = kvnb::biquad::lowPass (44100.0, 0.45 * 44100.0);

    EXPECT_DOUBLE_EQ (limited.b0, atLimit.b0);
    EXPECT_DOUBLE_EQ (limited.a1, atLimit.a1);
    EXPECT_DOUBLE_EQ (limited.a2, atLimit.a2);
    EXPECT_TRUE (std::isfinite (measuredGainDb (limited, 44100.0, 1000.0)));
}

TEST (Biquad, PeakBoostsItsCentreAndLeavesDistantBandsAlone)
{
    const auto bell = kvnb::biquad::peak (48000.0, 7500.0, 1.25, 4.0);

    EXPECT_NEAR (measuredGainDb (bell, 48000.0, 7500.0), 4.0, 0.02);
    EXPECT_NEAR (measuredGainDb (bell, 48000.0, 100.0), 0.0, 0.02);

    const auto flat = kvnb::biquad::peak (48000.0, 7500.0, 1.25, 0.0);
    EXPECT_NEAR (measuredGainDb (flat, 48000.0, 7500.0), 0.0, 1.0e-9);
}

TEST (Biquad, DefaultCoefficientsPassTheInputUnchanged)
{
    kvnb::BiquadState state;
    const kvnb::BiquadCoefficients identity;

    for (const auto x : { 0.25, -1.0, 3.5, 0.0 })
        EXPECT_EQ (state.process (identity, x), x);
}

TEST (Biquad, DecayingStateIsFlushedToZero)
{
    kvnb::BiquadState state;
    const auto lp = kvnb::biquad::lowPass (48000.0, 2000.0);
    // One unit sample charges the states, and the zeros that follow let them decay.
    state.process (lp, 1.0);

    // Unflushed, the states would still hold about 1e-80 after 1000 samples.
    for (int n = 0; n < 1000; ++n)
        state.process (lp, 0.0);

    EXPECT_EQ (state.s1, 0.0);
    EXPECT_EQ (state.s2, 0.0);
}
