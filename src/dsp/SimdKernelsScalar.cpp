// The reference kernels: each loop runs sample by sample in the order the engine's
// arithmetic is defined in, and every vector table is checked against these bits.
#include "Biquad.h"
#include "DelayLine.h"
#include "SimdKernels.h"
#include "SineTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kvnb::scalar
{

#include "KernelSampleSteps-inl.h"

namespace
{
    constexpr int numLines = ZoneNetworkView::numLines;
    // This is 1 / sqrt(8). The matrix below times its own transpose is 8 on the diagonal and 0
    // elsewhere, so this factor makes the mix keep energy.
    constexpr double inverseSqrtEight = 0.35355339059327373;

    // Each pass clears the lowest set bit and toggles p, so the result is 1 for an odd number of
    // set bits: 6 goes to 4, then 0, and gives 0; 7 takes three passes and gives 1.
    constexpr int parity (int bits) noexcept
    {
        int p = 0;

        for (; bits != 0; bits &= bits - 1)
            p ^= 1;

        return p;
    }

    /** Sylvester-ordered Hadamard matrix: entry (r, k) is -1 to the number of bits r and k share. */
    struct Hadamard
    {
        double m[numLines][numLines] {};

        constexpr Hadamard() noexcept
        {
            // Entry (3, 5) shares only bit 0, so it is -1, while row 0 shares no bits and is all
            // +1. Since r & k equals k & r the matrix is symmetric, and the mix may index it
            // either way round.
            for (int r = 0; r < numLines; ++r)
                for (int k = 0; k < numLines; ++k)
                    m[r][k] = parity (r & k) != 0 ? -1.0 : 1.0;
        }
    };

    constexpr Hadamard hadamard;

    /** The fractional part of a non-negative phase; truncation equals floor here and
        avoids a library call per line and sample. */
    inline double wrapPhase (double phase) noexcept
    {
        return phase - static_cast<double> (static_cast<int64_t> (phase));
    }

    // A NaN fails the comparison and passes through unchanged; only tiny finite values become 0,
    // which lets a fading tail in the rings reach true silence instead of circulating as
    // subnormals.
    inline float flushWrite (float x) noexcept
    {
        return std::abs (x) < 1.0e-20 ? 0.0f : x;
    }

    //==============================================================================
    void zoneNetwork (ZoneNetworkView& v, const float* input, float* const* outputs,
                      int numOutputs, int numSamples) noexcept
    {
        // Both paths are needed for a glide, and a crossfade counts only within one: fade pointers
        // passed without the glide paths are ignored.
        const bool gliding = v.feedbackPath != nullptr && v.dampingPath != nullptr;
        const bool fading = gliding && v.fadingDelay != nullptr && v.fadeWeight != nullptr;
        const int size = v.size;
        const int mask = v.mask;
        const auto longest = static_cast<double> (size - 2);
        int position = v.position;

        for (int n = 0; n < numSamples; ++n)
        {
            // The work runs stage by stage across the eight lines: apart from the table
            // and ring lookups every stage is the same arithmetic on eight lanes.
            float modulation[numLines];
            float tapped[numLines];

            for (int k = 0; k < numLines; ++k)
            {
                // A phase of 0.7001 gives p = 716.9024, so the sine is read 0.9024 of the way from
                // step 716 to step 717. Scaling by a power of two is exact, so a phase below 1
                // stays below step 1024.
                const double p = wrapPhase (v.lfoPhase[k]) * static_cast<double> (SineTable::size);
                const int i = static_cast<int> (p);
                const double s0 = v.sine[i & SineTable::mask];
                // The mask wraps the neighbour of step 1023 to step 0, closing the cycle.
                const double s1 = v.sine[(i + 1) & SineTable::mask];
                modulation[k] = static_cast<float> (s0 + (p - static_cast<double> (i)) * (s1 - s0));

                // The modulation has already been rounded to float, and that rounding is part of
                // the reference result. The depth is in samples, so at depth 24 the read swings up
                // to 24 samples either side of currentDelay.
                const double m = static_cast<double> (modulation[k]) * v.lfoDepth[k] + v.currentDelay[k];
                const double delay = std::max (std::min (m, longest), 1.0);   // at least 1, at most size - 2
                tapped[k] = DelayLine::readInterpolated (v.lines[k], size, mask, position, delay);
            }

            if (fading)
            {
                // Weight 1 leaves the new read exactly, as the steady code reads it.
                const double weight = v.fadeWeight[n];

                for (int k = 0; k < numLines; ++k)
                {
                    // Both reads share one modulation value and differ only in base length. At
                    // weight 0.25 the tap is 0.75 of the old read plus 0.25 of the new one.
                    const double m = static_cast<double> (modulation[k]) * v.lfoDepth[k] + v.fadingDelay[k];
                    const auto old = DelayLine::readInterpolated (v.lines[k], size, mask, position,
                                                                  std::max (std::min (m, longest), 1.0));
                    tapped[k] = static_cast<float> (static_cast<double> (old) * (1.0 - weight)
                                                    + static_cast<double> (tapped[k]) * weight);
                }
            }

            // The phases move on only after both sets of reads have used them. One subtraction is
            // enough to return to the range 0 to 1 because an increment is far less than a whole
            // cycle.
            for (int k = 0; k < numLines; ++k)
            {
                const double phase = v.lfoPhase[k] + v.lfoIncrement[k];
                v.lfoPhase[k] = phase >= 1.0 ? phase - 1.0 : phase;
            }

            // The gain path holds one row of eight per sample, so sample 3 starts at entry 24; the
            // damping path holds a single value per sample.
            const double* feedback = gliding ? v.feedbackPath + numLines * n : v.feedbackGain;
            const double damping = gliding ? v.dampingPath[n] : v.damping;
            double y[numLines];

            for (int k = 0; k < numLines; ++k)
            {
                // One-pole low-pass: the state moves towards the tap by the share damping, so
                // values near 1 follow it closely and small ones darken the loop.
                double state = v.dampState[k] + (static_cast<double> (tapped[k]) - v.dampState[k]) * damping;
                state = std::abs (state) < 1.0e-24 ? 0.0 : state;
                v.dampState[k] = state;
                // The loop gain is applied after the state is stored, so a gliding gain never
                // enters the filter's memory. Both the outputs and the feedback mix use this y.
                y[k] = state * feedback[k];
            }

            // Output o uses row o of the taps, so output 2 reads entries 16 to 23, and the four
            // rows limit numOutputs to 4. Outputs are written before input[n] is read below, so
            // they must not share the input's buffer.
            for (int o = 0; o < numOutputs; ++o)
            {
                double sum = 0.0;

                for (int k = 0; k < numLines; ++k)
                    sum += static_cast<double> (v.outputTaps[o * numLines + k]) * y[k];

                outputs[o][n] = static_cast<float> (sum * v.outputGain);
            }

            // Orthogonal mixing keeps the loop lossless apart from the gains and damping.
            double mixed[numLines] {};

            // Each mixed[r] gathers the lines in the order k = 0 to 7. With every y at 1, mixed[0]
            // is 8 and the rest are 0; after scaling that is about 2.83, whose square is the same
            // total energy of 8.
            for (int k = 0; k < numLines; ++k)
                for (int r = 0; r < numLines; ++r)
                    mixed[r] += hadamard.m[k][r] * y[k];

            // The write comes after every line has been read and damped, so all eight lines mix
            // values from the same moment. The slot at position is therefore still old during the
            // reads, which is why a delay is held to at least 1.
            for (int r = 0; r < numLines; ++r)
                v.lines[r][position] = flushWrite (static_cast<float> (v.inputSign[r] * input[n] + mixed[r] * inverseSqrtEight));

            position = (position + 1) & mask;
        }

        // The next call continues from here; the phases and damping states were already advanced
        // in place through their pointers.
        v.position = position;
    }

    //==============================================================================
    void reflections (const double* ring, int size, int mask, int first, const double* delays,
                      const float* gains, int numTaps, float* output, int numSamples) noexcept
    {
        // Read points wrap with the mask: with mask 7 and first 6 they run 6, 7, 0, 1. Taps are
        // added in index order, since another order could round differently, and no taps at all
        // gives zeros.
        for (int n = 0; n < numSamples; ++n)
        {
            double sum = 0.0;

            for (int i = 0; i < numTaps; ++i)
                sum += gains[i] * WideDelayLine::readInterpolated (ring, size, mask, (first + n) & mask, delays[i]);

            output[n] = static_cast<float> (sum);
        }
    }

    //==============================================================================
    void sections (SectionLane* lanes, int numLanes, int numSamples, bool residual, double cut) noexcept
    {
        for (int l = 0; l < numLanes; ++l)
        {
            auto& lane = lanes[l];
            auto first = *lane.firstState;   // kept in registers over the run
            // Without a second section this blank state only fills the variable; it is neither
            // processed nor written back.
            auto second = lane.secondState != nullptr ? *lane.secondState : BiquadState {};

            for (int n = 0; n < numSamples; ++n)
            {
                // The input is kept before the gain, because a residual is taken from the signal
                // as it arrived: in = 0.5, y = 0.2 and cut = 0.5 leave 0.4. When residual is
                // false, cut has no effect.
                const auto in = static_cast<double> (lane.signal[n]);
                auto y = first.process (lane.first, in * lane.gain);

                if (lane.secondState != nullptr)
                    y = second.process (lane.second, y);

                lane.signal[n] = static_cast<float> (residual ? in - cut * y : y);
            }

            *lane.firstState = first;

            if (lane.secondState != nullptr)
                *lane.secondState = second;
        }
    }

    void shadows (ShadowLane* lanes, int numLanes, int numSamples) noexcept
    {
        for (int l = 0; l < numLanes; ++l)
        {
            auto& lane = lanes[l];
            double state = *lane.state;

            for (int n = 0; n < numSamples; ++n)
            {
                double x = lane.signal[n];
                // The state must take in the unshaded x before x is overwritten. With x = 1, state
                // 0, coefficient 0.25, share 0.5 and gain 2, the state becomes 0.25, x becomes
                // 0.625 and the output is 1.25.
                state += (x - state) * lane.coefficient;
                state = std::abs (state) < 1.0e-24 ? 0.0 : state;
                x += (state - x) * lane.share;
                lane.signal[n] = static_cast<float> (x * lane.gain);
            }

            *lane.state = state;
        }
    }

    //==============================================================================
    void readTap (const float* ring, int size, int mask, int first, double delay,
                  float* output, int numSamples) noexcept
    {
        for (int n = 0; n < numSamples; ++n)
            output[n] = DelayLine::readInterpolated (ring, size, mask, (first + n) & mask, delay);
    }

    //==============================================================================
    inline float mixSample (float x, float delayed, double dry, double wet, double trim, float* out, float peak) noexcept
    {
        const auto y = (static_cast<double> (x) * dry + wet * static_cast<double> (delayed)) * trim;
        // The threshold is tested on the double, before rounding to float, and the peak is then
        // taken from the rounded sample.
        const auto sample = std::abs (y) < 1.0e-24 ? 0.0f : static_cast<float> (y);

        if (out != nullptr)
            *out = sample;

        // The peak is tracked even when out is null, so a call can measure without writing. A NaN
        // sample leaves the peak as it was, because std::max keeps its first argument when the
        // comparison fails.
        return std::max (peak, std::abs (sample));
    }

    float mixOutput (const float* x, const float* delayed, float* out, double dry, double wet,
                     double trim, int numSamples) noexcept
    {
        float peak = 0.0f;

        // The offset is added only to a real buffer, so a null out stays null for each sample. An
        // empty run returns 0.
        for (int n = 0; n < numSamples; ++n)
            peak = mixSample (x[n], delayed[n], dry, wet, trim, out != nullptr ? out + n : nullptr, peak);

        return peak;
    }

    float mixGlidingOutput (const float* x, const float* delayed, float* out, const double* wet,
                            const double* trim, int numSamples) noexcept
    {
        float peak = 0.0f;

        for (int n = 0; n < numSamples; ++n)
            peak = mixSample (x[n], delayed[n], 1.0 - wet[n], wet[n], trim[n], out != nullptr ? out + n : nullptr, peak);

        return peak;
    }

    void sumSquares (const float* const* signals, int numSignals, int numSamples, double* sums) noexcept
    {
        for (int i = 0; i < numSignals; ++i)
        {
            double sum = 0.0;

            // The cast makes the product a double, which holds the square of a float exactly for
            // ordinary audio levels; only the additions round, so their order decides the bits.
            for (int n = 0; n < numSamples; ++n)
                sum += static_cast<double> (signals[i][n]) * signals[i][n];

            sums[i] = sum;
        }
    }

    //==============================================================================
    /** With the mix held (wetAt null), or one wet share a sample and dry = 1 - wet. */
    void duckAndSumWith (const float* const* x, const float* const* early, float* const* late, int numSignals,
                         const float* gains, double dry, double wet, const double* wetAt,
                         double* earlySums, double* lateSums, int numSamples) noexcept
    {
        for (int n = 0; n < numSamples; ++n)
        {
            // A path of wet shares overrides both dry and wet. Samples form the outer loop, and
            // duckAndSumAt handles all the signals of one sample.
            const auto w = wetAt != nullptr ? wetAt[n] : wet;
            duckAndSumAt (x, early, late, numSignals, gains[n], wetAt != nullptr ? 1.0 - w : dry, w, earlySums, lateSums, n);
        }
    }

    void duckAndSum (const float* const* x, const float* const* early, float* const* late, int numSignals,
                     const float* gains, double dry, double wet, double* earlySums, double* lateSums,
                     int numSamples) noexcept
    {
        duckAndSumWith (x, early, late, numSignals, gains, dry, wet, nullptr, earlySums, lateSums, numSamples);
    }

    void duckAndSumGliding (const float* const* x, const float* const* early, float* const* late, int numSignals,
                            const float* gains, const double* wet, double* earlySums, double* lateSums,
                            int numSamples) noexcept
    {
        // The two zeros stand in for the held dry and wet, which are not read when a wet path is
        // given.
        duckAndSumWith (x, early, late, numSignals, gains, 0.0, 0.0, wet, earlySums, lateSums, numSamples);
    }
}

// A const object at namespace scope has internal linkage by default; this declaration makes the
// table visible to the code that selects a path.
extern const SimdKernels kernels;
// The entries follow the member order of SimdKernels. The static maxReflectionTaps takes no place
// in the list.
const SimdKernels kernels { SimdPath::scalar, zoneNetwork, reflections, sections, shadows, readTap, mixOutput, mixGlidingOutput,
                            sumSquares, duckAndSum, duckAndSumGliding };

} // namespace kvnb::scalar
