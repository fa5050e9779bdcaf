#include "Ducker.h"

#include <algorithm>
#include <cmath>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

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
    // The two followers stay in registers. Both the attack and the release step
    // are taken and one is kept by a mask rather than a branch, which noise would
    // mispredict half the time.
    auto e = envelope, g = gain;

    for (int n = 0; n < numSamples; ++n)
    {
        const auto rms = std::sqrt (power[n] * scale);
        const auto rising = e + (rms - e) * attack;
        const auto falling = e + (rms - e) * release;
       #if defined (__SSE2__)
        const auto up = _mm_cmpgt_sd (_mm_set_sd (rms), _mm_set_sd (e));
        e = _mm_cvtsd_f64 (_mm_or_pd (_mm_and_pd (up, _mm_set_sd (rising)), _mm_andnot_pd (up, _mm_set_sd (falling))));
       #else
        e = rms > e ? rising : falling;
       #endif
        g += (targetFor (e) - g) * smoothing;
        gains[n] = static_cast<float> (g);
    }

    envelope = e;
    gain = g;
}

} // namespace kvnb
