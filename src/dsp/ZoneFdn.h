#pragma once

#include "LinearRamp.h"
#include "SimdKernels.h"

#include <array>
#include <vector>

namespace kvnb
{

/** The late reverberator of one zone: eight modulated delay lines in a loop
    through an orthogonal (Hadamard) matrix, a one-pole damping low-pass and a
    loop gain in every line, and a fixed set of output taps that turns the eight
    lines into up to four decorrelated loudspeaker feeds.

    A retune while the network rings moves it without a click: the loop gains and
    the damping glide there over 20 ms, and new line lengths are crossfaded in
    over 20 ms (each line read at its old and its new length), because a line
    read at a length that jumps would jump in the middle of the tail.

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

    /** Allocates and designs the network, to run on the kernels given. Leaves it
        silent until the first retune. */
    void prepare (double newSampleRate, int zoneIndex, const SimdKernels& kernelsToUse);

    /** Clears the lines and the damping states; the tuning is kept. */
    void reset() noexcept;

    /** Sets line delays, loop gains and damping. Does nothing (and returns false)
        when no value moved beyond its tolerance since the last retune. With glide
        the network moves there (new lengths after a crossfade under way ends);
        without it, and on the first retune after prepare, it takes them at once. */
    bool retune (float roomSize, float highCutHz, double decaySeconds, bool glide = false) noexcept;

    /** Runs one sample: writes numOutputs (1..4) values to outputs. */
    void process (float input, float* outputs, int numOutputs) noexcept;

    /** Runs numSamples of input: output j receives numSamples values in outputs[j]. */
    void process (const float* input, float* const* outputs, int numOutputs, int numSamples) noexcept;

    /** Late-reverb length factor of a zone; zones outside 0..3 take the nearest. */
    static double zoneStretch (int zoneIndex) noexcept;

    //==============================================================================
    double getSampleRate() const noexcept                   { return sampleRate; }
    int getZone() const noexcept                            { return zone; }
    int getLineSize() const noexcept                        { return lineSize; }
    int getWritePosition() const noexcept                   { return position; }
    const std::vector<float>& getLine (int line) const noexcept  { return lines[static_cast<size_t> (line)]; }
    double getDelay (int line) const noexcept               { return currentDelay[static_cast<size_t> (line)]; }
    double getTargetDelay (int line) const noexcept         { return targetDelay[static_cast<size_t> (line)]; }
    bool isMoving() const noexcept                          { return isCrossfading() || isGliding(); }
    bool isCrossfading() const noexcept                     { return lengthFade.isMoving(); }
    double getFeedbackGain (int line) const noexcept        { return feedbackGain[static_cast<size_t> (line)]; }
    double getDamping() const noexcept                      { return damping; }
    double getDampState (int line) const noexcept           { return dampState[static_cast<size_t> (line)]; }
    float getInputSign (int line) const noexcept            { return inputSign[static_cast<size_t> (line)]; }
    float getOutputTap (int output, int line) const noexcept
    {
        return outputTaps[static_cast<size_t> (output)][static_cast<size_t> (line)];
    }

private:
    template <typename T>
    using PerLine = std::array<T, numLines>;

    /** Samples the kernels take per call while the loop gains glide. */
    static constexpr int glideChunk = 256;

    bool isGliding() const noexcept                         { return tuningGlide.isMoving(); }
    void startQueuedCrossfade() noexcept;
    void runGliding (const float* input, float* const* outputs, int numOutputs, int numSamples) noexcept;
    void runKernels (const float* input, float* const* outputs, int numOutputs, int numSamples,
                     bool gliding, bool fading) noexcept;

    // Eight rings of one power-of-two length that always move together, so they
    // share one write position.
    PerLine<std::vector<float>> lines;
    int lineSize = 8;
    int position = 0;
    PerLine<double> targetDelay {};       // the latest tuning's lengths
    PerLine<double> currentDelay {};      // the lengths the lines run at
    PerLine<double> fadingDelay {};       // the lengths a crossfade leaves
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
    const SimdKernels* kernels = &simd::scalarKernels();
    float cachedRoomSize = -1.0f;
    float cachedHighCut = -1.0f;
    float cachedDecay = -1.0f;
    int zone = 0;

    /** The eight loop gains and the damping (the last lane), moving to a new tuning
        in one straight line; a lane that does not change holds its value exactly. */
    struct TuningGlide
    {
        static constexpr size_t lanes = numLines + 1;
        std::array<double, lanes> from {}, to {};
        int length = 1, done = 1;
        double step = 1.0;

        bool isMoving() const noexcept   { return done < length; }
        double at (size_t lane, int taken) const noexcept
        {
            return taken >= length ? to[lane] : LinearRamp::between (from[lane], to[lane], taken, step);
        }
    };

    // Moves of the tuning: the loop gains and the damping glide, the line lengths
    // crossfade (0 at fadingDelay, 1 at currentDelay).
    TuningGlide tuningGlide;
    LinearRamp lengthFade;
    std::array<double, glideChunk * numLines> feedbackPath {};   // sample by sample, eight lines each
    std::array<double, glideChunk> dampingPath {};
    std::array<double, glideChunk + 4> fadeWeights {};         // the kernels read four at a time
};

} // namespace kvnb
