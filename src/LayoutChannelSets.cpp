/*
 * Translates the engine's layouts into names, framework channel sets, speaker labels and accepted
 * bus widths. The reverse lookups have no table of their own: they run the forward function over
 * kAllLayouts and return the first match, so a new layout needs an entry there as well as a case
 * in each switch. A value outside the enumeration is treated as stereo.
 */
#include "LayoutChannelSets.h"

namespace kvnb
{

juce::String layoutName (Layout layout)
{
    switch (layout)
    {
        case Layout::Mono:          return "mono";
        case Layout::Stereo:        return "stereo";
        case Layout::Surround5_1:   return "5.1";
        case Layout::Surround7_1:   return "7.1";
        case Layout::Surround7_1_2: return "7.1.2";
        case Layout::Surround7_1_4: return "7.1.4";
    }

    return "stereo";
}

std::optional<Layout> layoutFromName (const juce::String& name)
{
    // The whole trimmed text must match: " STEREO " finds Stereo, while "7.1.3" finds nothing.
    for (auto layout : kAllLayouts)
        if (name.trim().equalsIgnoreCase (layoutName (layout)))
            return layout;

    return std::nullopt;
}

juce::AudioChannelSet channelSetOf (Layout layout)
{
    switch (layout)
    {
        case Layout::Mono:          return juce::AudioChannelSet::mono();
        case Layout::Stereo:        return juce::AudioChannelSet::stereo();
        case Layout::Surround5_1:   return juce::AudioChannelSet::create5point1();
        case Layout::Surround7_1:   return juce::AudioChannelSet::create7point1();
        case Layout::Surround7_1_2: return juce::AudioChannelSet::create7point1point2();
        case Layout::Surround7_1_4: return juce::AudioChannelSet::create7point1point4();
    }

    return juce::AudioChannelSet::stereo();
}

Layout layoutOfChannelSet (const juce::AudioChannelSet& set)
{
    // Sets compare by their speakers, not their size, so another eight-channel arrangement matches
    // none and becomes Surround7_1 by count, while a three-channel one ends as Stereo.
    for (auto layout : kAllLayouts)
        if (set == channelSetOf (layout))
            return layout;

    return layoutForChannelCount (set.size());
}

juce::Range<int> acceptedMainBusWidths (Layout defaultLayout, bool isVst3)
{
    // The end of a juce::Range is exclusive, hence the + 1: this covers 1 to 12.
    if (! isVst3)
        return { 1, kMaxChannels + 1 };

    const auto width = channelCountOf (defaultLayout);
    // A 5.1 default gives { 6, 7 }, so only 6 channels; a stereo default gives { 2, 13 }, so 2 to
    // 12.
    return { width, width > 2 ? width + 1 : kMaxChannels + 1 };
}

juce::StringArray channelNames (Layout layout)
{
    switch (layout)
    {
        case Layout::Mono:          return { "C" };
        case Layout::Stereo:        return { "L", "R" };
        case Layout::Surround5_1:   return { "L", "R", "C", "LFE", "Ls", "Rs" };
        case Layout::Surround7_1:   return { "L", "R", "C", "LFE", "Lss", "Rss", "Lrs", "Rrs" };
        case Layout::Surround7_1_2: return { "L", "R", "C", "LFE", "Lss", "Rss", "Lrs", "Rrs", "Ltm", "Rtm" };
        // The order has to agree with describeChannel: index 10 is "Lrs" here and the left rear
        // there, because the heights come before the rears in 7.1.4 but after them in 7.1.2.
        case Layout::Surround7_1_4: return { "L", "R", "C", "LFE", "Lss", "Rss", "Ltf", "Rtf", "Ltr", "Rtr", "Lrs", "Rrs" };
    }

    return { "L", "R" };
}

} // namespace kvnb
