#include "PreDelayLine.h"

#include <algorithm>
#include <cmath>

namespace kvnb
{

void PreDelayLine::prepare (double newSampleRate, const SimdKernels& kernelsToUse)
{
    kernels = &kernelsToUse;
    sampleRate = newSampleRate;
    capacity = sampleRate * 0.22 + 4.0;
    line.allocate (static_cast<int> (std::ceil (capacity)) + 16);
    currentDelay = targetDelay = fadingDelay = 1.0;
    fadeLength = fadeDone = std::max (1, static_cast<int> (std::lround (0.02 * sampleRate)));
}

void PreDelayLine::reset() noexcept
{
    line.clear();
    currentDelay = fadingDelay = targetDelay;
    fadeDone = fadeLength;
}

void PreDelayLine::setTarget (double delaySamples, bool atOnce) noexcept
{
    targetDelay = delaySamples;

    if (atOnce)
    {
        currentDelay = fadingDelay = targetDelay;
        fadeDone = fadeLength;
    }
    else if (! isCrossfading())
    {
        startQueuedCrossfade();
    }
}

void PreDelayLine::startQueuedCrossfade() noexcept
{
    if (targetDelay == currentDelay)
        return;

    fadingDelay = currentDelay;
    currentDelay = targetDelay;
    fadeDone = 0;
}

double PreDelayLine::fadeWeight (int offset) const noexcept
{
    return static_cast<double> (fadeDone + offset + 1) / static_cast<double> (fadeLength);
}

void PreDelayLine::advanceFade (int numSamples) noexcept
{
    fadeDone = std::min (fadeLength, fadeDone + numSamples);

    if (! isCrossfading())
        startQueuedCrossfade();
}

float PreDelayLine::process (float input) noexcept
{
    float output;
    process (&input, &output, 1);
    return output;
}

void PreDelayLine::process (const float* input, float* output, int numSamples) noexcept
{
    if (! line.hasStorage())
    {
        // Unprepared: silence, with a crossfade under way running its course.
        for (int n = 0; n < numSamples; ++n)
        {
            output[n] = 0.0f;

            if (isCrossfading())
                advanceFade (1);
        }

        return;
    }

    auto& ring = line;

    for (int done = 0; done < numSamples;)
    {
        const bool fading = isCrossfading();
        int count = std::min (numSamples - done, chunk);

        // Both reads see the same writes: the old length's pass first writes the
        // stretch, the new one's writes the same samples over it again. So the
        // stretch stays short of overwriting what the longer read still needs.
        if (fading)
        {
            const auto longest = std::max (ring.clampDelay (fadingDelay), ring.clampDelay (currentDelay));
            count = std::min ({ count, fadeLength - fadeDone, std::max (1, ring.size - static_cast<int> (longest) - 4) });
        }

        const int position = ring.writeIndex;

        if (fading)
        {
            std::fill_n (delays.data(), count, ring.clampDelay (fadingDelay));
            kernels->preDelay (ring.buffer.data(), ring.size, ring.mask, position, delays.data(),
                               input + done, fadingRead.data(), count);
        }

        std::fill_n (delays.data(), count, ring.clampDelay (currentDelay));
        ring.writeIndex = kernels->preDelay (ring.buffer.data(), ring.size, ring.mask, position, delays.data(),
                                             input + done, output + done, count);

        if (fading)
        {
            for (int n = 0; n < count; ++n)
            {
                const auto weight = fadeWeight (n);
                output[done + n] = static_cast<float> (static_cast<double> (fadingRead[static_cast<size_t> (n)]) * (1.0 - weight)
                                                       + static_cast<double> (output[done + n]) * weight);
            }

            advanceFade (count);
        }

        done += count;
    }
}

} // namespace kvnb
