#pragma once

#include "DelayLine.h"
#include "SimdKernels.h"

#include <array>

namespace kvnb
{

/** One channel's pre-delay: a line long enough for 200 ms plus headroom.

    A new length is crossfaded in over 20 ms: the line is read at the old and at
    the new length and the two reads are mixed. A length that glided instead
    would sweep the read through the signal, a pitch bend that starts with a jump
    of speed, heard as a click when the step is large. A length that moves again
    during a crossfade follows when it ends, at that very sample.
*/
struct PreDelayLine
{
    DelayLine line;
    double sampleRate = 48000.0;
    double capacity = 0.0;        // samples
    double currentDelay = 1.0;    // samples in use (crossfading in); 1 is no delay
    double targetDelay = 1.0;     // the latest length asked for
    double fadingDelay = 1.0;     // crossfading out
    int fadeLength = 1;           // samples
    int fadeDone = 1;             // fadeLength: no crossfade

    /** Sizes the line for the sample rate, to run on the kernels given; allocates. */
    void prepare (double newSampleRate, const SimdKernels& kernelsToUse);

    /** Silence, settled on the target length. */
    void reset() noexcept;

    /** A new length in samples: crossfaded in, or at once. */
    void setTarget (double delaySamples, bool atOnce) noexcept;

    /** A new length in milliseconds (0 to 200), as far as the line holds it. */
    void setTargetMs (double ms, bool atOnce) noexcept;

    bool isCrossfading() const noexcept     { return fadeDone < fadeLength; }

    /** Stores one wet sample and returns the delayed one. The read follows the
        write, so a delay of one sample passes the input straight through. */
    float process (float input) noexcept;

    /** process over numSamples (input and output may be the same). */
    void process (const float* input, float* output, int numSamples) noexcept;

private:
    static constexpr int chunk = 256;

    double fadeWeight (int offset) const noexcept;
    void advanceFade (int numSamples) noexcept;
    void startQueuedCrossfade() noexcept;

    std::array<float, chunk> fadingRead {};
    const SimdKernels* kernels = &simd::scalarKernels();
};

} // namespace kvnb
