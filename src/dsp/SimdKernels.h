#pragma once

#include "Biquad.h"

namespace kvnb
{

/** The inner loops of the engine, one table per instruction set: the scalar
    table is the sample-by-sample reference, and in every vector table each lane
    is an independent line, channel or sample that keeps the reference's
    operations and rounding, so every table gives the same bits.

    The records below are plain views of the state a kernel works on; the owner
    keeps its own storage and passes pointers for one call.
*/
enum class SimdPath
{
    scalar,   // the sample-by-sample reference code
    sse2,
    avx2,
    avx512    // AVX-512 F, VL, DQ and BW: eight doubles a register
};

/** One zone network's state for a run of samples. */
struct ZoneNetworkView
{
    static constexpr int numLines = 8;

    float* lines[numLines];
    int size, mask, position;                // shared by the eight rings; position is advanced
    const double* currentDelay;
    double* lfoPhase;                        // advanced
    const double* lfoIncrement;
    const double* lfoDepth;
    double* dampState;                       // advanced
    const double* feedbackGain;
    const float* outputTaps;                 // four rows of eight
    const float* inputSign;
    const float* sine;                       // 1024 steps of one cycle
    double damping, outputGain;

    // While a retune glides: for each sample, the eight loop gains and the damping
    // (in place of feedbackGain and damping). Null when the network holds its tuning.
    const double* feedbackPath = nullptr;
    const double* dampingPath = nullptr;

    // While new line lengths crossfade in (with the glide's paths): the lengths
    // faded out, and for each sample the weight of the reads at currentDelay,
    // with room for three more past the run. Null when not crossfading.
    const double* fadingDelay = nullptr;
    const double* fadeWeight = nullptr;
};

/** Two biquad sections in series after a gain, on one signal in place: a channel's
    zone shaping (low-pass, then high-pass), or the clarity band (high-pass, then
    low-pass) whose share is then taken out of the signal. */
struct SectionLane
{
    float* signal;                           // in place
    double gain;
    BiquadCoefficients first, second;
    BiquadState* firstState;                 // advanced
    BiquadState* secondState;                // null in every lane of a call: the first section alone
};

/** A one-pole low-pass that takes a share of a signal, in place, then a gain: the
    far ear's head shadow on one channel's read. */
struct ShadowLane
{
    float* signal;                           // in place
    double* state;                           // advanced
    double coefficient, share, gain;
};

struct SimdKernels
{
    SimdPath path;

    /** Runs a zone network over numSamples. */
    void (*zoneNetwork) (ZoneNetworkView& network, const float* input, float* const* outputs,
                         int numOutputs, int numSamples) noexcept;

    /** Sums the taps (at most maxReflectionTaps, each delay already clamped into the
        ring) of a ring of floats widened to double, for numSamples read points
        first, first + 1, ... (masked), from slots already written; the caller keeps
        the run clear of the writes. */
    static constexpr int maxReflectionTaps = 16;

    void (*reflections) (const double* ring, int size, int mask, int first, const double* delays,
                         const float* gains, int numTaps, float* output, int numSamples) noexcept;

    /** Any number of section chains over numSamples, several at a time. Each signal
        becomes the chain's output, or with a residual cut c, x - c * output. */
    void (*sections) (SectionLane* lanes, int numLanes, int numSamples, bool residual, double cut) noexcept;

    /** Any number of head shadows over numSamples, several at a time: per sample
        s += (x - s) * coefficient, |s| < 1e-24 as 0, y = (x + (s - x) * share) * gain. */
    void (*shadows) (ShadowLane* lanes, int numLanes, int numSamples) noexcept;

    /** Reads numSamples at one delay (already clamped into the ring) behind positions
        first, first + 1, ... (masked), from slots already written; the caller keeps
        the run clear of the writes. */
    void (*readTap) (const float* ring, int size, int mask, int first, double delay,
                     float* output, int numSamples) noexcept;

    /** One channel's output: y = (x * dry + wet * delayed) * trim, |y| < 1e-24 as 0,
        as floats to out (when not null); returns the largest |y| written. */
    float (*mixOutput) (const float* x, const float* delayed, float* out, double dry, double wet,
                        double trim, int numSamples) noexcept;

    /** mixOutput while the mix moves: one wet share and one trim a sample, and
        dry = 1 - wet[n]. */
    float (*mixGlidingOutput) (const float* x, const float* delayed, float* out, const double* wet,
                               const double* trim, int numSamples) noexcept;

    /** Each signal's sum of squares over numSamples, in double, its samples added in
        order from zero, into sums. */
    void (*sumSquares) (const float* const* signals, int numSignals, int numSamples, double* sums) noexcept;

    /** Ducks each late signal in place, late[c][n] *= gains[n], and sums the clarity
        terms over the signals in order: earlySums[n] = sum of x * dry + 2 * early * wet,
        lateSums[n] = sum of 2 * ducked * wet, in double from zero. */
    void (*duckAndSum) (const float* const* x, const float* const* early, float* const* late, int numSignals,
                        const float* gains, double dry, double wet, double* earlySums, double* lateSums,
                        int numSamples) noexcept;

    /** duckAndSum while the mix moves: one wet share a sample, and dry = 1 - wet[n]. */
    void (*duckAndSumGliding) (const float* const* x, const float* const* early, float* const* late, int numSignals,
                               const float* gains, const double* wet, double* earlySums, double* lateSums,
                               int numSamples) noexcept;
};

namespace simd
{
    /** Every path, narrowest first. */
    constexpr SimdPath allPaths[] = { SimdPath::scalar, SimdPath::sse2, SimdPath::avx2, SimdPath::avx512 };

    /** The path the environment variable KVNB_SIMD asks for (scalar, sse2, avx2 or
        avx512) if the processor runs it, otherwise the widest the processor runs. */
    SimdPath selectedPath() noexcept;

    /** True when this build and this processor can run the path. */
    bool isSupported (SimdPath path) noexcept;

    /** The kernels of a path; null for a path this build or processor cannot run. */
    const SimdKernels* kernelsFor (SimdPath path) noexcept;

    /** The kernels of selectedPath(). */
    const SimdKernels& selectedKernels() noexcept;

    /** The sample-by-sample reference, which runs everywhere. */
    const SimdKernels& scalarKernels() noexcept;

    const char* nameOf (SimdPath path) noexcept;
}

} // namespace kvnb
