/*
 * Steps the gains' ramps once per piece: advance writes a path only for gains in motion, and path
 * fills in a held gain's constant when first asked. prepare comes first, as it sizes the paths.
 */
#include "GainGlides.h"

#include <algorithm>
#include <cmath>

namespace kvnb
{

void GainGlides::prepare (double sampleRate, int maxPieceLength)
{
    const auto moveLength = static_cast<int> (std::lround (0.02 * sampleRate));

    for (auto& ramp : ramps)
        ramp.setLength (moveLength);

    stride = static_cast<size_t> (std::max (maxPieceLength, 1));
    paths.assign (stride * static_cast<size_t> (numGains), 0.0);
    movedInPiece.fill (false);
    pathFilled.fill (false);
    pieceLength = 0;
}

void GainGlides::arriveAll() noexcept
{
    for (auto& ramp : ramps)
        ramp.snapTo (ramp.target);

    movedInPiece.fill (false);
    pathFilled.fill (false);
}

void GainGlides::advance (int numSamples) noexcept
{
    // A longer piece would run into the next gain's stretch of paths.
    pieceLength = std::clamp (numSamples, 0, static_cast<int> (stride));

    for (size_t g = 0; g < ramps.size(); ++g)
    {
        // Asked before fill steps the ramp, so the piece in which a gain arrives still counts as
        // moved.
        movedInPiece[g] = pathFilled[g] = ramps[g].isMoving();

        if (movedInPiece[g])
            ramps[g].fill (paths.data() + g * stride, pieceLength);
    }
}

const double* GainGlides::path (int gain) noexcept
{
    const auto g = index (gain);
    auto* p = paths.data() + g * stride;

    if (! pathFilled[g])
    {
        std::fill_n (p, pieceLength, ramps[g].value);
        pathFilled[g] = true;
    }

    return p;
}

} // namespace kvnb
