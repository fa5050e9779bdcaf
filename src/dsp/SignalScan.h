#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kvnb
{

/** True when every |x[n]| <= limit (false where a sample is not a number), with the
    largest |x[n]| in peak. Four samples at a time: the largest is the same in any order. */
inline bool peakWithin (const float* x, int length, float limit, float& peak) noexcept
{
    typedef float Floats4 __attribute__ ((vector_size (16)));
    typedef int Ints4 __attribute__ ((vector_size (16)));

    const Floats4 limit4 = { limit, limit, limit, limit };
    Floats4 peak4 {};
    Ints4 within = { -1, -1, -1, -1 };
    int n = 0;

    for (; n + 4 <= length; n += 4)
    {
        Floats4 v;
        std::memcpy (&v, x + n, sizeof v);
        const auto magnitude = (Floats4) ((Ints4) v & 0x7fffffff);
        within &= magnitude <= limit4;
        peak4 = magnitude > peak4 ? magnitude : peak4;
    }

    bool all = (within[0] & within[1] & within[2] & within[3]) != 0;
    peak = 0.0f;

    for (int lane = 0; lane < 4; ++lane)
        peak = std::max (peak, peak4[lane]);

    for (; n < length; ++n)
    {
        all = all && std::abs (x[n]) <= limit;
        peak = std::max (peak, std::abs (x[n]));
    }

    return all;
}

} // namespace kvnb
