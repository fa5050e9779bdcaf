/*
 * Translates between the processor's channel order and the order a WAV speaker mask imposes on a
 * file. One table per layout lists the speaker bit of each processor channel; the mask is the
 * union of those bits, and the file order follows from walking them upwards. Masks read from a
 * file are matched against the same table, so reading and writing agree.
 */
#include "SpeakerLayouts.h"

#include <array>

namespace kvnb::render
{

namespace
{
    // WAV speaker bits, in the order the mask lays channels out in a file.
    enum WavSpeaker : juce::uint32
    {
        frontLeft = 0x1, frontRight = 0x2, frontCentre = 0x4, lowFrequency = 0x8,
        backLeft = 0x10, backRight = 0x20, sideLeft = 0x200, sideRight = 0x400,
        topFrontLeft = 0x1000, topFrontRight = 0x4000, topBackLeft = 0x8000, topBackRight = 0x20000
    };

    /** The WAV speaker of every processor channel. */
    std::vector<juce::uint32> wavSpeakers (Layout layout, bool sideSurrounds = false)
    {
        switch (layout)
        {
            case Layout::Mono:          return { frontCentre };
            case Layout::Stereo:        return { frontLeft, frontRight };
            case Layout::Surround5_1:   return { frontLeft, frontRight, frontCentre, lowFrequency,
                                                 sideSurrounds ? sideLeft : backLeft,
                                                 sideSurrounds ? sideRight : backRight };
            case Layout::Surround7_1:   return { frontLeft, frontRight, frontCentre, lowFrequency,
                                                 sideLeft, sideRight, backLeft, backRight };
            case Layout::Surround7_1_2: return { frontLeft, frontRight, frontCentre, lowFrequency,
                                                 sideLeft, sideRight, backLeft, backRight,
                                                 topFrontLeft, topFrontRight };
            case Layout::Surround7_1_4: return { frontLeft, frontRight, frontCentre, lowFrequency,
                                                 sideLeft, sideRight, topFrontLeft, topFrontRight,
                                                 topBackLeft, topBackRight, backLeft, backRight };
        }

        return {};
    }

    juce::uint32 maskOf (const std::vector<juce::uint32>& speakers)
    {
        juce::uint32 mask = 0;

        for (auto s : speakers)
            mask |= s;

        return mask;
    }

    /** File channels come in ascending bit order; find each one's processor channel. */
    FileChannelOrder orderOf (const std::vector<juce::uint32>& speakers)
    {
        FileChannelOrder order;
        order.speakerMask = maskOf (speakers);

        // For 7.1.4 the back pair has low bits but sits last in the processor, so the result is 0
        // 1 2 3 10 11 4 5 6 7 8 9. The test for zero ends the loop if the shift runs past bit 31.
        for (juce::uint32 bit = 1; bit != 0 && bit <= order.speakerMask; bit <<= 1)
            for (size_t c = 0; c < speakers.size(); ++c)
                if (speakers[c] == bit)
                    order.processorChannel.push_back (static_cast<int> (c));

        return order;
    }
}

std::optional<Layout> layoutForExactChannelCount (int numChannels)
{
    for (auto layout : kAllLayouts)
        if (channelCountOf (layout) == numChannels)
            return layout;

    return std::nullopt;
}

juce::String supportedChannelCounts()
{
    // Written by hand, so it has to change together with the layouts that
    // layoutForExactChannelCount searches.
    return "1, 2, 6, 8, 10 or 12";
}

juce::uint32 standardSpeakerMask (Layout layout)
{
    if (layout == Layout::Mono || layout == Layout::Stereo)
        return 0;

    return maskOf (wavSpeakers (layout));
}

FileChannelOrder processorOrder (Layout layout)
{
    FileChannelOrder order;

    for (int c = 0; c < channelCountOf (layout); ++c)
        order.processorChannel.push_back (c);

    return order;
}

FileChannelOrder standardWavOrder (Layout layout)
{
    // Mono and stereo end here: their files carry no mask although wavSpeakers has entries for
    // them.
    if (standardSpeakerMask (layout) == 0)
        return processorOrder (layout);

    return orderOf (wavSpeakers (layout));
}

std::optional<FileChannelOrder> orderFromSpeakerMask (Layout layout, juce::uint32 mask)
{
    // A single channel can only map to channel 0, so whatever mask the file has is accepted and
    // kept.
    if (layout == Layout::Mono)
    {
        auto order = processorOrder (layout);
        order.speakerMask = mask;
        return order;
    }

    for (auto sideSurrounds : { false, true })
    {
        const auto speakers = wavSpeakers (layout, sideSurrounds);

        // The whole mask must match; a missing or extra speaker rejects it. 5.1 matches 0x3F with
        // back surrounds on the first pass or 0x60F with side surrounds on the second.
        if (maskOf (speakers) == mask)
            return orderOf (speakers);
    }

    return std::nullopt;
}

} // namespace kvnb::render
