#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Layout.h"
#include "MeterValues.h"
#include "dsp/NimbrelEngine.h"
#include "ParameterSnapshot.h"
#include "ParameterTable.h"
#include "StateDocument.h"
#include "ABState.h"

#include <array>
#include <atomic>

class KorvaneNimbrelProcessor : public juce::AudioProcessor,
                                private juce::Timer,
                                private juce::AsyncUpdater
{
public:
    KorvaneNimbrelProcessor();
    ~KorvaneNimbrelProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    /** A host's own bypass. LV2's client calls it while its enabled port is off; the block then
        runs the plug-in's own bypass path, so the switch sounds and shows as the BYPASS button does. */
    using juce::AudioProcessor::processBlockBypassed;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    /** The `bypass` parameter, so that a VST3 or AU host's bypass control is the plug-in's own.
        None under LV2, whose client would otherwise overwrite it from its enabled port before
        every block and undo the editor's BYPASS and its automation. */
    juce::AudioProcessorParameter* getBypassParameter() const override;

    double getTailLengthSeconds() const override;

    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    /** The parameters as one plain record for the audio code. In the block where a
        new factory preset index first shows, the preset's stored values stand in
        for the parameters the message thread has not written yet. */
    kvnb::ParameterSnapshot readParameters() const;

    /** Sets one parameter to a plain value, clamped to its range; unchanged values
        are ignored, and an unknown identifier asserts, then is ignored. */
    void setParameterValue (const juce::String& parameterId, float plainValue);

    /** Writes factory preset 0 to 4 into the parameters. */
    void applyFactoryPreset (int index);

    juce::AudioProcessorValueTreeState& getParameters() noexcept   { return parameters; }
    int getCurrentPresetIndex() const noexcept                     { return currentPreset.load(); }
    float getReferenceReverbTimeSec() const noexcept               { return referenceReverbTimeSec.load (std::memory_order_relaxed); }
    float getReferencePreDelayMs() const noexcept                  { return referencePreDelayMs.load (std::memory_order_relaxed); }

    /** A/B comparison, message thread only. Selecting recalls the target slot into
        the parameters; copying leaves the parameters alone. */
    void selectABSlot (int slot);
    void copyActiveABSlotToOther();
    int getActiveABSlot() const noexcept;

    /** Both slots as a save stores them, the active one holding the current values.
        Safe from any thread. */
    kvnb::SavedSlots captureABSlots();

    /** Read-only view of both slots for the message thread. */
    const kvui::ABState& getABState() const noexcept               { return abState; }

    bool isUiExpanded() const noexcept                             { return uiExpanded.load(); }
    void setUiExpanded (bool shouldBeExpanded) noexcept            { uiExpanded.store (shouldBeExpanded); }

    /** True while the host bypasses the plug-in through its own switch rather than through the
        `bypass` parameter (LV2's enabled port); set by the audio thread on every block. */
    bool isHostBypassed() const noexcept                           { return hostBypassed.load (std::memory_order_relaxed); }

    /** Asks the audio thread to restart its measurements and shows the neutral
        watcher values at once, so a reset reads right before the next block. */
    void resetMeters() noexcept;

    /** What the audio thread measured, published once per block; the editor loads
        each field on its own. */
    const kvnb::MeterValues& getMeterValues() const noexcept       { return meterValues; }

    class PresetListener;

private:
    //==============================================================================
    void timerCallback() override;
    void handleAsyncUpdate() override;

    /** Raw-value pointers looked up once, in host order, so the audio thread only loads atomics. */
    using RawParameters = std::array<std::atomic<float>*, kvnb::kNumParameters>;

    float rawValue (kvnb::Param p) const noexcept;
    bool hasFactoryPrograms() const noexcept;

    void process (juce::AudioBuffer<float>&, bool bypassedByHost);
    void cacheRawParameters();
    void publishSlots();
    bool valuesMatchPreset (int index) const;
    void followPresetChoice();
    void followSurroundLink();

    //==============================================================================
    std::unique_ptr<PresetListener> presetListener;
    mutable std::atomic<int> currentPreset { 0 };   // the audio thread moves it in readParameters
    std::atomic<bool> presetChangePending { false };

    juce::AudioProcessorValueTreeState parameters;
    RawParameters raw {};
    juce::AudioProcessorParameter* bypassParameter = nullptr;   // the VST3 client asks for it on every block
    kvnb::NimbrelEngine engine;
    kvnb::MeterValues meterValues;

    kvui::ABState abState { juce::StringArray { kvnb::parameterId (kvnb::Param::bypass) } };   // switching slots never flips the internal bypass

    // What a save reads of the slots: a copy the message thread refreshes after each
    // change, so a host saving from a worker never meets a slot half rewritten. The
    // lock guards the copy only and is never held while the host is called.
    juce::CriticalSection publishedSlotsLock;
    kvnb::SavedSlots publishedSlots;
    std::atomic<bool> uiExpanded { false };   // saved from whatever thread the host saves on
    std::atomic<bool> applyingPreset { false };
    std::atomic<bool> meterResetRequested { false };
    std::atomic<bool> hostBypassed { false };
    int lastPresetIndex = 0;

    std::atomic<float> referenceReverbTimeSec { 2.4f };
    std::atomic<float> referencePreDelayMs { 18.0f };
    float lastSurroundPreDelayL = 22.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneNimbrelProcessor)
};
