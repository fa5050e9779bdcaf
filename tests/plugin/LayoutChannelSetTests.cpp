#include "LayoutChannelSets.h"

#include <gtest/gtest.h>

TEST (LayoutChannelSets, EveryLayoutRoundTripsThroughItsNameAndChannelSet)
{
    for (auto layout : kvnb::kAllLayouts)
    {
        const auto name = kvnb::layoutName (layout);
        SCOPED_TRACE (name);
        const auto set = kvnb::channelSetOf (layout);

        EXPECT_EQ (kvnb::layoutFromName (name), layout);
        EXPECT_EQ (kvnb::layoutFromName (" " + name.toUpperCase() + " "), layout);
        EXPECT_EQ (set.size(), kvnb::channelCountOf (layout));
        EXPECT_EQ (kvnb::layoutOfChannelSet (set), layout);
        EXPECT_EQ (kvnb::channelNames (layout).size(), set.size());
        EXPECT_FALSE (set.isDiscreteLayout());
    }
}

TEST (LayoutChannelSets, OtherSetsGoByTheirChannelCountAndOtherNamesByNone)
{
    using Set = juce::AudioChannelSet;

    EXPECT_EQ (kvnb::layoutOfChannelSet (Set::discreteChannels (12)), kvnb::Layout::Surround7_1_4);
    EXPECT_EQ (kvnb::layoutOfChannelSet (Set::discreteChannels (6)), kvnb::Layout::Surround5_1);
    EXPECT_EQ (kvnb::layoutOfChannelSet (Set::discreteChannels (3)), kvnb::Layout::Stereo);
    EXPECT_EQ (kvnb::layoutOfChannelSet (Set::create7point0()), kvnb::Layout::Stereo);

    for (const char* name : { "", "7.1.3", "quad", "5.1.2", "stereo2" })
        EXPECT_FALSE (kvnb::layoutFromName (name).has_value()) << name;
}
