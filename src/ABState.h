#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <utility>
#include <vector>

namespace kvui
{

/** Two complete settings, A and B, to switch between while comparing.

    A slot holds the normalised value of every parameter except the excluded
    ones, so switching slots never touches, say, an internal bypass. The slots
    live in the processor, so they outlive the editor and go into the saved
    state. Message thread only.
*/
class ABState
{
public:
    /** One slot: (parameter identifier, normalised value) pairs. */
    using Slot = std::vector<std::pair<juce::String, float>>;

    explicit ABState (juce::StringArray idsNeverCaptured);

    /** Overwrites one slot list with the current normalised values, in the
        processor's parameter order. Leaves the valid flags alone. */
    void capture (juce::AudioProcessorValueTreeState& parameters, Slot& slot) const;

    /** Makes slot 0 (A) or 1 (B) the active one: the slot being left is captured,
        a slot never used starts as a copy of it, and the target's values are
        recalled into the parameters, one host gesture per changed parameter.
        Selecting the active slot does nothing. */
    void select (juce::AudioProcessorValueTreeState& parameters, int slotIndex);

    /** Copies the freshly captured active slot into the other one. No parameter
        changes and the active slot stays. */
    void copyActiveToOther (juce::AudioProcessorValueTreeState& parameters);

    /** Captures the current values into the active slot and marks it valid. */
    void captureActive (juce::AudioProcessorValueTreeState& parameters);

    /** Replaces one slot, e.g. from a saved state. The pairs are cleaned on the way
        in: excluded and repeated identifiers are dropped (the first one counts),
        non-finite values are dropped and the rest limited to 0..1. Identifiers
        that name no parameter are kept; recalling skips them. */
    void setSlot (int slotIndex, const Slot& pairs, bool valid);

    void setSlotValid (int slotIndex, bool valid) noexcept;
    void setActiveSlot (int slotIndex) noexcept;

    int getActiveSlot() const noexcept                          { return activeSlot; }
    bool isSlotValid (int slotIndex) const noexcept             { return slotValid[index (slotIndex)]; }
    const Slot& getSlot (int slotIndex) const noexcept          { return slots[index (slotIndex)]; }
    const juce::StringArray& getExcludedIds() const noexcept    { return excludedIds; }

private:
    /** Anything above 0 means B, the rest A. */
    static size_t index (int slotIndex) noexcept                { return slotIndex > 0 ? 1 : 0; }

    void recall (juce::AudioProcessorValueTreeState& parameters, const Slot& slot) const;

    juce::StringArray excludedIds;
    std::array<Slot, 2> slots;
    std::array<bool, 2> slotValid { false, false };
    int activeSlot = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ABState)
};

} // namespace kvui
