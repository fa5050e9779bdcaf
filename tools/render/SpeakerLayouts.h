#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "LayoutChannelSets.h"

#include <optional>
#include <vector>

namespace kvnb::render
{

// Layout names, channel sets and speaker names come from the plug-in's own LayoutChannelSets.h.

/** How the channels of a file map onto the processor's channel order. The
    processor runs the framework's channel sets (7.1.4: L R C LFE Lss Rss Ltf Rtf
    Ltr Rtr Lrs Rrs); a WAV file with a speaker mask stores its channels in mask
    order instead (7.1.4: L R C LFE Lrs Rrs Lss Rss Ltf Rtf Ltr Rtr). */
struct FileChannelOrder
{
    juce::uint32 speakerMask = 0;          // 0: no mask, channels in processor order
    std::vector<int> processorChannel;     // processor channel of each file channel

    bool hasMask() const noexcept   { return speakerMask != 0; }
};

/** The layout with exactly this many channels, if one has it. */
std::optional<Layout> layoutForExactChannelCount (int numChannels);

/** "1, 2, 6, 8, 10 or 12". */
juce::String supportedChannelCounts();

/** The standard WAV speaker mask of a layout; 0 for mono and stereo, which need none.
    7.1.2 carries its top-middle pair on the top-front bits, the nearest WAV speakers. */
juce::uint32 standardSpeakerMask (Layout layout);

/** Processor order, no mask: for files without a speaker mask, and AIFF files. */
FileChannelOrder processorOrder (Layout layout);

/** The standard mask with its channel order, for the files this tool creates. */
FileChannelOrder standardWavOrder (Layout layout);

/** The order a WAV speaker mask describes, if it is a mask of this layout
    (5.1 also with side surrounds). */
std::optional<FileChannelOrder> orderFromSpeakerMask (Layout layout, juce::uint32 mask);

} // namespace kvnb::render
