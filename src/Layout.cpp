/*
 * Maps a layout and channel index to a zone, an active flag and a direction, and converts between
 * layouts and channel counts. describeChannel narrows the case step by step: bad input, mono and
 * stereo, the four channels the surround layouts share, then the rest per layout. Each step relies
 * on the earlier ones having returned, so their order matters. Nothing here keeps state, and
 * unknown input gets a fallback instead of an error.
 */
#include "Layout.h"

namespace kvnb
{

namespace
{
    constexpr ChannelInfo front (float azimuth) noexcept     { return { 0, true, azimuth, 0.0f }; }
    constexpr ChannelInfo surround (float azimuth) noexcept  { return { 1, true, azimuth, 0.0f }; }
    constexpr ChannelInfo rear (float azimuth) noexcept      { return { 2, true, azimuth, 0.0f }; }
    constexpr ChannelInfo height (float azimuth) noexcept    { return { 3, true, azimuth, 45.0f }; }
    // kNoZone is one past the last zone index, so check for it before using the zone to index an
    // array of kNumZones.
    constexpr ChannelInfo lfe() noexcept                     { return { kNoZone, false, 0.0f, 0.0f }; }
}

ChannelInfo describeChannel (Layout layout, int channel) noexcept
{
    const auto fallback = front (0.0f);

    // The count alone does not catch a bad layout: channelCountOf answers 2 for one, so channel 0
    // of layout 9 would pass and come out as front left at -30 degrees.
    if (channel < 0 || channel >= channelCountOf (layout) || static_cast<int> (layout) < 0 || static_cast<int> (layout) > 5)
        return fallback;

    switch (layout)
    {
        case Layout::Mono:
            return fallback;

        case Layout::Stereo:
            return front (channel == 0 ? -30.0f : 30.0f);

        case Layout::Surround5_1:
        case Layout::Surround7_1:
        case Layout::Surround7_1_2:
        case Layout::Surround7_1_4:
            break;
    }

    // L, R, C, LFE lead every surround layout.
    switch (channel)
    {
        case 0: return front (-30.0f);
        case 1: return front (30.0f);
        case 2: return front (0.0f);
        case 3: return lfe();
        default: break;
    }

    // The range check leaves only channels 4 and 5 here.
    if (layout == Layout::Surround5_1)
        return surround (channel == 4 ? -110.0f : 110.0f);

    // With a separate rear pair at 150 degrees, the sides sit at 100 here, not at the 110 of 5.1.
    if (channel == 4 || channel == 5)
        return surround (channel == 4 ? -100.0f : 100.0f);

    if (layout == Layout::Surround7_1_4)
    {
        // 7.1.4 puts the four heights before the rear pair.
        switch (channel)
        {
            case 6:  return height (-45.0f);
            case 7:  return height (45.0f);
            case 8:  return height (-135.0f);
            case 9:  return height (135.0f);
            case 10: return rear (-150.0f);
            // Only channel 11 gets here: 0 to 5 have returned and 12 upwards was rejected.
            default: return rear (150.0f);
        }
    }

    // 7.1 ends with this pair, so only channels 8 and 9 of 7.1.2 go past it.
    if (channel == 6 || channel == 7)
        return rear (channel == 6 ? -150.0f : 150.0f);

    return height (channel == 8 ? -90.0f : 90.0f);   // 7.1.2 top-middle pair
}

int channelCountOf (Layout layout) noexcept
{
    switch (layout)
    {
        case Layout::Mono:          return 1;
        case Layout::Stereo:        return 2;
        case Layout::Surround5_1:   return 6;
        case Layout::Surround7_1:   return 8;
        case Layout::Surround7_1_2: return 10;
        case Layout::Surround7_1_4: return 12;
    }

    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new layout lacks its case.
    return 2;
}

bool isLayoutChannelCount (int numChannels) noexcept
{
    // Must list the same counts as channelCountOf. It tells a real stereo count from the fallback
    // below: 3 is false here, yet layoutForChannelCount answers Stereo for it.
    return numChannels == 1 || numChannels == 2 || numChannels == 6
        || numChannels == 8 || numChannels == 10 || numChannels == 12;
}

Layout layoutForChannelCount (int numChannels) noexcept
{
    switch (numChannels)
    {
        case 1:  return Layout::Mono;
        case 6:  return Layout::Surround5_1;
        case 8:  return Layout::Surround7_1;
        case 10: return Layout::Surround7_1_2;
        case 12: return Layout::Surround7_1_4;
        default: return Layout::Stereo;
    }
}

} // namespace kvnb
