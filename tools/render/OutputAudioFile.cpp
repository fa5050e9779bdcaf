/*
 * Writes blocks to a temporary WAV file and moves it over the target once it is complete. open()
 * picks the speaker set and the sample path: 32 bits go out as floats, other depths pass through
 * the dither. write() reorders channels by pointer, from the processor's order to the file's.
 * commit() ends the sequence; an object destroyed without it drops the temporary file and leaves
 * the target alone.
 */
#include "OutputAudioFile.h"
#include "AtomicFileWrite.h"

namespace kvnb::render
{

OutputAudioFile::OutputAudioFile() = default;

OutputAudioFile::~OutputAudioFile()
{
    writer.reset();      // closes the stream before the temporary file deletes itself
    temporary.reset();
}

juce::Result OutputAudioFile::open (const juce::File& targetFile, double sampleRate, Layout layout,
                                    const FileChannelOrder& channelOrder, int bitsPerSample)
{
    target = targetFile;
    order = channelOrder;

    auto check = checkWritableTarget (target);

    if (check.failed())
        return check;

    temporary = std::make_unique<juce::TemporaryFile> (target);
    auto stream = std::make_unique<juce::FileOutputStream> (temporary->getFile());

    if (! stream->openedOk())
        return juce::Result::fail ("cannot write " + target.getFullPathName() + " ("
                                   + stream->getStatus().getErrorMessage() + ")");

    // The channel set tells the writer which speaker mask to store; its channels
    // are the mask's speakers in file order.
    juce::AudioChannelSet channelSet;

    if (order.hasMask())
    {
        // JUCE numbers these speaker types from 1 in the order of the WAV mask bits, so bit n
        // becomes type n + 1: the mask 0x3 has bits 0 and 1 set and gives types 1 and 2, left and
        // right.
        for (int bit = 0; bit < 18; ++bit)
            if ((order.speakerMask & (1u << bit)) != 0)
                channelSet.addChannel (static_cast<juce::AudioChannelSet::ChannelType> (bit + 1));
    }
    else
    {
        // Discrete channels have no speaker positions, so the file claims none.
        channelSet = juce::AudioChannelSet::discreteChannels (channelCountOf (layout));
    }

    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (stream.get(), sampleRate, channelSet, bitsPerSample, {}, 0));

    if (writer == nullptr)
        return juce::Result::fail ("cannot write a " + juce::String (bitsPerSample) + "-bit "
                                   + layoutName (layout) + " WAV file");

    // The writer has taken over the stream. Until this point the unique_ptr still held it, so the
    // failure return above closes it.
    stream.release();

    // Whether a dither exists is what write() goes by to choose between its float and integer
    // paths.
    if (bitsPerSample != 32)
        dither = std::make_unique<TpdfDither> (bitsPerSample);

    const auto numChannels = order.processorChannel.size();
    integerBlock.assign (numChannels, {});
    // The extra slot stays null, because a JUCE writer takes its channel pointers as a
    // null-terminated list.
    floatChannels.assign (numChannels + 1, nullptr);
    integerChannels.assign (numChannels + 1, nullptr);
    return juce::Result::ok();
}

juce::Result OutputAudioFile::write (const juce::AudioBuffer<float>& block, int numSamples)
{
    if (writer == nullptr)
        return juce::Result::fail ("no output file is open");

    if (numSamples <= 0)
        return juce::Result::ok();

    bool written = false;

    if (dither == nullptr)
    {
        // Floats need no copy: file channel f simply points at the processor channel that feeds
        // it.
        for (size_t f = 0; f < order.processorChannel.size(); ++f)
            floatChannels[f] = block.getReadPointer (order.processorChannel[f]);

        written = writer->writeFromFloatArrays (floatChannels.data(), static_cast<int> (order.processorChannel.size()), numSamples);
    }
    else
    {
        for (size_t f = 0; f < order.processorChannel.size(); ++f)
        {
            auto& ints = integerBlock[f];
            // One vector is kept per file channel, so blocks of the same size reuse its memory.
            ints.resize (static_cast<size_t> (numSamples));
            const auto* samples = block.getReadPointer (order.processorChannel[f]);

            for (int i = 0; i < numSamples; ++i)
                ints[static_cast<size_t> (i)] = dither->quantise (samples[i]);

            integerChannels[f] = ints.data();
        }

        written = writer->write (integerChannels.data(), numSamples);
    }

    if (! written)
        return juce::Result::fail ("writing " + target.getFullPathName() + " failed (disk full?)");

    return juce::Result::ok();
}

juce::Result OutputAudioFile::commit()
{
    if (writer == nullptr || temporary == nullptr)
        return juce::Result::fail ("no output file is open");

    // Deleting the writer writes the final header sizes and closes the file.
    writer.reset();

    // If the move fails, the writer is already gone, so calling commit() again reports that no
    // file is open; the temporary file is deleted with this object. The dither outlives a commit,
    // which keeps the clipped sample count readable afterwards.
    if (! temporary->overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot move the finished file to " + target.getFullPathName());

    temporary.reset();
    return juce::Result::ok();
}

} // namespace kvnb::render
