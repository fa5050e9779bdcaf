/*
 * Decodes a WAV or AIFF file and hands it out in blocks whose channels already stand in the
 * processor's order. open() must succeed first: it finds a reader, refuses files that are cut
 * short or have an unsupported channel count, and settles the layout and the channel order. read()
 * then walks through the file from a stored position and uses that order to place the file's
 * channels. Past the end it goes on delivering silence and reporting success, so a caller has to
 * take the end from getLengthInSamples().
 */
#include "InputAudioFile.h"
#include "NumberScanner.h"

namespace kvnb::render
{

InputAudioFile::InputAudioFile()
{
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
}

InputAudioFile::~InputAudioFile() = default;

juce::Result InputAudioFile::open (const juce::File& file, std::optional<Layout> requestedLayout)
{
    const auto name = file.getFullPathName();

    if (file.isDirectory())
        return juce::Result::fail (name + " is a folder, not an audio file");

    if (! file.existsAsFile())
        return juce::Result::fail ("cannot find the input file " + name);

    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (! stream->openedOk())
        return juce::Result::fail ("cannot read " + name + " (" + stream->getStatus().getErrorMessage() + ")");

    for (auto* format : formats)
    {
        // A format that turned the stream down may have read part of it, so each attempt starts
        // again at the first byte.
        stream->setPosition (0);

        // Passing false keeps the stream alive when a format rejects it, so the next format can
        // try the same one.
        if (auto* r = format->createReaderFor (stream.get(), false))
        {
            // The reader owns the stream from here on; keeping it in the unique_ptr as well would
            // delete it twice.
            stream.release();
            reader.reset (r);
            break;
        }
    }

    if (reader == nullptr)
        return juce::Result::fail (name + " is not a WAV or AIFF audio file");

    // The truncation message below also divides by this rate.
    if (reader->sampleRate <= 0.0)
        return juce::Result::fail (name + " has no valid sample rate");

    // A file cut short still has its old header, and the reader would quietly
    // fill the missing part with silence.
    const auto frameBytes = static_cast<juce::int64> (reader->numChannels) * static_cast<juce::int64> ((reader->bitsPerSample + 7) / 8);

    // The file size includes the header, hence "at most" in the message. Six channels of 24 bits
    // make 18 bytes a frame, so a header promising 48000 frames needs at least 864000 bytes.
    if (frameBytes > 0 && file.getSize() < reader->lengthInSamples * frameBytes)
        return juce::Result::fail (name + " is truncated: its header promises "
                                   + juce::String (static_cast<double> (reader->lengthInSamples) / reader->sampleRate, 2)
                                   + " s, the file holds at most "
                                   + juce::String (static_cast<double> (file.getSize() / frameBytes) / reader->sampleRate, 2) + " s");

    const auto numChannels = static_cast<int> (reader->numChannels);
    const auto fileLayout = layoutForExactChannelCount (numChannels);

    if (! fileLayout.has_value())
        return juce::Result::fail (name + " has " + juce::String (numChannels) + " channel"
                                   + (numChannels == 1 ? "" : "s") + "; supported are "
                                   + supportedChannelCounts() + " (mono, stereo, 5.1, 7.1, 7.1.2, 7.1.4)");

    if (requestedLayout.has_value() && *requestedLayout != *fileLayout)
        return juce::Result::fail (name + " has " + juce::String (numChannels) + " channels, but --layout "
                                   + layoutName (*requestedLayout) + " needs "
                                   + juce::String (channelCountOf (*requestedLayout)));

    layout = *fileLayout;
    order = processorOrder (layout);

    // The reader stores the mask's 32 bits as a signed number.
    const auto maskText = reader->metadataValues.getValue ("ChannelMask", "0");
    const auto negative = maskText.startsWithChar ('-');
    const auto digits = negative ? maskText.substring (1) : maskText;
    // A mask with the top bit set arrives negative: "-2147483647" has the magnitude 0x7fffffff,
    // and subtracting that from zero in 32 unsigned bits gives 0x80000001. Text that does not scan
    // counts as zero, the same as having no mask.
    const auto magnitude = static_cast<juce::uint32> (scanWholeNumber ({ digits.toRawUTF8(), digits.getNumBytesAsUTF8() },
                                                                       0xffffffffLL).value_or (0));
    const auto mask = negative ? 0u - magnitude : magnitude;

    if (mask != 0)
    {
        // A mask that does not fit the layout is no error: the processor order set above stays in
        // force and a warning is kept for the caller.
        if (auto fromMask = orderFromSpeakerMask (layout, mask))
            order = *fromMask;
        else
            warnings.add (name + ": the speaker mask 0x" + juce::String::toHexString (static_cast<int> (mask))
                          + " is not a " + layoutName (layout) + " layout; taking the channels in the order "
                          + channelNames (layout).joinIntoString (" "));
    }

    fileOrderBlock.setSize (numChannels, 0);
    position = 0;
    return juce::Result::ok();
}

double InputAudioFile::getSampleRate() const noexcept
{
    return reader != nullptr ? reader->sampleRate : 0.0;
}

juce::String InputAudioFile::describeFormat() const
{
    if (reader == nullptr)
        return {};

    return juce::String (reader->bitsPerSample) + "-bit " + (reader->usesFloatingPointData ? "float " : "")
           + reader->getFormatName().upToFirstOccurrenceOf (" ", false, false);
}

juce::int64 InputAudioFile::getLengthInSamples() const
{
    return reader != nullptr ? reader->lengthInSamples : 0;
}

juce::Result InputAudioFile::read (juce::AudioBuffer<float>& block, int numSamples)
{
    block.clear (0, numSamples);

    if (reader == nullptr)
        return juce::Result::fail ("no input file is open");

    // With 1000 samples in the file, position 960 and a request for 64, 40 are read and the last
    // 24 stay silent from the clear above.
    const auto available = static_cast<int> (juce::jlimit<juce::int64> (0, numSamples, reader->lengthInSamples - position));

    if (available > 0)
    {
        // The last argument lets a shorter block reuse the memory already allocated.
        fileOrderBlock.setSize (static_cast<int> (reader->numChannels), available, false, false, true);

        if (! reader->read (&fileOrderBlock, 0, available, position, true, true))
            return juce::Result::fail ("reading the input failed at sample " + juce::String (position));

        for (size_t fileChannel = 0; fileChannel < order.processorChannel.size(); ++fileChannel)
            block.copyFrom (order.processorChannel[fileChannel], 0, fileOrderBlock,
                            static_cast<int> (fileChannel), 0, available);

        position += available;
    }

    return juce::Result::ok();
}

} // namespace kvnb::render
