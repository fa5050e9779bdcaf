#pragma once

#include "../Layout.h"
#include "Biquad.h"
#include "GainGlides.h"
#include "SimdKernels.h"
#include "ZoneRouting.h"

#include <array>
#include <vector>

namespace kvnb
{

/** Each active channel's zone shaping, for its early reflections and its late
    tail apart: the zone's level, then its high cut (a low-pass) and its low cut
    (a high-pass).

    A new cut is crossfaded in over 20 ms: the filters in use keep running on a
    copy of the signal while the new ones start from their states, and the two
    outputs are mixed. Gliding the coefficients instead would move the sections'
    poles along a path no one checked for stability and level; a crossfade
    passes only through the two designs themselves. A cut that moves again
    during a crossfade follows when it ends.
*/
class ZoneShaping
{
public:
    /** The four biquad states of one channel. */
    struct FilterStates
    {
        BiquadState erLowPass, erHighPass, lateLowPass, lateHighPass;
    };

    /** Sizes the crossfade's buffers for pieces of up to maxPieceLength samples and
        takes the channels' zones; the sections run on the kernels given. Allocates. */
    void prepare (double sampleRate, int maxPieceLength, const ZoneRouting& routing, const SimdKernels& kernelsToUse);

    /** Clears every filter state; a waiting design is taken at once. */
    void reset() noexcept;

    /** A zone's high-cut low-pass and low-cut high-pass: crossfaded in from the
        filters in use, or at once. */
    void setDesign (int zone, const BiquadCoefficients& lowPass, const BiquadCoefficients& highPass,
                    bool atOnce) noexcept;

    /** Starts the crossfades whose designs waited for one under way to end. */
    void beginPiece() noexcept;

    /** Shapes a piece in place: early[c] and late[c] hold channel c's signals. The
        levels come from the glides, moving or not. */
    void process (float* const* early, float* const* late, int numChannels, GainGlides& glides,
                  int numSamples) noexcept;

    /** Moves the crossfades on by the piece just shaped. */
    void endPiece (int numSamples) noexcept;

    /** Samples until a waiting design can start, or a large number when none waits. */
    int samplesToQueuedCrossfade() const noexcept;

    bool isCrossfading (int zone) const noexcept    { return fadeDone[index (zone)] < fadeLength; }

    FilterStates& getStates (int channel) noexcept                      { return states[index (channel)]; }
    const FilterStates& getStates (int channel) const noexcept          { return states[index (channel)]; }
    const BiquadCoefficients& getLowPass (int zone) const noexcept      { return lowPass[index (zone)]; }
    const BiquadCoefficients& getHighPass (int zone) const noexcept     { return highPass[index (zone)]; }

private:
    static size_t index (int i) noexcept    { return static_cast<size_t> (i); }

    void startCrossfade (int zone) noexcept;

    template <typename T>
    using PerZone = std::array<T, kNumZones>;

    PerZone<BiquadCoefficients> lowPass {}, highPass {};               // in use (crossfading in)
    PerZone<BiquadCoefficients> fadingLowPass {}, fadingHighPass {};   // crossfading out
    PerZone<BiquadCoefficients> wantedLowPass {}, wantedHighPass {};   // the latest setting
    PerZone<int> fadeDone {};

    std::array<FilterStates, kMaxChannels> states {};
    std::array<FilterStates, kMaxChannels> fadingStates {};            // of the filters crossfading out

    ZoneRouting routing;
    const SimdKernels* kernels = &simd::scalarKernels();
    int fadeLength = 1;
    size_t stride = 0;
    std::vector<float> fadingSignals;       // a copy of each crossfading lane's input, then its output
};

} // namespace kvnb
