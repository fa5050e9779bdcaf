#pragma once

#include "MathConstants.h"

#include <cmath>

namespace kvnb
{

/** One cycle of a sine in 1024 float steps, shared by every modulator. */
class SineTable
{
public:
    static constexpr int size = 1024;
    static constexpr int mask = size - 1;

    /** Built once, on first use, by whichever thread gets there first. */
    static const SineTable& instance()
    {
        static const SineTable table;
        return table;
    }

    const float* data() const noexcept                  { return values; }
    float operator[] (int index) const noexcept         { return values[index & mask]; }

private:
    SineTable() noexcept
    {
        for (int i = 0; i < size; ++i)
            values[i] = static_cast<float> (std::sin (kTwoPi * static_cast<double> (i) / static_cast<double> (size)));
    }

    float values[size];
};

} // namespace kvnb
