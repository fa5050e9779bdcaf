#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include "SignalPorts.h"
#include "SpeakerLayouts.h"

#include <memory>
#include <optional>

namespace kvnb::render
{

/** A WAV or AIFF file read block by block into the processor's channel order.
    A WAV speaker mask decides where each channel goes; files without one are
    taken to be in the processor's order already. */
class InputAudioFile : public SignalSource
{
public:
    InputAudioFile();
    ~InputAudioFile() override;

    /** Opens and checks the file. With a requested layout, the channel count must match it. */
    juce::Result open (const juce::File& file, std::optional<Layout> requestedLayout);

    Layout getLayout() const noexcept                   { return layout; }
    double getSampleRate() const noexcept;
    const FileChannelOrder& getChannelOrder() const     { return order; }
    juce::String describeFormat() const;                // "24-bit WAV", "32-bit float AIFF"
    const juce::StringArray& getWarnings() const        { return warnings; }

    juce::int64 getLengthInSamples() const override;
    juce::Result read (juce::AudioBuffer<float>& block, int numSamples) override;

private:
    juce::AudioFormatManager formats;
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioBuffer<float> fileOrderBlock;
    FileChannelOrder order;
    Layout layout = Layout::Stereo;
    juce::int64 position = 0;
    juce::StringArray warnings;
};

} // namespace kvnb::render
