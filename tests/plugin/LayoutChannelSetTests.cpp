/*
 * Checks the functions that translate between a layout, its name, its JUCE channel set and the
 * channel widths the main bus accepts. One test takes the layouts in kAllLayouts through the
 * translations and back, one feeds in sets and names that belong to no layout, and one sweeps bus
 * widths against a table of limits.
 */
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
        // The name must also be found with a space on either side and in upper case.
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

    // A discrete set names no speakers, so its size has to decide: 12 channels give 7.1.4 and 6
    // give 5.1, while 3, like the seven of 7.0 below, falls back to Stereo.
    EXPECT_EQ (kvnb::layoutOfChannelSet (Set::discreteChannels (12)), kvnb::Layout::Surround7_1_4);
    EXPECT_EQ (kvnb::layoutOfChannelSet (Set::discreteChannels (6)), kvnb::Layout::Surround5_1);
    EXPECT_EQ (kvnb::layoutOfChannelSet (Set::discreteChannels (3)), kvnb::Layout::Stereo);
    EXPECT_EQ (kvnb::layoutOfChannelSet (Set::create7point0()), kvnb::Layout::Stereo);

    for (const char* name : { "", "7.1.3", "quad", "5.1.2", "stereo2" })
        EXPECT_FALSE (kvnb::layoutFromName (name).has_value()) << name;
}

TEST (LayoutChannelSets, InVst3APlugInNeverGetsNarrowerThanItsDefaultAndABedKeepsItsWidth)
{
    using kvnb::Layout;

    struct Case { Layout plugIn; bool isVst3; int narrowest, widest; };

    const Case cases[] =
    {
        { Layout::Stereo,        false, 1, 12 },
        { Layout::Surround7_1_4, false, 1, 12 },
        { Layout::Stereo,        true,  2, 12 },
        { Layout::Surround5_1,   true,  6, 6 },
        { Layout::Surround7_1_2, true,  10, 10 },
        { Layout::Surround7_1_4, true,  12, 12 },
    };

    for (const auto& c : cases)
    {
        const auto widths = kvnb::acceptedMainBusWidths (c.plugIn, c.isVst3);

        // The sweep starts and ends one step outside the widest range, 1 to 12, so both limits are
        // tested from either side.
        for (int width = 0; width <= 13; ++width)
            EXPECT_EQ (widths.contains (width), width >= c.narrowest && width <= c.widest)
                << kvnb::layoutName (c.plugIn) << (c.isVst3 ? " in VST3" : "") << ", " << width << " channels";
    }
}
