#pragma once

#include "DelayLine.h"

#include <cmath>

namespace kvnb
{

/** One channel's pre-delay: a line long enough for 200 ms plus headroom, whose
    length glides to a new target with a 20 ms one-pole so a change never clicks. */
struct PreDelayLine
{
    DelayLine line;
    double sampleRate = 48000.0;
    double capacity = 0.0;        // samples
    double currentDelay = 1.0;    // samples; 1 is no delay
    double targetDelay = 1.0;
    double glide = 1.0;           // one-pole coefficient per sample

    void prepare (double newSampleRate)
    {
        sampleRate = newSampleRate;
        capacity = sampleRate * 0.22 + 4.0;
        line.allocate (static_cast<int> (std::ceil (capacity)) + 16);
        currentDelay = targetDelay = 1.0;
        glide = 1.0 - std::exp (-1.0 / (sampleRate * 0.02));
    }

    /** Silence, settled on the target length. */
    void reset() noexcept
    {
        line.clear();
        currentDelay = targetDelay;
    }

    /** Advances the glide over numSamples, writing each sample's read delay
        (clamped into the line) to path. Needs storage. */
    void glideOver (double* path, int numSamples) noexcept
    {
        auto delay = currentDelay;

        // Settled: each step adds (target - delay) * glide = 0 and leaves the delay as it is.
        if (delay == targetDelay)
        {
            const auto clamped = line.clampDelay (delay);

            for (int n = 0; n < numSamples; ++n)
                path[n] = clamped;

            return;
        }

        for (int n = 0; n < numSamples; ++n)
        {
            delay += (targetDelay - delay) * glide;
            path[n] = line.clampDelay (delay);
        }

        currentDelay = delay;
    }

    /** Stores one wet sample and returns the delayed one. The read follows the
        write, so a delay of one sample passes the input straight through. */
    float process (float input) noexcept
    {
        currentDelay += (targetDelay - currentDelay) * glide;

        if (! line.hasStorage())
            return 0.0f;

        line.push (std::abs (input) < 1.0e-20 ? 0.0f : input);
        return line.readClamped (line.clampDelay (currentDelay));
    }
};

} // namespace kvnb
