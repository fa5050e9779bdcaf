#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvnb::bench
{

/** Pink noise (-3 dB per octave) on any number of channels, each its own stream,
    produced a block at a time so a benchmark streams new input through a reverb
    instead of feeding it one block again and again. Two sources made with the
    same seed produce the same samples, so several processors can hear one stream.

    The spectrum comes from six one-pole sections and a one-sample delay of white
    noise, summed: -3 dB per octave from 20 Hz to 20 kHz at 48 kHz. The level is
    about -20 dBFS RMS, the peaks about -8 dBFS.
*/
class PinkNoise
{
public:
    explicit PinkNoise (int numChannels, std::uint32_t seed = 1)
        : channels (static_cast<std::size_t> (numChannels))
    {
        for (auto& c : channels)
            c.white = (seed++ * 0x9E3779B1u) | 1u;
    }

    /** Writes numSamples of every channel's stream to channels[c]. */
    void fill (float* const* destination, int numSamples) noexcept
    {
        for (std::size_t c = 0; c < channels.size(); ++c)
            for (int n = 0; n < numSamples; ++n)
                destination[c][n] = channels[c].next();
    }

    int getNumChannels() const noexcept    { return static_cast<int> (channels.size()); }

private:
    struct Channel
    {
        std::uint32_t white = 1;
        float b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;

        float next() noexcept
        {
            white = white * 1664525u + 1013904223u;
            const auto w = static_cast<float> (static_cast<std::int32_t> (white)) * (1.0f / 2147483648.0f);

            b0 = 0.99886f * b0 + w * 0.0555179f;
            b1 = 0.99332f * b1 + w * 0.0750759f;
            b2 = 0.96900f * b2 + w * 0.1538520f;
            b3 = 0.86650f * b3 + w * 0.3104856f;
            b4 = 0.55000f * b4 + w * 0.5329522f;
            b5 = -0.7616f * b5 - w * 0.0168980f;
            const auto pink = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362f;
            b6 = w * 0.115926f;
            return pink * 0.056f;
        }
    };

    std::vector<Channel> channels;
};

} // namespace kvnb::bench
