#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace kvnb::render::test
{

/** What one run of the built tool printed and returned. */
struct ToolRun
{
    int exitCode = -1;
    juce::String out;
    juce::String err;

    juce::StringArray errorLines() const
    {
        juce::StringArray lines;
        lines.addLines (err.trimEnd());
        lines.removeEmptyStrings();

        // A debug build of the framework announces its version on stderr at start-up.
        lines.removeString (juce::SystemStats::getJUCEVersion());
        return lines;
    }
};

inline juce::String quoted (const juce::String& argument)
{
    return "'" + argument.replace ("'", "'\\''") + "'";
}

/** Runs korvane-render through the shell inside the scratch folder, stdout and stderr kept apart. */
inline ToolRun runTool (const juce::StringArray& arguments, const juce::File& scratch)
{
    const auto outFile = scratch.getChildFile ("tool-stdout.txt");
    const auto errFile = scratch.getChildFile ("tool-stderr.txt");

    juce::String command = "cd " + quoted (scratch.getFullPathName()) + " && " + quoted (KVNB_RENDER_TOOL);

    for (auto& a : arguments)
        command << " " << quoted (a);

    command << " > " << quoted (outFile.getFullPathName()) << " 2> " << quoted (errFile.getFullPathName());

    const auto status = std::system (command.toRawUTF8());

    ToolRun run;
    run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    run.out = outFile.loadFileAsString();
    run.err = errFile.loadFileAsString();
    outFile.deleteFile();
    errFile.deleteFile();
    return run;
}

/** A WAV file as it lies on disk: channels in file order. */
struct WavContents
{
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool isFloat = false;
    juce::int64 channelMask = 0;
    juce::AudioBuffer<float> samples;

    int numChannels() const   { return samples.getNumChannels(); }
    int length() const        { return samples.getNumSamples(); }
};

inline WavContents readWav (const juce::File& file)
{
    WavContents contents;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return contents;

    contents.sampleRate = reader->sampleRate;
    contents.bitsPerSample = static_cast<int> (reader->bitsPerSample);
    contents.isFloat = reader->usesFloatingPointData;
    contents.channelMask = reader->metadataValues.getValue ("ChannelMask", "0").getLargeIntValue();
    contents.samples.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&contents.samples, 0, static_cast<int> (reader->lengthInSamples), 0, true, true);
    return contents;
}

/** Writes channels in file order; a non-discrete channel set stores its speaker mask. */
inline void writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int bits,
                      juce::AudioChannelSet channelSet = {})
{
    if (channelSet.size() == 0)
        channelSet = juce::AudioChannelSet::discreteChannels (samples.getNumChannels());

    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), sampleRate,
                                                                          channelSet, bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
}

/** Silence with a short burst of noise at the start of every channel. */
inline juce::AudioBuffer<float> noiseBurst (int numChannels, int length, int burstLength, float gain = 0.5f)
{
    juce::AudioBuffer<float> buffer (numChannels, length);
    buffer.clear();
    juce::Random random (1234);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < std::min (length, burstLength); ++i)
            buffer.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * gain);

    return buffer;
}

inline juce::var readJson (const juce::File& file)
{
    return juce::JSON::parse (file);
}

/** A fresh folder per test, removed afterwards; the tool runs inside it. */
class ScratchFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("korvane-render-tests")
                     .getChildFile ("run-" + juce::Uuid().toString());   // unique across parallel test processes
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    void TearDown() override   { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const   { return folder.getChildFile (name); }

    ToolRun run (const juce::StringArray& arguments) const   { return runTool (arguments, folder); }

    /** Every file in the folder: a failed run must leave nothing behind. */
    juce::StringArray filesInFolder() const
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
            names.add (entry.getFile().getFileName());

        names.sort (false);
        return names;
    }

    juce::File folder;
};

} // namespace kvnb::render::test
