#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace kvnb
{

/** A power-of-two ring of samples with a linearly interpolated fractional read.

    Positions wrap with a mask, so the length is always a power of two (at least
    8 once allocated). A read of d samples looks d samples behind writeIndex, the
    slot the next sample goes to; whether a caller reads before or after its
    write decides what a delay of one sample means.

    The samples are floats; a ring of doubles holds the same floats widened, for
    reads that would otherwise widen every slot they interpolate between.
*/
template <typename Sample>
struct BasicDelayLine
{
    std::vector<Sample> buffer;
    int size = 8;
    int mask = 7;
    int writeIndex = 0;

    /** The smallest power of two that is at least 8 and at least minimumLength. */
    static int sizeFor (int minimumLength) noexcept
    {
        int n = 8;

        while (n < minimumLength)
            n <<= 1;

        return n;
    }

    /** Allocates a zeroed ring of sizeFor (minimumLength) samples. */
    void allocate (int minimumLength)
    {
        size = sizeFor (minimumLength);
        mask = size - 1;
        buffer.assign (static_cast<size_t> (size), Sample {});
        writeIndex = 0;
    }

    /** Silence, without reallocating. */
    void clear() noexcept
    {
        std::fill (buffer.begin(), buffer.end(), Sample {});
        writeIndex = 0;
    }

    bool hasStorage() const noexcept    { return ! buffer.empty(); }

    /** Keeps a read inside the ring: never the slot about to be overwritten, never
        closer than one sample to it from behind. */
    double clampDelay (double delaySamples) const noexcept
    {
        return delaySamples < 1.0 ? 1.0 : std::min (delaySamples, static_cast<double> (size - 2));
    }

    /** Stores one sample and advances the write position. Needs storage. */
    void push (float sample) noexcept
    {
        buffer[static_cast<size_t> (writeIndex)] = sample;
        writeIndex = (writeIndex + 1) & mask;
    }

    /** Stores count samples from the write position on, each one below 1e-20 in
        magnitude as 0 (so a decaying signal never sinks into the denormal range),
        and advances the write position past them. Returns the position the run's
        first sample is read from, where a delay of one sample reads it back. Needs
        storage. */
    int writeRun (const float* input, int count) noexcept
    {
        const int first = (writeIndex + 1) & mask;

        for (int done = 0; done < count;)
        {
            const int stretch = std::min (count - done, size - writeIndex);   // up to the ring's end
            Sample* slot = buffer.data() + writeIndex;
            const float* from = input + done;

            for (int i = 0; i < stretch; ++i)
            {
                const auto x = static_cast<Sample> (from[i]);
                slot[i] = belowFloor (x) ? Sample {} : x;
            }

            writeIndex = (writeIndex + stretch) & mask;
            done += stretch;
        }

        return first;
    }

    /** Interpolated read at a delay already passed through clampDelay. Needs storage. */
    float readClamped (double delaySamples) const noexcept
    {
        return readInterpolated (buffer.data(), size, mask, writeIndex, delaySamples);
    }

    /** Interpolated read at any delay; silence from a line without storage. */
    float read (double delaySamples) const noexcept
    {
        return hasStorage() ? readClamped (clampDelay (delaySamples)) : 0.0f;
    }

    /** |x| < 1e-20 in the ring's own type, which keeps the loop above one the
        compiler widens: the float nearest 1e-20 lies below it, so for a float
        that is |x| <= 1e-20f. */
    static bool belowFloor (float x) noexcept
    {
        static_assert (static_cast<double> (1.0e-20f) < 1.0e-20);
        return std::abs (x) <= 1.0e-20f;
    }

    static bool belowFloor (double x) noexcept    { return std::abs (x) < 1.0e-20; }

    /** The read itself, on raw ring fields so inner loops can keep them in registers.
        The delay must lie in [1, ringSize - 2]; one wrap then always suffices. */
    static float readInterpolated (const Sample* ring, int ringSize, int ringMask,
                                   int position, double delaySamples) noexcept
    {
        double r = static_cast<double> (position) - delaySamples;
        r += r < 0.0 ? static_cast<double> (ringSize) : 0.0;

        const int j = static_cast<int> (r);
        const double a = ring[j & ringMask];
        const double b = ring[(j + 1) & ringMask];
        return static_cast<float> (a + (b - a) * (r - static_cast<double> (j)));
    }
};

using DelayLine = BasicDelayLine<float>;
using WideDelayLine = BasicDelayLine<double>;

} // namespace kvnb
