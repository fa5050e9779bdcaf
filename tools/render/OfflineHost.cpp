/*
 * Drives one processor instance through the steps of a plug-in host without a real-time audio
 * device: layout, state or preset, prepare(), then blocks. Changes to state and presets are
 * followed by a run of the message loop, because the processor reacts to them from a timer.
 * processBlock() also gives that loop a turn when one is due. A prepared flag pairs
 * prepareToPlay() with releaseResources().
 */
#include "OfflineHost.h"
#include "SpeakerLayouts.h"
#include "FactoryPresets.h"

namespace kvnb::render
{

OfflineHost::OfflineHost()
    : processor (std::make_unique<KorvaneNimbrelProcessor>())
{
    processor->setNonRealtime (true);
}

OfflineHost::~OfflineHost()
{
    release();
}

juce::Result OfflineHost::setLayout (Layout newLayout)
{
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (channelSetOf (newLayout));
    buses.outputBuses.add (channelSetOf (newLayout));

    if (! processor->setBusesLayout (buses))
        return juce::Result::fail ("the plug-in refused the " + layoutName (newLayout) + " layout");

    // Stored only once the processor has accepted the buses, so a refusal leaves getLayout() and
    // getNumChannels() at the previous layout.
    layout = newLayout;
    return juce::Result::ok();
}

juce::Result OfflineHost::loadState (const juce::MemoryBlock& state)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));

    if (xml == nullptr)
        return juce::Result::fail ("not a plug-in state (no state header or unreadable data)");

    // The root tag must match the type of the processor's own parameter tree, which tells its
    // states from those of other plug-ins that use the same binary wrapping.
    if (! xml->getTagName().equalsIgnoreCase (processor->getParameters().state.getType().toString()))
        return juce::Result::fail ("a state of another plug-in (root <" + xml->getTagName() + ">)");

    processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    pump.settle();
    return juce::Result::ok();
}

juce::MemoryBlock OfflineHost::saveState()
{
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    return state;
}

void OfflineHost::selectPreset (int index)
{
    auto* preset = processor->getParameters().getParameter (kvnb::parameterId (kvnb::Param::preset));

    if (preset == nullptr)
        return;

    auto choose = [this, preset] (int choice)
    {
        setParameter (*preset, preset->convertTo0to1 (static_cast<float> (choice)));
        pump.settle();
    };

    // The preset logic writes a preset only when the choice moves, as with a
    // host's preset box: going through Custom makes the same choice write again.
    if (static_cast<int> (preset->convertFrom0to1 (preset->getValue())) == index)
        choose (kvnb::kCustomPresetIndex);

    choose (index);
}

void OfflineHost::setParameter (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}

void OfflineHost::prepare (double sampleRate, int blockSize)
{
    // Preparing again first releases the earlier preparation.
    release();
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    prepared = true;
}

void OfflineHost::processBlock (juce::AudioBuffer<float>& buffer)
{
    processor->processBlock (buffer, midi);
    // The buffer is used for input and output, so events the processor left in it would otherwise
    // come back as input with the next block.
    midi.clear();
    pump.pumpIfDue();
}

void OfflineHost::release()
{
    // The flag makes repeated calls harmless, which matters because both prepare() and the
    // destructor call this.
    if (prepared)
        processor->releaseResources();

    prepared = false;
}

MeterReadings OfflineHost::readMeters() const
{
    return processor->getMeterValues().load();
}

} // namespace kvnb::render
