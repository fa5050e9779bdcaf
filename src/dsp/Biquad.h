#pragma once

#include "MathConstants.h"

#include <cmath>

namespace kvnb
{

/** Second-order section coefficients, normalised so that a0 = 1. The default is
    the identity (a filter that passes its input unchanged). */
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

/** The two state values of a transposed direct form II section. */
struct BiquadState
{
    double s1 = 0.0, s2 = 0.0;

    void reset() noexcept   { s1 = s2 = 0.0; }

    double process (const BiquadCoefficients& c, double x) noexcept
    {
        const auto y = c.b0 * x + s1;
        s1 = c.b1 * x - c.a1 * y + s2;
        s2 = c.b2 * x - c.a2 * y;

        // A decaying state would otherwise sink into the denormal range.
        if (std::abs (s1) < 1.0e-24) s1 = 0.0;
        if (std::abs (s2) < 1.0e-24) s2 = 0.0;

        return y;
    }
};

namespace biquad
{
    /** Corners above 0.45 of the sample rate would fold towards Nyquist. */
    inline double angularCorner (double sampleRate, double frequency) noexcept
    {
        const auto corner = std::fmin (0.45 * sampleRate, frequency);
        return 2.0 * kPi * corner / sampleRate;
    }

    /** Second-order Butterworth low-pass (Q = 0.7071). */
    inline BiquadCoefficients lowPass (double sampleRate, double frequency) noexcept
    {
        const auto w = angularCorner (sampleRate, frequency);
        const auto cosW = std::cos (w);
        const auto alpha = std::sin (w) / std::sqrt (2.0);
        const auto norm = 1.0 + alpha;

        BiquadCoefficients c;
        c.b0 = (1.0 - cosW) / 2.0 / norm;
        c.b1 = (1.0 - cosW) / norm;
        c.b2 = c.b0;
        c.a1 = -2.0 * cosW / norm;
        c.a2 = (1.0 - alpha) / norm;
        return c;
    }

    /** Second-order Butterworth high-pass (Q = 0.7071). */
    inline BiquadCoefficients highPass (double sampleRate, double frequency) noexcept
    {
        const auto w = angularCorner (sampleRate, frequency);
        const auto cosW = std::cos (w);
        const auto alpha = std::sin (w) / std::sqrt (2.0);
        const auto norm = 1.0 + alpha;

        BiquadCoefficients c;
        c.b0 = (1.0 + cosW) / 2.0 / norm;
        c.b1 = -(1.0 + cosW) / norm;
        c.b2 = c.b0;
        c.a1 = -2.0 * cosW / norm;
        c.a2 = (1.0 - alpha) / norm;
        return c;
    }

    /** Peaking bell; gainDb is the boost (or cut) at the centre frequency. */
    inline BiquadCoefficients peak (double sampleRate, double frequency, double q, double gainDb) noexcept
    {
        const auto a = std::pow (10.0, gainDb / 40.0);
        const auto w = angularCorner (sampleRate, frequency);
        const auto cosW = std::cos (w);
        const auto alpha = std::sin (w) / (2.0 * q);
        const auto a0 = 1.0 + alpha / a;

        BiquadCoefficients c;
        c.b0 = (1.0 + alpha * a) / a0;
        c.b1 = -2.0 * cosW / a0;
        c.b2 = (1.0 - alpha * a) / a0;
        c.a1 = -2.0 * cosW / a0;
        c.a2 = (1.0 - alpha / a) / a0;
        return c;
    }
} // namespace biquad

} // namespace kvnb
