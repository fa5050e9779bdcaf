#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace kvnb::render
{

/** Quantises float samples to integers with triangular dither of one step peak:
    the sum of two uniform values makes the error independent of the signal, so a
    fading tail turns into noise instead of distortion. Seeded, so a render
    always writes the same file. */
class TpdfDither
{
public:
    explicit TpdfDither (int bitsPerSample)
        : scale (std::ldexp (1.0, bitsPerSample - 1)),
          shift (32 - bitsPerSample),
          largest (static_cast<int> (scale) - 1)
    {
    }

    /** The sample as a left-justified 32-bit integer, as the file writers take it. */
    int quantise (float sample) noexcept
    {
        const auto noise = random.nextDouble() - random.nextDouble();
        auto q = static_cast<int> (std::floor (static_cast<double> (sample) * scale + noise + 0.5));

        if (q > largest || q < -largest - 1)
        {
            q = juce::jlimit (-largest - 1, largest, q);
            ++clippedSamples;
        }

        return static_cast<int> (static_cast<juce::uint32> (q) << shift);
    }

    juce::int64 getClippedSamples() const noexcept   { return clippedSamples; }

private:
    juce::Random random { 0x4b766e62 };
    double scale;
    int shift;
    int largest;
    juce::int64 clippedSamples = 0;
};

} // namespace kvnb::render
