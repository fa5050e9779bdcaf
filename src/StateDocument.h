#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ABState.h"

#include <array>
#include <functional>
#include <optional>

namespace kvnb
{

/** The extra root attributes a saved state carries besides the parameter values. */
struct StateExtras
{
    bool uiExpanded = false;
    float referenceReverbTimeSec = -1.0f;
    float referencePreDelayMs = -1.0f;
};

/** Both comparison slots as plain values, so a save can work on a copy while the
    message thread goes on switching. */
struct SavedSlots
{
    std::array<kvui::ABState::Slot, 2> slots;
    std::array<bool, 2> valid { false, false };
    int active = 0;
};

/** A copy of the slots, their flags and the active slot. */
SavedSlots copySlots (const kvui::ABState& abState);

/** A saved state read back and cleaned, ready to become the parameter state. */
struct LoadedState
{
    /** The root and its children, without "AB". Every known parameter's "value" is
        a finite number inside its range, or absent so that the default applies. */
    juce::ValueTree parameterState;

    /** The first "AB" child as it was stored; invalid when the state had none. */
    juce::ValueTree abSlots;

    bool uiExpanded = false;

    /** The factory preset index the `preset` parameter takes from this state. */
    int presetIndex = 0;

    /** The master references the state was saved with, limited to the master
        controls' ranges; empty when absent or not a finite number (older states). */
    std::optional<float> referenceReverbTimeSec;
    std::optional<float> referencePreDelayMs;
};

/** Turns a copy of the parameter tree's state into the saved document: any "AB"
    child is replaced by one holding both slots as the last child, and the view flag
    and the two master references are set on the root. */
juce::ValueTree buildStateDocument (juce::ValueTree parameterState, const SavedSlots& abSlots,
                                    const StateExtras& extras);

/** Reads data written by juce::AudioProcessor::copyXmlToBinary. Returns nothing
    for data that is not a state of this plug-in: too short, damaged, a foreign
    root, or markup beyond anything one of its states holds (nested deeper, more
    elements or attributes, or a document type declaration). */
std::optional<LoadedState> readStateDocument (const void* data, int sizeInBytes,
                                              const juce::AudioProcessorValueTreeState& parameters);

/** The parameter with an identifier, or null; the reader takes ranges from it. */
using ParameterLookup = std::function<const juce::RangedAudioParameter* (const juce::String&)>;

/** The same reader on parameters that need no processor: the root type the
    document must have, and a lookup of the parameters by identifier. */
std::optional<LoadedState> readStateDocument (const void* data, int sizeInBytes, const juce::Identifier& rootType,
                                              const ParameterLookup& findParameter);

/** Restores both slots and the active slot from a stored "AB" element. Without
    one, both slots become invalid and A active. A slot the element does not name
    is invalid afterwards. */
void restoreSlots (kvui::ABState& abState, const juce::ValueTree& abSlots);

} // namespace kvnb
