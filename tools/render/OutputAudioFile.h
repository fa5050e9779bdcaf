#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include "SignalPorts.h"
#include "SpeakerLayouts.h"
#include "TpdfDither.h"

#include <memory>
#include <optional>

namespace kvnb::render
{

/** A WAV file written block by block from the processor's channel order into a
    temporary file beside the target; only commit() puts it in place, so a failed
    or interrupted render never leaves a partial file under the target's name. */
class OutputAudioFile : public SignalSink
{
public:
    OutputAudioFile();
    ~OutputAudioFile() override;

    /** bitsPerSample: 32 for float, 16 or 24 for dithered integers. */
    juce::Result open (const juce::File& target, double sampleRate, Layout layout,
                       const FileChannelOrder& order, int bitsPerSample);

    juce::Result write (const juce::AudioBuffer<float>& block, int numSamples) override;

    /** Finishes the file and moves it to the target name. */
    juce::Result commit();

    const juce::File& getTarget() const noexcept          { return target; }
    juce::int64 getClippedSamples() const noexcept        { return dither != nullptr ? dither->getClippedSamples() : 0; }

private:
    juce::File target;
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    std::unique_ptr<TpdfDither> dither;
    FileChannelOrder order;
    std::vector<std::vector<int>> integerBlock;
    std::vector<const float*> floatChannels;
    std::vector<const int*> integerChannels;
};

} // namespace kvnb::render
