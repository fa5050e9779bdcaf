#pragma once

namespace kvnb
{

/** The speaker layouts the engine runs, in the channel orders of the framework's
    mono, stereo, 5.1, 7.1, 7.1.2 and 7.1.4 channel sets. */
enum class Layout : int
{
    Mono = 0,
    Stereo = 1,
    Surround5_1 = 2,
    Surround7_1 = 3,
    Surround7_1_2 = 4,
    Surround7_1_4 = 5
};

constexpr int kMaxChannels = 12;
constexpr int kNumZones = 4;
constexpr int kNoZone = 4;   // the LFE belongs to no zone

/** What one loudspeaker of a layout is to the reverb. */
struct ChannelInfo
{
    int zone = 0;               // 0 Front, 1 Surround, 2 Rear, 3 Height, 4 none (LFE)
    bool active = true;         // false only for the LFE
    float azimuthDeg = 0.0f;    // negative to the left, 0 straight ahead
    float elevationDeg = 0.0f;  // 0 at ear level, 45 for height speakers
};

/** Zone, activity and direction of one channel. Channels the layout lacks, and
    layout values outside 0..5, answer as a front centre speaker. */
ChannelInfo describeChannel (Layout layout, int channel) noexcept;

/** 1, 2, 6, 8, 10 or 12; 2 for a value outside the enumeration. */
int channelCountOf (Layout layout) noexcept;

/** True when the count is one of the six layouts' channel counts. */
bool isLayoutChannelCount (int numChannels) noexcept;

/** The layout with that many channels; stereo when no layout has the count. */
Layout layoutForChannelCount (int numChannels) noexcept;

} // namespace kvnb
