#include "PluginProcessor.h"
#include "FactoryPresets.h"
#include "Parameters.h"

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
KorvaneNimbrelProcessor::KorvaneNimbrelProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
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

void KorvaneNimbrelProcessor::applyFactoryPreset (int index)
{
    juce::ignoreUnused (index);
}

void KorvaneNimbrelProcessor::timerCallback()
{
}

void KorvaneNimbrelProcessor::handleAsyncUpdate()
{
}

//==============================================================================
const juce::String KorvaneNimbrelProcessor::getName() const   { return "Korvane Nimbrel"; }

void KorvaneNimbrelProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    juce::ignoreUnused (sampleRate, samplesPerBlock);
}

void KorvaneNimbrelProcessor::releaseResources()
{
}

bool KorvaneNimbrelProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Any channel set up to 12 on either side: the engine maps what it gets onto
    // its six layouts. A disabled bus has no channels and is refused.
    const auto inputs = layouts.getMainInputChannels();
    const auto outputs = layouts.getMainOutputChannels();
    return inputs >= 1 && inputs <= 12 && outputs >= 1 && outputs <= 12;
}

void KorvaneNimbrelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ignoreUnused (buffer, midi);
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
    juce::ignoreUnused (destData);
}

void KorvaneNimbrelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    juce::ignoreUnused (data, sizeInBytes);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KorvaneNimbrelProcessor();
}
