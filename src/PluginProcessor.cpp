#include "PluginProcessor.h"
#include "PluginEditor.h"
#include "FactoryPresets.h"
#include "LayoutChannelSets.h"
#include "Lv2ParameterReport.h"
#include "Parameters.h"
#include "StateDocument.h"

//==============================================================================
class KorvaneNimbrelProcessor::PresetListener : public juce::AudioProcessorValueTreeState::Listener
{
public:
    explicit PresetListener (KorvaneNimbrelProcessor& p) : processor (p)
    {
        processor.parameters.addParameterListener (kvnb::parameterId (kvnb::Param::preset), this);
    }

    ~PresetListener() override
    {
        processor.parameters.removeParameterListener (kvnb::parameterId (kvnb::Param::preset), this);
    }

    void parameterChanged (const juce::String& parameterId, float) override
    {
        // May run on any thread that moves the preset: only flag it, the message
        // thread does the work.
        if (parameterId != kvnb::parameterId (kvnb::Param::preset) || processor.applyingPreset.load())
            return;

        processor.presetChangePending.store (true);
        processor.triggerAsyncUpdate();
    }

private:
    KorvaneNimbrelProcessor& processor;
};

//==============================================================================
// The layout a host gets when it takes the default instead of negotiating. Each plug-in of
// the family is built with its own bed here; all of them accept every other layout.
#ifndef KVNB_DEFAULT_LAYOUT
 #define KVNB_DEFAULT_LAYOUT Stereo
#endif

KorvaneNimbrelProcessor::KorvaneNimbrelProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", kvnb::channelSetOf (kvnb::Layout::KVNB_DEFAULT_LAYOUT), true)
                          .withOutput ("Output", kvnb::channelSetOf (kvnb::Layout::KVNB_DEFAULT_LAYOUT), true)),
      parameters (*this, nullptr, "PARAMETERS", kvnb::createParameterLayout())
{
    cacheRawParameters();
    bypassParameter = parameters.getParameter (kvnb::parameterId (kvnb::Param::bypass));

    const auto presetIndex = static_cast<int> (rawValue (kvnb::Param::preset));
    lastPresetIndex = presetIndex;
    currentPreset.store (presetIndex);

    presetListener = std::make_unique<PresetListener> (*this);

    referenceReverbTimeSec.store (rawValue (kvnb::Param::masterReverbTime), std::memory_order_relaxed);
    referencePreDelayMs.store (rawValue (kvnb::Param::masterPreDelay), std::memory_order_relaxed);
    lastSurroundPreDelayL = rawValue (kvnb::Param::surroundPreDelayL);

    startTimer (33);
}

KorvaneNimbrelProcessor::~KorvaneNimbrelProcessor()
{
    presetListener.reset();
    stopTimer();
    cancelPendingUpdate();
}

void KorvaneNimbrelProcessor::cacheRawParameters()
{
    for (const auto& info : kvnb::parameterTable())
    {
        raw[static_cast<size_t> (info.param)] = parameters.getRawParameterValue (info.id);

        // The layout is built from the same table: a miss means the two disagree.
        jassert (raw[static_cast<size_t> (info.param)] != nullptr);
    }
}

float KorvaneNimbrelProcessor::rawValue (kvnb::Param p) const noexcept
{
    const auto* value = raw[static_cast<size_t> (p)];
    return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
}

//==============================================================================
kvnb::ParameterSnapshot KorvaneNimbrelProcessor::readParameters() const
{
    kvnb::ParameterSnapshot s;

    for (const auto& info : kvnb::parameterTable())
        kvnb::storeHostValue (s, info, rawValue (info.param));

    s.referenceReverbTimeSec = referenceReverbTimeSec.load (std::memory_order_relaxed);
    s.referencePreDelayMs = referencePreDelayMs.load (std::memory_order_relaxed);

    const auto presetIndex = static_cast<int> (rawValue (kvnb::Param::preset));

    if (presetIndex < 0 || presetIndex >= kvnb::kCustomPresetIndex || presetIndex == currentPreset.load())
        return s;

    // The message thread has not written the new preset yet: run this block on its
    // record, keeping the switches and clarity settings a preset never sets.
    currentPreset.store (presetIndex);

    auto preset = kvnb::kPresets[presetIndex].snapshot;

    for (const auto& info : kvnb::parameterTable())
        if (info.presetRole == kvnb::PresetRole::kept)
            kvnb::copyField (preset, s, info);

    return preset;
}

//==============================================================================
void KorvaneNimbrelProcessor::setParameterValue (const juce::String& parameterId, float plainValue)
{
    auto* parameter = parameters.getParameter (parameterId);

    // Every identifier the code names comes from the parameter table.
    jassert (parameter != nullptr);

    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    const auto normalised = range.convertTo0to1 (juce::jlimit (range.start, range.end, plainValue));

    if (std::abs (normalised - parameter->getValue()) > 0.000001f)
        parameter->setValueNotifyingHost (normalised);
}

namespace
{
    bool isFactoryPreset (int index) noexcept
    {
        return index >= 0 && index < kvnb::kNumFactoryPresets;
    }

    bool isWithin (float value, double target, double tolerance) noexcept
    {
        return std::abs (static_cast<double> (value) - target) <= tolerance;
    }
}

void KorvaneNimbrelProcessor::applyFactoryPreset (int index)
{
    if (! isFactoryPreset (index))
        return;

    const auto& preset = kvnb::kPresets[index].snapshot;
    applyingPreset.store (true);

    for (const auto& info : kvnb::parameterTable())
        if (info.presetRole == kvnb::PresetRole::written)
            setParameterValue (info.id, kvnb::hostValueIn (preset, info));

    referenceReverbTimeSec.store (preset.masterReverbTimeSec, std::memory_order_relaxed);
    referencePreDelayMs.store (preset.masterPreDelayMs, std::memory_order_relaxed);
    lastSurroundPreDelayL = preset.zones[1].preDelayMs;   // a linked right side keeps the preset's value
    currentPreset.store (index);

    // Also the values the preset left alone: an LV2 host may never have heard them.
    // Still under applyingPreset, so the report is not taken for a new preset choice.
    kvnb::reportParametersToLv2Host (*this);
    applyingPreset.store (false);
}

bool KorvaneNimbrelProcessor::valuesMatchPreset (int index) const
{
    const auto& preset = kvnb::kPresets[index].snapshot;

    for (const auto& info : kvnb::parameterTable())
    {
        if (! info.isComparedToPreset())
            continue;

        const auto target = kvnb::recordValueIn (preset, info) * static_cast<double> (info.recordToHost);

        if (! isWithin (rawValue (info.param), target, info.presetTolerance + info.presetRelativeTolerance * target))
            return false;
    }

    return true;
}

void KorvaneNimbrelProcessor::followSurroundLink()
{
    const auto leftMs = rawValue (kvnb::Param::surroundPreDelayL);
    const auto* link = parameters.getParameter (kvnb::parameterId (kvnb::Param::surroundPreDelayLink));

    if (link != nullptr && link->getValue() >= 0.5f)
    {
        // Only a move of the left side is followed, so a right side set by hand while
        // linked keeps its value until the left one moves again.
        if (std::abs (leftMs - lastSurroundPreDelayL) > 0.0001f)
        {
            setParameterValue (kvnb::parameterId (kvnb::Param::surroundPreDelayR), leftMs);
            lastSurroundPreDelayL = leftMs;
        }
    }
    else
    {
        lastSurroundPreDelayL = leftMs;
    }
}

void KorvaneNimbrelProcessor::timerCallback()
{
    if (applyingPreset.load())
        return;

    followPresetChoice();
    followSurroundLink();
}

// Loads a newly chosen factory preset, or names the setting Custom once a value has moved away
// from the preset it came from.
void KorvaneNimbrelProcessor::followPresetChoice()
{
    const auto presetIndex = static_cast<int> (rawValue (kvnb::Param::preset));

    if (presetIndex != lastPresetIndex)
    {
        lastPresetIndex = presetIndex;
        currentPreset.store (presetIndex);

        if (isFactoryPreset (presetIndex))
            applyFactoryPreset (presetIndex);
    }
    else if (isFactoryPreset (presetIndex) && ! valuesMatchPreset (presetIndex))
    {
        setParameterValue (kvnb::parameterId (kvnb::Param::preset), static_cast<float> (kvnb::kCustomPresetIndex));
        lastPresetIndex = kvnb::kCustomPresetIndex;
    }
}

void KorvaneNimbrelProcessor::handleAsyncUpdate()
{
    if (! presetChangePending.exchange (false))
        return;

    const auto presetIndex = static_cast<int> (rawValue (kvnb::Param::preset));

    if (presetIndex == lastPresetIndex)
        return;

    lastPresetIndex = presetIndex;

    if (isFactoryPreset (presetIndex))
        applyFactoryPreset (presetIndex);
}

//==============================================================================
// A slot captured before the next timer tick must not keep the preset index a moved value left.
void KorvaneNimbrelProcessor::selectABSlot (int slot)
{
    // Pressing the active slot captures nothing.
    if ((slot > 0 ? 1 : 0) != abState.getActiveSlot() && ! applyingPreset.load())
        followPresetChoice();

    abState.select (parameters, slot);
    publishSlots();
}

void KorvaneNimbrelProcessor::copyActiveABSlotToOther()
{
    if (! applyingPreset.load())
        followPresetChoice();

    abState.copyActiveToOther (parameters);
    publishSlots();
}

kvnb::SavedSlots KorvaneNimbrelProcessor::captureABSlots()
{
    kvnb::SavedSlots slots;

    {
        const juce::ScopedLock lock (publishedSlotsLock);
        slots = publishedSlots;
    }

    // The active slot stands for what plays now.
    const auto active = static_cast<size_t> (slots.active);
    abState.capture (parameters, slots.slots[active]);
    slots.valid[active] = true;
    return slots;
}

void KorvaneNimbrelProcessor::publishSlots()
{
    auto copy = kvnb::copySlots (abState);
    const juce::ScopedLock lock (publishedSlotsLock);
    std::swap (publishedSlots, copy);   // the old copy is freed after the lock is let go
}

int KorvaneNimbrelProcessor::getActiveABSlot() const noexcept
{
    return abState.getActiveSlot();
}

void KorvaneNimbrelProcessor::resetMeters() noexcept
{
    meterResetRequested.store (true);
    meterValues.showNeutralWatchers();
}

//==============================================================================
const juce::String KorvaneNimbrelProcessor::getName() const   { return "Korvane Nimbrel"; }

void KorvaneNimbrelProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const auto* output = getBus (false, 0);
    const auto layout = kvnb::layoutOfChannelSet (output != nullptr ? output->getCurrentLayout() : juce::AudioChannelSet::stereo());

    engine.configure (sampleRate, samplesPerBlock, layout);
    setLatencySamples (0);

    meterValues.publishFormat (static_cast<float> (engine.getSampleRate()),
                               juce::jmax (1, getTotalNumOutputChannels()),
                               static_cast<int> (engine.getLayout()));

    // The LV2 client prepares once, while instantiating and after it began listening
    // to the parameters, which the constructor runs too early for.
    kvnb::reportParametersToLv2Host (*this);
}

void KorvaneNimbrelProcessor::releaseResources()
{
    engine.reset();
}

bool KorvaneNimbrelProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Any channel set the widths allow: the engine maps what it gets onto its six layouts.
    // A disabled bus has no channels and is refused.
    const auto widths = kvnb::acceptedMainBusWidths (kvnb::Layout::KVNB_DEFAULT_LAYOUT, wrapperType == wrapperType_VST3);
    return widths.contains (layouts.getMainInputChannels()) && widths.contains (layouts.getMainOutputChannels());
}

void KorvaneNimbrelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, false);
}

void KorvaneNimbrelProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, true);
}

juce::AudioProcessorParameter* KorvaneNimbrelProcessor::getBypassParameter() const
{
    if (wrapperType == wrapperType_LV2)
        return nullptr;

    return bypassParameter;
}

void KorvaneNimbrelProcessor::process (juce::AudioBuffer<float>& buffer, bool bypassedByHost)
{
    juce::ScopedNoDenormals noDenormals;
    hostBypassed.store (bypassedByHost, std::memory_order_relaxed);

    const auto numOutputs = getTotalNumOutputChannels();
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = juce::jmin (numOutputs, buffer.getNumChannels());

    // Outputs without an input would otherwise carry whatever the host left there.
    for (auto c = getTotalNumInputChannels(); c < numChannels; ++c)
        buffer.clear (c, 0, numSamples);

    if (numOutputs <= 0 || numSamples <= 0)
        return;

    auto snapshot = readParameters();

    // The host's switch takes the plug-in's own bypass path, fades included.
    if (bypassedByHost)
        snapshot.bypass = true;

    if (meterResetRequested.exchange (false))
        engine.resetMeters();

    engine.process (snapshot, numChannels > 0 ? buffer.getArrayOfWritePointers() : nullptr, numChannels, numSamples);
    meterValues.publish (engine.getMeterReadings());
}

double KorvaneNimbrelProcessor::getTailLengthSeconds() const   { return kvnb::NimbrelEngine::tailSeconds; }

bool KorvaneNimbrelProcessor::acceptsMidi() const    { return false; }
bool KorvaneNimbrelProcessor::producesMidi() const   { return false; }
bool KorvaneNimbrelProcessor::isMidiEffect() const   { return false; }

juce::AudioProcessorEditor* KorvaneNimbrelProcessor::createEditor()
{
    return new KorvaneNimbrelEditor (*this);
}

bool KorvaneNimbrelProcessor::hasEditor() const   { return true; }

// LV2 hosts list a plug-in's programs as its presets (the framework writes one preset per
// program into the bundle), so there the five factory presets are the programs, and choosing
// one does what the preset box does. Everywhere else the host sees one unnamed program: with
// more, the VST3 wrapper would add a program parameter beside the preset parameter.
bool KorvaneNimbrelProcessor::hasFactoryPrograms() const noexcept
{
    return wrapperType == wrapperType_LV2;
}

int KorvaneNimbrelProcessor::getNumPrograms()
{
    return hasFactoryPrograms() ? kvnb::kNumFactoryPresets : 1;
}

int KorvaneNimbrelProcessor::getCurrentProgram()
{
    const auto presetIndex = static_cast<int> (rawValue (kvnb::Param::preset));
    return hasFactoryPrograms() && isFactoryPreset (presetIndex) ? presetIndex : 0;
}

void KorvaneNimbrelProcessor::setCurrentProgram (int index)
{
    if (hasFactoryPrograms() && isFactoryPreset (index))
        setParameterValue (kvnb::parameterId (kvnb::Param::preset), static_cast<float> (index));
}

const juce::String KorvaneNimbrelProcessor::getProgramName (int index)
{
    if (hasFactoryPrograms() && isFactoryPreset (index))
        return kvnb::kPresets[index].name;

    return {};
}

void KorvaneNimbrelProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void KorvaneNimbrelProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Hosts save from worker threads too: everything here only reads the processor.
    const auto slots = captureABSlots();
    auto state = parameters.copyState();

    kvnb::StateExtras extras;
    extras.uiExpanded = uiExpanded.load();
    extras.referenceReverbTimeSec = referenceReverbTimeSec.load (std::memory_order_relaxed);
    extras.referencePreDelayMs = referencePreDelayMs.load (std::memory_order_relaxed);

    if (auto xml = kvnb::buildStateDocument (std::move (state), slots, extras).createXml())
        copyXmlToBinary (*xml, destData);
}

void KorvaneNimbrelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto loaded = kvnb::readStateDocument (data, sizeInBytes, parameters);

    if (! loaded.has_value())
        return;

    uiExpanded.store (loaded->uiExpanded);

    // Announced before the values land, so a block running meanwhile does not
    // take the loaded index for a newly chosen preset and play its stored values.
    currentPreset.store (loaded->presetIndex);
    parameters.replaceState (loaded->parameterState);

    kvnb::restoreSlots (abState, loaded->abSlots);
    abState.captureActive (parameters);
    publishSlots();

    // The load itself writes no preset and moves no linked pre-delay.
    const auto presetIndex = static_cast<int> (rawValue (kvnb::Param::preset));
    lastPresetIndex = presetIndex;
    currentPreset.store (presetIndex);

    // The master controls scale and offset every zone against these, so a project
    // whose master controls were moved after a preset load sounds the same reopened.
    // Older states lack them: their loaded master values stand in.
    referenceReverbTimeSec.store (loaded->referenceReverbTimeSec.value_or (rawValue (kvnb::Param::masterReverbTime)),
                                  std::memory_order_relaxed);
    referencePreDelayMs.store (loaded->referencePreDelayMs.value_or (rawValue (kvnb::Param::masterPreDelay)),
                               std::memory_order_relaxed);
    lastSurroundPreDelayL = rawValue (kvnb::Param::surroundPreDelayL);

    // The framework reports only the values the load changed; a host that never
    // knew the others would keep showing its own.
    kvnb::reportParametersToLv2Host (*this);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KorvaneNimbrelProcessor();
}
