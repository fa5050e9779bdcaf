#pragma once

#include "../Layout.h"

#include <array>

namespace kvnb
{

/** Which loudspeaker belongs to which zone, where it stands, and how much of each
    channel's dry signal feeds each zone's network: the one channel table of a
    layout, shared by the engine, the reflections and the meters. */
struct ZoneRouting
{
    static constexpr int maxZoneOutputs = 4;

    int numChannels = 0;
    std::array<int, kMaxChannels> channelZone {};       // kNoZone beyond the layout
    std::array<bool, kMaxChannels> channelActive {};    // false beyond the layout
    std::array<float, kMaxChannels> azimuthDeg {};      // negative to the left

    /** The first (up to four) channels of each zone in channel order: network
        output j of zone z goes to channel zoneChannels[z][j]. */
    std::array<std::array<int, maxZoneOutputs>, kNumZones> zoneChannels {};
    std::array<int, kNumZones> zoneListCount {};         // 0..4
    std::array<int, kNumZones> zoneMemberCount {};       // every active channel of the zone

    /** Weight of channel c's dry signal in zone z's network input; each zone's row
        sums to one, so a network hears the average of its own channels. */
    std::array<std::array<float, kMaxChannels>, kNumZones> zoneSend {};
};

/** The routing of a layout. */
ZoneRouting makeZoneRouting (Layout layout) noexcept;

} // namespace kvnb
