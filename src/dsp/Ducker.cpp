#include "Ducker.h"

#include <algorithm>
#include <cmath>

namespace kvnb
{

namespace
{
    /** One-pole coefficient of a time constant; an instant follower without a rate. */
    double onePole (double sampleRate, double seconds) noexcept
    {
        return sampleRate > 0.0 ? 1.0 - std::exp (-1.0 / (sampleRate * seconds)) : 1.0;
    }
}

void Ducker::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    attack = onePole (sampleRate, 0.005);
    release = onePole (sampleRate, 0.2);
    smoothing = onePole (sampleRate, 0.01);
}

void Ducker::reset() noexcept
{
    envelope = 0.0;
    gain = 1.0;
}

void Ducker::setReleaseMs (float releaseMs) noexcept
{
    const auto seconds = std::clamp (static_cast<double> (releaseMs) * 0.001, 0.005, 2.0);
    release = onePole (sampleRate, seconds);
}

void Ducker::setSettings (bool on, float threshold, float depth) noexcept
{
    enabled = on;
    thresholdDb = threshold;
    depthDb = std::max (0.0, static_cast<double> (depth));   // a ducker never boosts

    // Below the threshold the law gives unity, so the logarithm is only needed above it.
    onsetLevel = std::max (1.0e-7, std::pow (10.0, thresholdDb / 20.0));

    // 12 dB over the threshold the law saturates; a margin far beyond the rounding
    // of the logarithm keeps the shortcut to the cases where over / 12 >= 1 for sure.
    fullLevel = std::pow (10.0, (thresholdDb + 12.0) / 20.0) * (1.0 + 1.0e-6);
    fullTarget = std::pow (10.0, -1.0 * depthDb / 20.0);
}

inline double Ducker::targetFor (double level) const noexcept
{
    if (! enabled || level <= onsetLevel)
        return 1.0;

    if (level >= fullLevel)
        return fullTarget;

    const auto over = 20.0 * std::log10 (level) - thresholdDb;
    return over > 0.0 ? std::pow (10.0, -std::min (over / 12.0, 1.0) * depthDb / 20.0) : 1.0;
}

double Ducker::process (double rms) noexcept
{
    envelope += (rms - envelope) * (rms > envelope ? attack : release);
    gain += (targetFor (envelope) - gain) * smoothing;
    return gain;
}

void Ducker::process (const double* power, double scale, float* gains, int numSamples) noexcept
{
    // The two followers stay in registers; the attack or release is picked by an
    // index rather than a branch, which noise would mispredict half the time.
    const double coefficients[2] = { release, attack };
    auto e = envelope, g = gain;

    for (int n = 0; n < numSamples; ++n)
    {
        const auto rms = std::sqrt (power[n] * scale);
        e += (rms - e) * coefficients[rms > e ? 1 : 0];
        g += (targetFor (e) - g) * smoothing;
        gains[n] = static_cast<float> (g);
    }

    envelope = e;
    gain = g;
}

} // namespace kvnb
