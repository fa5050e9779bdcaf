#pragma once

#include "DelayLine.h"
#include "SimdKernels.h"
#include "ZoneRouting.h"
#include "../Layout.h"

#include <array>

namespace kvnb
{

/** Base reflection times in milliseconds, before zone, spread and room scaling. */
constexpr double kBaseTapMs[] = { 3.1, 4.7, 6.3, 8.1, 9.9, 12.1, 14.3, 17.1, 20.3, 24.7, 29.3, 34.9 };

/** The early reflections of every loudspeaker channel: a twelve-tap line per
    channel, fed by that channel's dry input.

    The tap times follow kBaseTapMs, stretched per zone, spread with tap number
    and scaled by room size; each channel draws its own time offset, gains and
    polarities from its index and zone, and its taps are normalised to unit energy.

    A room size that changes while the bank runs is crossfaded in over 20 ms, from
    the taps in use to the new ones: taps that jump would cut each reflection in two.
*/
class EarlyReflectionBank
{
public:
    static constexpr int numTaps = static_cast<int> (sizeof (kBaseTapMs) / sizeof (kBaseTapMs[0]));
    static_assert (numTaps <= SimdKernels::maxReflectionTaps);

    struct Tap
    {
        double delaySamples = 1.0;   // measured from the current input sample, plus one
        float gain = 0.0f;
    };

    struct Channel
    {
        WideDelayLine line;          // twelve taps interpolate in double between its slots
        std::array<Tap, numTaps> taps {};
        std::array<Tap, numTaps> fadingTaps {};   // what a crossfade leaves
        int zone = 0;
        bool active = false;
    };

    EarlyReflectionBank() = default;

    /** Sizes every channel's line for 120 ms at the sample rate and takes the zones
        and activity of the layout's channels; the bank runs on the kernels given.
        The taps are redesigned by the first updateRoomSize, since the stored room
        size becomes -1. */
    void prepare (double newSampleRate, const ZoneRouting& routing, const SimdKernels& kernelsToUse);

    /** The same for a layout's own routing. */
    void prepare (double newSampleRate, Layout layout, const SimdKernels& kernelsToUse)
    {
        prepare (newSampleRate, makeZoneRouting (layout), kernelsToUse);
    }

    /** Silences every line; the taps are kept. */
    void reset() noexcept;

    /** Redesigns the taps of one channel for the stored room size. */
    void designTaps (int channel) noexcept;

    /** Redesigns every channel in use when the room size moved by 1e-4 or more,
        at once. Returns true when it did. */
    bool updateRoomSize (float newRoomSize) noexcept;

    /** Asks for the taps of a room size: with glide crossfaded in over 20 ms (after
        a crossfade under way ends, see beginPiece), otherwise at once. Taps never
        designed yet are always taken at once. */
    void setRoomSize (float newRoomSize, bool glide) noexcept;

    /** Starts the crossfade a room size waits for, once the one under way ended.
        Called before the channels run a piece. */
    void beginPiece() noexcept;

    /** Moves the crossfade on, after every channel ran a piece of numSamples. */
    void endPiece (int numSamples) noexcept;

    bool isCrossfading() const noexcept         { return fadeDone < fadeLength; }
    int crossfadeRemaining() const noexcept     { return fadeLength - fadeDone; }

    /** True when another room size waits for the crossfade under way. */
    bool hasQueuedCrossfade() const noexcept;

    /** Runs one channel for numSamples: input is the channel's dry signal, output
        receives its reflections. Channels outside the layout, the LFE and a missing
        input give silence. */
    void process (int channel, const float* input, float* output, int numSamples) noexcept;

    /** Early-reflection time factor of a zone (1 outside 0..3). */
    static double zoneTimeFactor (int zone) noexcept;

    //==============================================================================
    const Channel& getChannel (int channel) const noexcept  { return channels[static_cast<size_t> (channel)]; }
    int getNumChannels() const noexcept                     { return numChannels; }
    double getSampleRate() const noexcept                   { return sampleRate; }
    float getRoomSize() const noexcept                      { return roomSize; }

private:
    static constexpr int fadeChunk = 256;

    /** A channel's taps as the kernels read them. */
    struct TapRead
    {
        double delays[numTaps];
        float gains[numTaps];
        double longest = 1.0;
    };

    static TapRead tapReadOf (const WideDelayLine& line, const std::array<Tap, numTaps>& taps) noexcept;
    void startCrossfade() noexcept;

    std::array<Channel, kMaxChannels> channels;
    double sampleRate = 48000.0;
    float roomSize = -1.0f;           // the taps' design
    float wantedRoomSize = -1.0f;     // where a queued crossfade goes
    int numChannels = 0;
    int fadeLength = 1, fadeDone = 1; // samples; done == length: no crossfade
    const SimdKernels* kernels = &simd::scalarKernels();
    std::array<float, fadeChunk> fadingOutput {};
};

} // namespace kvnb
