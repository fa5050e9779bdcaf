/*
 * Checks what kvnb reports about speaker layouts: the zone, activity and direction of a channel,
 * the answer for pairs outside the tables, and the mapping between layouts and channel counts. Two
 * of the tests cast plain integers to Layout, so they depend on its values 0 to 5 running in order
 * of channel count, from 1 to 12.
 */
#include "Layout.h"

#include <gtest/gtest.h>

using kvnb::Layout;

TEST (Layout, ChannelTable)
{
    // Angles are in degrees, with negative azimuths to the left. In the rows below, zone 3 goes
    // with the raised speakers and zone 4 with the inactive channel.
    struct Case { Layout layout; int channel; int zone; bool active; float azimuth; float elevation; };

    // The same index can mean different speakers: channel 6 is at -150 degrees in zone 2 for
    // 7.1.2, but a raised speaker at -45 degrees in zone 3 for 7.1.4, where the zone 2 pair comes
    // last, at 10 and 11.
    const Case cases[] =
    {
        { Layout::Mono,          0,  0, true,     0.0f,  0.0f },
        { Layout::Stereo,        0,  0, true,   -30.0f,  0.0f },
        { Layout::Stereo,        1,  0, true,    30.0f,  0.0f },
        { Layout::Surround5_1,   2,  0, true,     0.0f,  0.0f },
        { Layout::Surround5_1,   3,  4, false,    0.0f,  0.0f },
        { Layout::Surround5_1,   4,  1, true,  -110.0f,  0.0f },
        { Layout::Surround5_1,   5,  1, true,   110.0f,  0.0f },
        { Layout::Surround7_1,   4,  1, true,  -100.0f,  0.0f },
        { Layout::Surround7_1,   7,  2, true,   150.0f,  0.0f },
        { Layout::Surround7_1_2, 6,  2, true,  -150.0f,  0.0f },
        { Layout::Surround7_1_2, 8,  3, true,   -90.0f, 45.0f },
        { Layout::Surround7_1_2, 9,  3, true,    90.0f, 45.0f },
        { Layout::Surround7_1_4, 3,  4, false,    0.0f,  0.0f },
        { Layout::Surround7_1_4, 5,  1, true,   100.0f,  0.0f },
        { Layout::Surround7_1_4, 6,  3, true,   -45.0f, 45.0f },
        { Layout::Surround7_1_4, 7,  3, true,    45.0f, 45.0f },
        { Layout::Surround7_1_4, 8,  3, true,  -135.0f, 45.0f },
        { Layout::Surround7_1_4, 9,  3, true,   135.0f, 45.0f },
        { Layout::Surround7_1_4, 10, 2, true,  -150.0f,  0.0f },
        { Layout::Surround7_1_4, 11, 2, true,   150.0f,  0.0f },
    };

    for (const auto& c : cases)
    {
        const auto info = kvnb::describeChannel (c.layout, c.channel);
        SCOPED_TRACE (testing::Message() << "layout " << static_cast<int> (c.layout) << " channel " << c.channel);
        EXPECT_EQ (info.zone, c.zone);
        EXPECT_EQ (info.active, c.active);
        EXPECT_FLOAT_EQ (info.azimuthDeg, c.azimuth);
        EXPECT_FLOAT_EQ (info.elevationDeg, c.elevation);
    }
}

TEST (Layout, MissingChannelsAndUnknownLayoutsAnswerAsFrontCentre)
{
    // The first five pairs name a real layout with a channel below zero or past its end, such as
    // 12 where the last is 11. The other three have no such layout, so even channel 0 gets the
    // fallback.
    const std::pair<int, int> cases[] = { { 1, 5 }, { 1, -1 }, { 0, 1 }, { 2, 6 }, { 5, 12 }, { 6, 0 }, { -1, 0 }, { 99, 3 } };

    for (auto [layout, channel] : cases)
    {
        const auto info = kvnb::describeChannel (static_cast<Layout> (layout), channel);
        SCOPED_TRACE (testing::Message() << "layout " << layout << " channel " << channel);
        EXPECT_EQ (info.zone, 0);
        EXPECT_TRUE (info.active);
        EXPECT_EQ (info.azimuthDeg, 0.0f);
        EXPECT_EQ (info.elevationDeg, 0.0f);
    }
}

TEST (Layout, ChannelCounts)
{
    // Indexed by the numeric value of the layout, so reordering the enum breaks this test.
    const int counts[] = { 1, 2, 6, 8, 10, 12 };

    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (kvnb::channelCountOf (static_cast<Layout> (i)), counts[i]);
        EXPECT_EQ (kvnb::layoutForChannelCount (counts[i]), static_cast<Layout> (i));
        EXPECT_TRUE (kvnb::isLayoutChannelCount (counts[i]));
    }

    // Stereo is also the answer for a count without a layout, so layoutForChannelCount alone
    // cannot tell 3 channels from 2; isLayoutChannelCount makes that difference.
    for (int n : { 0, 3, 4, 5, 7, 9, 11, 13 })
    {
        EXPECT_EQ (kvnb::layoutForChannelCount (n), Layout::Stereo);
        EXPECT_FALSE (kvnb::isLayoutChannelCount (n));
    }
}
