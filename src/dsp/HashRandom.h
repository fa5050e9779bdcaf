#pragma once

#include <cstdint>

namespace kvnb
{

/** The seeded generator behind every zone's and channel's decorrelation.

    A linear congruential step followed by an integer hash of the new state: the
    step alone has poor low bits, the hash spreads them. All arithmetic is unsigned
    32-bit with wrap-around, so a seed gives the same sequence on every machine.
*/
class HashRandom
{
public:
    explicit HashRandom (uint32_t seed) noexcept  : state (seed) {}

    /** The next value in [0, 1). */
    double next() noexcept
    {
        state = state * 1664525u + 1013904223u;

        uint32_t h = state;
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        h ^= h >> 12;
        h *= 0x297A2D39u;
        h ^= h >> 15;

        return static_cast<double> (h) * (1.0 / 4294967296.0);
    }

private:
    uint32_t state;
};

} // namespace kvnb
