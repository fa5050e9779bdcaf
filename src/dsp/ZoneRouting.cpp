/*
 * Builds the channel table of a layout in one pass over its channels, then turns the raw send
 * weights into shares. Inactive channels keep their table entries but join no zone's list, count
 * or sends. The front row is evened out before the division, which needs the finished rows.
 */
#include "ZoneRouting.h"

#include <cmath>

namespace kvnb
{

namespace
{
    /** Raw send weights before each zone is normalised: a centre speaker carries
        more of the front image than either side. */
    float rawSendWeight (const ChannelInfo& info) noexcept
    {
        switch (info.zone)
        {
            // Must match the one-degree test behind frontHasCentre, or the centre's extra weight
            // would be flattened.
            case 0:  return std::abs (info.azimuthDeg) < 1.0f ? 0.6f : 0.34f;
            case 1:  return 0.55f;
            case 2:  return 0.6f;
            case 3:  return 0.42f;
            default: return 0.0f;
        }
    }
}

ZoneRouting makeZoneRouting (Layout layout) noexcept
{
    ZoneRouting routing;
    routing.channelZone.fill (kNoZone);

    const int numChannels = channelCountOf (layout);
    routing.numChannels = numChannels;
    bool frontHasCentre = false;

    for (int k = 0; k < numChannels; ++k)
    {
        const auto info = describeChannel (layout, k);
        routing.channelZone[static_cast<size_t> (k)] = info.zone;
        routing.channelActive[static_cast<size_t> (k)] = info.active;
        routing.azimuthDeg[static_cast<size_t> (k)] = info.azimuthDeg;

        if (! info.active || info.zone < 0 || info.zone >= kNumZones)
            continue;

        const auto z = static_cast<size_t> (info.zone);

        // A fifth member gets no network output, yet still counts and sends below.
        if (routing.zoneListCount[z] < ZoneRouting::maxZoneOutputs)
            routing.zoneChannels[z][static_cast<size_t> (routing.zoneListCount[z]++)] = k;

        ++routing.zoneMemberCount[z];
        routing.zoneSend[z][static_cast<size_t> (k)] = rawSendWeight (info);

        if (info.zone == 0 && std::abs (info.azimuthDeg) < 1.0f)
            frontHasCentre = true;
    }

    // Without a centre the front pair shares the zone evenly.
    if (! frontHasCentre)
        for (auto& w : routing.zoneSend[0])
            if (w > 0.0f)
                w = 0.5f;

    for (auto& row : routing.zoneSend)
    {
        float sum = 0.0f;

        for (auto w : row)
            sum += w;

        // Weights 0.6, 0.34 and 0.34 sum to 1.28 and become about 0.47, 0.27 and 0.27. A zone
        // without members stays all zero instead of dividing by zero.
        if (sum > 1.0e-6f)
            for (auto& w : row)
                w /= sum;
    }

    return routing;
}

} // namespace kvnb
