#pragma once

#include "../Layout.h"
#include "LinearRamp.h"

#include <array>
#include <cstddef>
#include <vector>

namespace kvnb
{

/** The gains the controls set, each gliding to a new setting over 20 ms, so a
    host that sends one value per block is not heard as a zipper: the wet share
    of the mix, the output trim, the two crossfeed amounts, the LFE switch, the
    clarity guard switch, the bypass, and each zone's early and late level.

    Once per piece, a gain that moves gets a path of one value per sample. A gain
    that holds is one constant, read as the engine read it before gains glided.
*/
class GainGlides
{
public:
    enum Gain
    {
        wet, trim, erFeed, lateFeed, lfe, guard, bypass,
        erLevel,                              // + zone
        lateLevel = erLevel + kNumZones,      // + zone
        numGains = lateLevel + kNumZones
    };

    /** A move takes 20 ms at the sample rate; paths hold pieces of up to
        maxPieceLength samples. Allocates; every gain arrives at its setting. */
    void prepare (double sampleRate, int maxPieceLength);

    /** A new setting for one gain: a move from the value in force, or at once. */
    void set (int gain, double target, bool atOnce) noexcept   { ramps[index (gain)].set (target, atOnce); }

    /** Every gain at its setting, without a move. */
    void arriveAll() noexcept;

    /** Steps every moving gain over the next piece of numSamples. */
    void advance (int numSamples) noexcept;

    /** True when the gain moved during the piece last advanced. */
    bool moved (int gain) const noexcept            { return movedInPiece[index (gain)]; }

    /** The gain for each sample of the piece last advanced; its constant value
        repeated when it held. */
    const double* path (int gain) noexcept;

    /** The value in force after the piece last advanced. */
    double value (int gain) const noexcept          { return ramps[index (gain)].value; }
    double target (int gain) const noexcept         { return ramps[index (gain)].target; }
    bool isMoving (int gain) const noexcept         { return ramps[index (gain)].isMoving(); }
    int remaining (int gain) const noexcept         { return ramps[index (gain)].remaining(); }

    /** Samples a move takes. */
    int getMoveLength() const noexcept              { return ramps[0].length; }

private:
    static size_t index (int gain) noexcept         { return static_cast<size_t> (gain); }

    std::array<LinearRamp, numGains> ramps;
    std::array<bool, numGains> movedInPiece {};
    std::array<bool, numGains> pathFilled {};
    std::vector<double> paths;                      // one stretch of stride values per gain
    size_t stride = 0;
    int pieceLength = 0;
};

} // namespace kvnb
