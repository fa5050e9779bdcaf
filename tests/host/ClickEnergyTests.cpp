// What a mixer hears when a host steps a control: the click energy of each control of the
// click table stepped there and back through the built VST3 on a 7.1.4 track, and the
// largest sample step of a dry/wet ride (tools/clicks holds the measurement).
#include <gtest/gtest.h>

#include "ClickCases.h"

#include <cmath>

namespace
{
    using namespace kvnb::clicks;

    std::vector<float> tone (int numSamples, double rate)
    {
        std::vector<float> x (static_cast<size_t> (numSamples));

        for (size_t n = 0; n < x.size(); ++n)
            x[n] = 0.5f * static_cast<float> (std::sin (2.0 * 3.141592653589793 * 440.0 * static_cast<double> (n) / rate));

        return x;
    }
}

TEST (ClickMeasurement, HearsAJumpInASteadyToneAndNothingWithout)
{
    // A 440 Hz tone on two channels, one of which jumps up by a hundredth at a rising zero crossing.
    const Recording clean { tone (24000, 48000.0), tone (24000, 48000.0) };
    auto jumped = clean;

    for (size_t n = 12000; n < jumped[1].size(); ++n)
        jumped[1][n] += 0.01f;

    EXPECT_LT (ClickEnergy (clean, 48000.0).atStep (12000), -90.0);
    EXPECT_GT (ClickEnergy (jumped, 48000.0).atStep (12000), -70.0);
    EXPECT_NEAR (largestSampleStep (jumped), 0.01 + 0.5 * 2.0 * 3.141592653589793 * 440.0 / 48000.0, 2.0e-3);
}

TEST (ClickEnergyThroughTheVst3, ADryWetRideHasNoStepLargerThanTheStaticMixes)
{
    juce::String error;
    const auto figures = measureDryWetRide (KVNB_VST3_BUNDLE, error);
    ASSERT_TRUE (error.isEmpty()) << error;

    EXPECT_LE (figures.ride, std::max (figures.dry, figures.wet) + 1.0e-3)
        << "held at 0 %: " << figures.dry << ", at 100 %: " << figures.wet;
}
