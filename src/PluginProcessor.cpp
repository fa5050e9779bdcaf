#include "PluginProcessor.h"
#include "FactoryPresets.h"
#include "Parameters.h"
#include "StateDocument.h"

//==============================================================================
class KorvaneNimbrelProcessor::PresetListener : public juce::AudioProcessorValueTreeState::Listener
{
public:
    explicit PresetListener (KorvaneNimbrelProcessor& p) : processor (p)
    {
        processor.parameters.addParameterListener ("preset", this);
    }

    ~PresetListener() override
    {
        processor.parameters.removeParameterListener ("preset", this);
    }

    void parameterChanged (const juce::String& parameterId, float) override
    {
        // May run on any thread that moves the preset: only flag it, the message
        // thread does the work.
        if (parameterId != "preset" || processor.applyingPreset.load())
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

namespace
{
    juce::AudioChannelSet defaultChannelSet()
    {
        using Set = juce::AudioChannelSet;

        switch (kvnb::Layout::KVNB_DEFAULT_LAYOUT)
        {
            case kvnb::Layout::Mono:           return Set::mono();
            case kvnb::Layout::Stereo:         return Set::stereo();
            case kvnb::Layout::Surround5_1:    return Set::create5point1();
            case kvnb::Layout::Surround7_1:    return Set::create7point1();
            case kvnb::Layout::Surround7_1_2:  return Set::create7point1point2();
            case kvnb::Layout::Surround7_1_4:  return Set::create7point1point4();
        }

        return Set::stereo();
    }
}

KorvaneNimbrelProcessor::KorvaneNimbrelProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", defaultChannelSet(), true)
                          .withOutput ("Output", defaultChannelSet(), true)),
      parameters (*this, nullptr, "PARAMETERS", kvnb::createParameterLayout())
{
    cacheRawParameters();

    const auto presetIndex = static_cast<int> (currentValue ("preset"));
    lastPresetIndex = presetIndex;
    currentPreset.store (presetIndex);

    presetListener = std::make_unique<PresetListener> (*this);

    referenceReverbTimeSec.store (currentValue ("masterReverbTime"), std::memory_order_relaxed);
    referencePreDelayMs.store (currentValue ("masterPreDelay"), std::memory_order_relaxed);
    lastSurroundPreDelayL = currentValue ("surroundPreDelayL");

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
    auto find = [this] (const char* id) -> std::atomic<float>*
    {
        return id != nullptr ? parameters.getRawParameterValue (id) : nullptr;
    };

    raw.preset = find ("preset");
    raw.masterPreDelay = find ("masterPreDelay");
    raw.masterReverbTime = find ("masterReverbTime");
    raw.zoneLink = find ("zoneLink");
    raw.dryWet = find ("dryWet");
    raw.roomSize = find ("roomSize");
    raw.erCrossfeed = find ("erCrossfeed");
    raw.lateCrossfeed = find ("lateCrossfeed");
    raw.outputTrim = find ("outputTrim");
    raw.duckerOn = find ("duckerOn");
    raw.duckerThreshold = find ("duckerThreshold");
    raw.duckerDepth = find ("duckerDepth");
    raw.duckerRelease = find ("duckerRelease");
    raw.lfeMode = find ("lfeMode");
    raw.binauralPreview = find ("binauralPreview");
    raw.clarityGuard = find ("clarityGuard");
    raw.clarityThreshold = find ("clarityThreshold");
    raw.clarityDuck = find ("clarityDuck");
    raw.bypass = find ("bypass");

    for (size_t z = 0; z < raw.zones.size(); ++z)
    {
        const auto& ids = kvnb::kZoneParameterIds[z];
        auto& zone = raw.zones[z];
        zone.er = find (ids.er);
        zone.late = find (ids.late);
        zone.preDelay = find (ids.preDelay);
        zone.preDelayRight = find (ids.preDelayRight);
        zone.decay = find (ids.decay);
        zone.lowCut = find (ids.lowCut);
        zone.highCut = find (ids.highCut);
    }
}

float KorvaneNimbrelProcessor::currentValue (const char* parameterId) const
{
    if (auto* value = parameters.getRawParameterValue (parameterId))
        return value->load();

    return 0.0f;
}

//==============================================================================
namespace
{
    float load (const std::atomic<float>* value) noexcept
    {
        return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
    }

    bool isOn (const std::atomic<float>* value) noexcept
    {
        return load (value) > 0.5f;
    }
}

kvnb::ParameterSnapshot KorvaneNimbrelProcessor::readParameters() const
{
    kvnb::ParameterSnapshot s;

    s.masterPreDelayMs = load (raw.masterPreDelay);
    s.masterReverbTimeSec = load (raw.masterReverbTime);
    s.dryWetPercent = load (raw.dryWet);
    s.roomSize = load (raw.roomSize);
    s.outputTrimDb = load (raw.outputTrim);
    s.duckerThresholdDb = load (raw.duckerThreshold);
    s.duckerDepthDb = load (raw.duckerDepth);
    s.duckerReleaseMs = load (raw.duckerRelease);
    s.clarityThresholdDb = load (raw.clarityThreshold);
    s.clarityDuckDb = load (raw.clarityDuck);
    s.erCrossfeed = load (raw.erCrossfeed) * 0.01f;
    s.lateCrossfeed = load (raw.lateCrossfeed) * 0.01f;

    s.zoneLink = isOn (raw.zoneLink);
    s.duckerOn = isOn (raw.duckerOn);
    s.bypass = isOn (raw.bypass);
    s.binauralPreview = isOn (raw.binauralPreview);
    s.clarityGuard = isOn (raw.clarityGuard);
    s.lfeMode = isOn (raw.lfeMode) ? 1 : 0;

    s.referenceReverbTimeSec = referenceReverbTimeSec.load (std::memory_order_relaxed);
    s.referencePreDelayMs = referencePreDelayMs.load (std::memory_order_relaxed);

    for (size_t z = 0; z < raw.zones.size(); ++z)
    {
        const auto& in = raw.zones[z];
        auto& out = s.zones[z];
        out.erLevelDb = load (in.er);
        out.lateLevelDb = load (in.late);
        out.preDelayMs = load (in.preDelay);
        out.preDelayRightMs = in.preDelayRight != nullptr ? load (in.preDelayRight) : out.preDelayMs;
        out.reverbTimeSec = load (in.decay);
        out.lowCutHz = load (in.lowCut);
        out.highCutHz = load (in.highCut);
    }

    const auto presetIndex = static_cast<int> (load (raw.preset));

    if (presetIndex < 0 || presetIndex >= kvnb::kCustomPresetIndex || presetIndex == currentPreset.load())
        return s;

    // The message thread has not written the new preset yet: run this block on its
    // record, keeping the switches and clarity settings a preset never sets.
    currentPreset.store (presetIndex);

    auto preset = kvnb::kPresets[presetIndex].snapshot;
    preset.duckerOn = s.duckerOn;
    preset.bypass = s.bypass;
    preset.binauralPreview = s.binauralPreview;
    preset.clarityGuard = s.clarityGuard;
    preset.clarityThresholdDb = s.clarityThresholdDb;
    preset.clarityDuckDb = s.clarityDuckDb;
    return preset;
}

//==============================================================================
void KorvaneNimbrelProcessor::setParameterValue (const juce::String& parameterId, float plainValue)
{
    auto* parameter = parameters.getParameter (parameterId);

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

    setParameterValue ("masterPreDelay", preset.masterPreDelayMs);
    setParameterValue ("masterReverbTime", preset.masterReverbTimeSec);
    setParameterValue ("dryWet", preset.dryWetPercent);
    setParameterValue ("roomSize", preset.roomSize);
    setParameterValue ("erCrossfeed", preset.erCrossfeed * 100.0f);
    setParameterValue ("lateCrossfeed", preset.lateCrossfeed * 100.0f);
    setParameterValue ("outputTrim", preset.outputTrimDb);
    setParameterValue ("duckerThreshold", preset.duckerThresholdDb);
    setParameterValue ("duckerDepth", preset.duckerDepthDb);
    setParameterValue ("duckerRelease", preset.duckerReleaseMs);
    setParameterValue ("lfeMode", preset.lfeMode == 1 ? 1.0f : 0.0f);

    for (size_t z = 0; z < preset.zones.size(); ++z)
    {
        const auto& ids = kvnb::kZoneParameterIds[z];
        const auto& zone = preset.zones[z];

        setParameterValue (ids.er, zone.erLevelDb);
        setParameterValue (ids.late, zone.lateLevelDb);
        setParameterValue (ids.preDelay, zone.preDelayMs);

        if (ids.preDelayRight != nullptr)
            setParameterValue (ids.preDelayRight, zone.preDelayRightMs);

        setParameterValue (ids.decay, zone.reverbTimeSec);
        setParameterValue (ids.lowCut, zone.lowCutHz);
        setParameterValue (ids.highCut, zone.highCutHz);
    }

    referenceReverbTimeSec.store (preset.masterReverbTimeSec, std::memory_order_relaxed);
    referencePreDelayMs.store (preset.masterPreDelayMs, std::memory_order_relaxed);
    lastSurroundPreDelayL = preset.zones[1].preDelayMs;   // a linked right side keeps the preset's value
    currentPreset.store (index);
    applyingPreset.store (false);
}

bool KorvaneNimbrelProcessor::valuesMatchPreset (int index) const
{
    const auto& preset = kvnb::kPresets[index].snapshot;

    // Tolerances sit just above what a knob's step or a host's float round trip
    // leaves behind; the cuts compare relatively because their scale is logarithmic.
    if (! isWithin (load (raw.masterPreDelay), preset.masterPreDelayMs, 0.2)
        || ! isWithin (load (raw.masterReverbTime), preset.masterReverbTimeSec, 0.02)
        || ! isWithin (load (raw.dryWet), preset.dryWetPercent, 0.2)
        || ! isWithin (load (raw.roomSize), preset.roomSize, 0.02)
        || ! isWithin (load (raw.erCrossfeed), preset.erCrossfeed * 100.0, 0.5)
        || ! isWithin (load (raw.lateCrossfeed), preset.lateCrossfeed * 100.0, 0.5))
        return false;

    for (size_t z = 0; z < raw.zones.size(); ++z)
    {
        const auto& in = raw.zones[z];
        const auto& zone = preset.zones[z];

        if (! isWithin (load (in.er), zone.erLevelDb, 0.2)
            || ! isWithin (load (in.late), zone.lateLevelDb, 0.2)
            || ! isWithin (load (in.preDelay), zone.preDelayMs, 0.2)
            || (in.preDelayRight != nullptr && ! isWithin (load (in.preDelayRight), zone.preDelayRightMs, 0.2))
            || ! isWithin (load (in.decay), zone.reverbTimeSec, 0.03)
            || ! isWithin (load (in.lowCut), zone.lowCutHz, 0.01 * zone.lowCutHz + 0.5)
            || ! isWithin (load (in.highCut), zone.highCutHz, 0.01 * zone.highCutHz + 2.0))
            return false;
    }

    return true;
}

void KorvaneNimbrelProcessor::followSurroundLink()
{
    const auto leftMs = load (raw.zones[1].preDelay);
    const auto* link = parameters.getParameter (kvnb::kZoneParameterIds[1].preDelayLink);

    if (link != nullptr && link->getValue() >= 0.5f)
    {
        // Only a move of the left side is followed, so a right side set by hand while
        // linked keeps its value until the left one moves again.
        if (std::abs (leftMs - lastSurroundPreDelayL) > 0.0001f)
        {
            setParameterValue (kvnb::kZoneParameterIds[1].preDelayRight, leftMs);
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

    const auto presetIndex = static_cast<int> (load (raw.preset));

    if (presetIndex != lastPresetIndex)
    {
        lastPresetIndex = presetIndex;
        currentPreset.store (presetIndex);

        if (isFactoryPreset (presetIndex))
            applyFactoryPreset (presetIndex);
    }
    else if (isFactoryPreset (presetIndex) && ! valuesMatchPreset (presetIndex))
    {
        setParameterValue ("preset", static_cast<float> (kvnb::kCustomPresetIndex));
        lastPresetIndex = kvnb::kCustomPresetIndex;
    }

    followSurroundLink();
}

void KorvaneNimbrelProcessor::handleAsyncUpdate()
{
    if (! presetChangePending.exchange (false))
        return;

    const auto presetIndex = static_cast<int> (load (raw.preset));

    if (presetIndex == lastPresetIndex)
        return;

    lastPresetIndex = presetIndex;

    if (isFactoryPreset (presetIndex))
        applyFactoryPreset (presetIndex);
}

//==============================================================================
const juce::String KorvaneNimbrelProcessor::getName() const   { return "Korvane Nimbrel"; }

namespace
{
    /** The engine's layout for a bus: the six named sets, else by channel count. */
    kvnb::Layout layoutOfChannelSet (const juce::AudioChannelSet& set)
    {
        using Set = juce::AudioChannelSet;

        if (set == Set::mono())                 return kvnb::Layout::Mono;
        if (set == Set::stereo())               return kvnb::Layout::Stereo;
        if (set == Set::create5point1())        return kvnb::Layout::Surround5_1;
        if (set == Set::create7point1())        return kvnb::Layout::Surround7_1;
        if (set == Set::create7point1point2())  return kvnb::Layout::Surround7_1_2;
        if (set == Set::create7point1point4())  return kvnb::Layout::Surround7_1_4;

        return kvnb::layoutForChannelCount (set.size());
    }
}

void KorvaneNimbrelProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const auto* output = getBus (false, 0);
    const auto layout = layoutOfChannelSet (output != nullptr ? output->getCurrentLayout() : juce::AudioChannelSet::stereo());

    engine.configure (sampleRate, samplesPerBlock, layout);
    setLatencySamples (0);

    meterValues.publishFormat (static_cast<float> (engine.getSampleRate()),
                               juce::jmax (1, getTotalNumOutputChannels()),
                               static_cast<int> (engine.getLayout()));
}

void KorvaneNimbrelProcessor::releaseResources()
{
    engine.reset();
}

bool KorvaneNimbrelProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Any channel set up to 12 on either side: the engine maps what it gets onto
    // its six layouts. A disabled bus has no channels and is refused.
    const auto inputs = layouts.getMainInputChannels();
    const auto outputs = layouts.getMainOutputChannels();
    return inputs >= 1 && inputs <= 12 && outputs >= 1 && outputs <= 12;
}

void KorvaneNimbrelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numOutputs = getTotalNumOutputChannels();
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = juce::jmin (numOutputs, buffer.getNumChannels());

    // Outputs without an input would otherwise carry whatever the host left there.
    for (auto c = getTotalNumInputChannels(); c < numChannels; ++c)
        buffer.clear (c, 0, numSamples);

    if (numOutputs <= 0 || numSamples <= 0)
        return;

    const auto snapshot = readParameters();

    if (meterResetRequested.exchange (false))
        engine.resetMeters();

    engine.process (snapshot, numChannels > 0 ? buffer.getArrayOfWritePointers() : nullptr, numChannels, numSamples);
    meterValues.publish (engine.getMeterReadings());
}

double KorvaneNimbrelProcessor::getTailLengthSeconds() const   { return 12.5; }

bool KorvaneNimbrelProcessor::acceptsMidi() const    { return false; }
bool KorvaneNimbrelProcessor::producesMidi() const   { return false; }
bool KorvaneNimbrelProcessor::isMidiEffect() const   { return false; }

juce::AudioProcessorEditor* KorvaneNimbrelProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool KorvaneNimbrelProcessor::hasEditor() const   { return true; }

int KorvaneNimbrelProcessor::getNumPrograms()                              { return 1; }
int KorvaneNimbrelProcessor::getCurrentProgram()                           { return 0; }
void KorvaneNimbrelProcessor::setCurrentProgram (int)                      {}
const juce::String KorvaneNimbrelProcessor::getProgramName (int)           { return {}; }
void KorvaneNimbrelProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void KorvaneNimbrelProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    abState.captureActive (parameters);

    kvnb::StateExtras extras;
    extras.uiExpanded = uiExpanded;
    extras.referenceReverbTimeSec = referenceReverbTimeSec.load (std::memory_order_relaxed);
    extras.referencePreDelayMs = referencePreDelayMs.load (std::memory_order_relaxed);

    if (auto xml = kvnb::buildStateDocument (std::move (state), abState, extras).createXml())
        copyXmlToBinary (*xml, destData);
}

void KorvaneNimbrelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto loaded = kvnb::readStateDocument (data, sizeInBytes, parameters);

    if (! loaded.has_value())
        return;

    uiExpanded = loaded->uiExpanded;

    // Announced before the values land, so a block running meanwhile does not
    // take the loaded index for a newly chosen preset and play its stored values.
    currentPreset.store (loaded->presetIndex);
    parameters.replaceState (loaded->parameterState);

    kvnb::restoreSlots (abState, loaded->abSlots);
    abState.captureActive (parameters);

    // The load itself writes no preset and moves no linked pre-delay.
    const auto presetIndex = static_cast<int> (load (raw.preset));
    lastPresetIndex = presetIndex;
    currentPreset.store (presetIndex);

    // The master controls scale and offset every zone against these, so a project
    // whose master controls were moved after a preset load sounds the same reopened.
    // Older states lack them: their loaded master values stand in.
    referenceReverbTimeSec.store (loaded->referenceReverbTimeSec.value_or (load (raw.masterReverbTime)),
                                  std::memory_order_relaxed);
    referencePreDelayMs.store (loaded->referencePreDelayMs.value_or (load (raw.masterPreDelay)),
                               std::memory_order_relaxed);
    lastSurroundPreDelayL = load (raw.zones[1].preDelay);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KorvaneNimbrelProcessor();
}
