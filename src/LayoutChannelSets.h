#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "Layout.h"

#include <array>
#include <optional>

namespace kvnb
{

/** The six layouts, smallest first. */
constexpr std::array<Layout, 6> kAllLayouts { Layout::Mono, Layout::Stereo, Layout::Surround5_1,
                                              Layout::Surround7_1, Layout::Surround7_1_2, Layout::Surround7_1_4 };

/** "mono", "stereo", "5.1", "7.1", "7.1.2", "7.1.4". */
juce::String layoutName (Layout layout);

/** The layout a name from layoutName stands for, in any case and with spaces
    around it; nothing for any other text. */
std::optional<Layout> layoutFromName (const juce::String& name);

/** The framework's channel set of a layout, as the processor's buses take it. */
juce::AudioChannelSet channelSetOf (Layout layout);

/** The engine's layout for a bus: the six named sets, else by channel count. */
Layout layoutOfChannelSet (const juce::AudioChannelSet& set);

/** The channel counts a plug-in whose buses default to `defaultLayout` takes on each of
    its main buses. The engine runs any count from 1 to 12, but a VST3 host may announce
    only the pins a track connects (the lowest ones of the default layout) and then pass
    the default width in every block anyway, as Ardour 7 does; the framework's VST3
    wrapper answers such blocks with silence. So in VST3 a plug-in never takes less than
    its default width, and a bed plug-in exactly its bed's. */
juce::Range<int> acceptedMainBusWidths (Layout defaultLayout, bool isVst3);

/** Short speaker names in processor order ("L", "R", "C", "LFE", "Lss", ...). */
juce::StringArray channelNames (Layout layout);

} // namespace kvnb
