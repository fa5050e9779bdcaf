#pragma once

#include "MessagePump.h"
#include "PluginProcessor.h"
#include "dsp/MeterReadings.h"

#include <memory>

namespace kvnb::render
{

/** Hosts one KorvaneNimbrelProcessor the way a plug-in host does: buses set to a
    named channel set, state and parameter changes on the message thread, then
    prepareToPlay and fixed-size blocks with the message loop turning in between. */
class OfflineHost
{
public:
    OfflineHost();
    ~OfflineHost();

    KorvaneNimbrelProcessor& getProcessor() noexcept   { return *processor; }

    /** Puts the layout's channel set on the input and output bus. */
    juce::Result setLayout (Layout layout);
    Layout getLayout() const noexcept                  { return layout; }
    int getNumChannels() const noexcept                { return channelCountOf (layout); }

    /** Checks that the bytes are a state of this plug-in before handing them over:
        the processor itself ignores foreign data without a word. */
    juce::Result loadState (const juce::MemoryBlock& state);
    juce::MemoryBlock saveState();

    /** Chooses a factory preset through the preset parameter, as a host's preset
        box does, and waits until the preset logic has written it. Choosing the
        preset already selected writes its values again. */
    void selectPreset (int index);

    /** Sets a parameter as host automation does: one gesture, host notified. */
    void setParameter (juce::RangedAudioParameter& parameter, float normalisedValue);

    /** Lets the processor's timer and async updates catch up with what changed. */
    void settle()                                      { pump.settle(); }

    void prepare (double sampleRate, int blockSize);
    void processBlock (juce::AudioBuffer<float>& buffer);
    void release();

    MeterReadings readMeters() const;

private:
    std::unique_ptr<KorvaneNimbrelProcessor> processor;
    MessagePump pump;
    juce::MidiBuffer midi;
    Layout layout = Layout::Stereo;
    bool prepared = false;
};

} // namespace kvnb::render
