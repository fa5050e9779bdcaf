#pragma once

#include "DelayLine.h"
#include "SimdKernels.h"

#include <array>

namespace kvnb
{

/** The late reverberator of one zone: eight modulated delay lines in a loop
    through an orthogonal (Hadamard) matrix, a one-pole damping low-pass and a
    loop gain in every line, and a fixed set of output taps that turns the eight
    lines into up to four decorrelated loudspeaker feeds.

    Everything that tells one zone from another (line lengths, input polarities,
    modulation, output taps) follows from the zone index alone, so every instance
    builds the same network for the same zone and sample rate.
*/
class ZoneFdn
{
public:
    static constexpr int numLines = 8;
    static constexpr int maxOutputs = 4;

    ZoneFdn() = default;

    /** Allocates and designs the network. Leaves it silent until the first retune. */
    void prepare (double newSampleRate, int zoneIndex);

    /** Clears the lines and the damping states; the tuning is kept. */
    void reset() noexcept;

    /** Sets line delays, loop gains and damping. Does nothing (and returns false)
        when no value moved beyond its tolerance since the last retune. */
    bool retune (float roomSize, float highCutHz, double decaySeconds) noexcept;

    /** Runs one sample: writes numOutputs (1..4) values to outputs. */
    void process (float input, float* outputs, int numOutputs) noexcept;

    /** Runs numSamples of input: output j receives numSamples values in outputs[j]. */
    void process (const float* input, float* const* outputs, int numOutputs, int numSamples) noexcept;

    /** The kernels the piece call runs on (null: the sample-by-sample code).
        prepare takes the ones the processor and the environment select. */
    void setKernels (const SimdKernels* newKernels) noexcept   { kernels = newKernels; }

    /** Late-reverb length factor of a zone; zones outside 0..3 take the nearest. */
    static double zoneStretch (int zoneIndex) noexcept;

    //==============================================================================
    double getSampleRate() const noexcept                   { return sampleRate; }
    int getZone() const noexcept                            { return zone; }
    int getLineSize() const noexcept                        { return lines[0].size; }
    const DelayLine& getLine (int line) const noexcept      { return lines[static_cast<size_t> (line)]; }
    double getDelay (int line) const noexcept               { return currentDelay[static_cast<size_t> (line)]; }
    double getFeedbackGain (int line) const noexcept        { return feedbackGain[static_cast<size_t> (line)]; }
    double getDamping() const noexcept                      { return damping; }
    double getDampState (int line) const noexcept           { return dampState[static_cast<size_t> (line)]; }
    float getInputSign (int line) const noexcept            { return inputSign[static_cast<size_t> (line)]; }
    float getOutputTap (int output, int line) const noexcept
    {
        return outputTaps[static_cast<size_t> (output)][static_cast<size_t> (line)];
    }

private:
    void advancePhases() noexcept;

    template <typename T>
    using PerLine = std::array<T, numLines>;

    PerLine<DelayLine> lines;
    PerLine<double> targetDelay {};
    PerLine<double> currentDelay {};
    PerLine<double> feedbackGain {};
    PerLine<double> dampState {};
    PerLine<double> lfoPhase {};          // cycles, in [0, 1)
    PerLine<double> lfoIncrement {};      // cycles per sample
    PerLine<double> lfoDepth {};          // samples
    std::array<PerLine<float>, maxOutputs> outputTaps {};
    PerLine<float> inputSign {};
    double sampleRate = 48000.0;
    double damping = 0.5;
    double outputGain = 1.55;
    const float* sine = nullptr;          // the shared modulation table
    const SimdKernels* kernels = nullptr;
    float cachedRoomSize = -1.0f;
    float cachedHighCut = -1.0f;
    float cachedDecay = -1.0f;
    int zone = 0;
};

} // namespace kvnb
