/*
 * Drives the ducker with constant detector levels and checks the gain law and the attack, release
 * and smoothing times. Two stages follow each other: an envelope tracks the level with its own
 * attack and release, and the gain glides towards the value the envelope asks for. Settling for
 * long shows the law, while stopping after one time constant shows the speed.
 */
#include "dsp/Ducker.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr double kRate = 48000.0;

    double dbToGain (double db)   { return std::pow (10.0, db / 20.0); }
    double gainToDb (double g)    { return 20.0 * std::log10 (g); }

    /** Holds the detector at a steady level long enough for everything to settle. */
    double settledGainDb (kvnb::Ducker& ducker, double levelDb, double seconds = 2.0)
    {
        // The detector takes a linear level, so -6 dB is handed over as about 0.501.
        const auto rms = dbToGain (levelDb);
        double gain = 1.0;

        // The ducker keeps its state between calls, so a short time continues from wherever the
        // last call left it.
        for (int n = 0; n < static_cast<int> (kRate * seconds); ++n)
            gain = ducker.process (rms);

        return gainToDb (gain);
    }
}

TEST (Ducker, GainFollowsTheLawAboveTheThreshold)
{
    // At -28 dB the input is 6 dB above the threshold, half of the 12 dB span, so half the depth,
    // 3 dB, is expected; beyond -22 dB the cut stays at 6.
    struct Case { double inputDb, expectedGainDb; };

    // Threshold -34 dB, depth 6 dB: the full depth is reached 12 dB above the threshold.
    for (const auto c : { Case { -40.0, 0.0 }, Case { -34.5, 0.0 }, Case { -28.0, -3.0 },
                          Case { -22.0, -6.0 }, Case { -6.0, -6.0 } })
    {
        kvnb::Ducker ducker;
        ducker.prepare (kRate);
        ducker.reset();
        ducker.setSettings (true, -34.0f, 6.0f);

        EXPECT_NEAR (settledGainDb (ducker, c.inputDb), c.expectedGainDb, 0.01) << "input " << c.inputDb << " dB";
    }
}

TEST (Ducker, SwitchedOffItReturnsToUnityWithinAFewTimeConstants)
{
    kvnb::Ducker ducker;
    ducker.prepare (kRate);
    ducker.reset();
    ducker.setSettings (true, -34.0f, 6.0f);
    ASSERT_NEAR (settledGainDb (ducker, -10.0), -6.0, 0.01);

    ducker.setSettings (false, -34.0f, 6.0f);

    // 10 ms smoothing: after 10 ms about 63 % of the way back, after 60 ms all but 0.25 %.
    const auto after10ms = settledGainDb (ducker, -10.0, 0.01);
    // Full duck is a gain of 0.501, and 0.632 of the remaining 0.499 is regained: about 0.816, or
    // -1.8 dB.
    EXPECT_NEAR (after10ms, gainToDb (0.501 + (1.0 - 0.501) * (1.0 - std::exp (-1.0))), 0.05);

    // These 50 ms come on top of the 10 above.
    const auto after60ms = settledGainDb (ducker, -10.0, 0.05);
    EXPECT_GT (after60ms, -0.02);
}

TEST (Ducker, ReleaseSettingSetsHowFastTheEnvelopeFalls)
{
    for (const auto releaseMs : { 50.0f, 300.0f, 1000.0f })
    {
        kvnb::Ducker ducker;
        ducker.prepare (kRate);
        ducker.reset();
        ducker.setReleaseMs (releaseMs);
        ducker.setSettings (true, -34.0f, 6.0f);
        // Half a second at full level brings the envelope to 1, the starting point for the fall.
        settledGainDb (ducker, 0.0, 0.5);
        ASSERT_NEAR (ducker.getEnvelope(), 1.0, 1.0e-6);

        // One release time of silence leaves 1/e of the envelope.
        settledGainDb (ducker, -300.0, releaseMs * 0.001);
        EXPECT_NEAR (ducker.getEnvelope(), std::exp (-1.0), 0.002) << releaseMs << " ms";
    }
}

TEST (Ducker, AttackIsFiveMilliseconds)
{
    kvnb::Ducker ducker;
    ducker.prepare (kRate);
    ducker.reset();
    // The ducker is off, yet the envelope must follow the input all the same.
    ducker.setSettings (false, -34.0f, 6.0f);

    // 5 ms are 240 samples, after which the envelope stands at about 0.632.
    settledGainDb (ducker, 0.0, 0.005);
    EXPECT_NEAR (ducker.getEnvelope(), 1.0 - std::exp (-1.0), 0.002);
}
