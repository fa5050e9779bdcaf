/*
 * Delays a signal through a circular line and blends two reads while the length changes. A request
 * is stored as the target; it starts a crossfade at once if none is running, and otherwise waits
 * until advanceFade sees the current one finish. Processing cuts the block into stretches that
 * write, read, blend and then advance the fade, so the lengths in use change only between
 * stretches. The line must be prepared first, as output is silent until it has storage.
 */
#include "PreDelayLine.h"

#include <algorithm>
#include <cmath>

namespace kvnb
{

void PreDelayLine::prepare (double newSampleRate, const SimdKernels& kernelsToUse)
{
    kernels = &kernelsToUse;
    sampleRate = newSampleRate;
    // At 48000 Hz this is 10564 samples, while 200 ms needs 9601 including the one-sample offset.
    capacity = sampleRate * 0.22 + 4.0;
    line.allocate (static_cast<int> (std::ceil (capacity)) + 16);
    currentDelay = targetDelay = fadingDelay = 1.0;
    // Equal counters mean settled. The minimum of 1 keeps fadeWeight from dividing by zero.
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

void PreDelayLine::setTargetMs (double ms, bool atOnce) noexcept
{
    // A length of one sample is no delay: the read follows the write.
    setTarget (std::min (ms * 0.001 * sampleRate, capacity - 4.0) + 1.0, atOnce);
}

void PreDelayLine::startQueuedCrossfade() noexcept
{
    // A target that moved away and came back during a fade needs no new one.
    if (targetDelay == currentDelay)
        return;

    fadingDelay = currentDelay;
    currentDelay = targetDelay;
    fadeDone = 0;
}

double PreDelayLine::fadeWeight (int offset) const noexcept
{
    // With a length of 960 the weights run from 1/960 to exactly 1, so dropping the old read
    // afterwards causes no step.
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

    for (int done = 0; done < numSamples;)
    {
        const bool fading = isCrossfading();
        const auto delay = line.clampDelay (currentDelay);
        const auto fadingFrom = line.clampDelay (fadingDelay);

        // Each stretch is written first and read after, so it stays short of
        // overwriting what the longer read still needs; a crossfade's stretch ends
        // with it, as the next length may start there.
        const auto longest = fading ? std::max (delay, fadingFrom) : delay;
        // A line of 10240 with a delay of 10000 allows 236 samples, less than a chunk. The inner
        // minimum of 1 keeps the loop moving.
        int count = std::min ({ numSamples - done, chunk, std::max (1, line.size - static_cast<int> (longest) - 4) });

        if (fading)
            count = std::min (count, fadeLength - fadeDone);

        // Storing the input before output is written is what allows both to be the same buffer.
        const int first = line.writeRun (input + done, count);

        if (fading)
            kernels->readTap (line.buffer.data(), line.size, line.mask, first, fadingFrom, fadingRead.data(), count);

        kernels->readTap (line.buffer.data(), line.size, line.mask, first, delay, output + done, count);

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
