/*
 * Keeps two sets of parameter values and moves them to and from the live parameters. capture reads
 * the parameters into a slot, recall writes a slot back, and select joins the two: it stores the
 * slot being left, then loads the target. The active slot's list goes stale as soon as a parameter
 * moves, so select and copyActiveToOther capture it before using it, and captureActive does the
 * same on request. The setters change slots, flags or the active index without touching a
 * parameter.
 */
#include "ABState.h"

#include <cmath>
#include <set>

namespace kvui
{

ABState::ABState (juce::StringArray idsNeverCaptured)
    : excludedIds (std::move (idsNeverCaptured))
{
}

void ABState::capture (juce::AudioProcessorValueTreeState& parameters, Slot& slot) const
{
    slot.clear();

    for (auto* parameter : parameters.processor.getParameters())
    {
        // Parameters of another type are left out, since a slot is keyed by the identifier read
        // here.
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto& id = ranged->getParameterID();

            if (! excludedIds.contains (id))
                slot.emplace_back (id, ranged->getValue());
        }
    }
}

void ABState::select (juce::AudioProcessorValueTreeState& parameters, int slotIndex)
{
    // Normalised before the comparison, so select (5) while B is active counts as selecting B
    // again and returns.
    const auto target = static_cast<int> (index (slotIndex));

    if (target == activeSlot)
        return;

    const auto active = index (activeSlot);
    capture (parameters, slots[active]);
    slotValid[active] = true;

    const auto next = index (target);

    if (! slotValid[next])
    {
        // The first visit to a slot starts from where the user is, so it changes nothing audible.
        slots[next] = slots[active];
        slotValid[next] = true;
    }

    // Set before recalling, because the parameter listeners run during recall and would otherwise
    // still see the old slot as active.
    activeSlot = target;
    recall (parameters, slots[next]);
}

void ABState::copyActiveToOther (juce::AudioProcessorValueTreeState& parameters)
{
    const auto active = index (activeSlot);
    capture (parameters, slots[active]);
    slotValid[active] = true;

    slots[1 - active] = slots[active];
    slotValid[1 - active] = true;
}

void ABState::captureActive (juce::AudioProcessorValueTreeState& parameters)
{
    const auto active = index (activeSlot);
    capture (parameters, slots[active]);
    slotValid[active] = true;
}

void ABState::setSlot (int slotIndex, const Slot& pairs, bool valid)
{
    auto& slot = slots[index (slotIndex)];
    slot.clear();
    slot.reserve (pairs.size());

    std::set<juce::String> listed;

    for (const auto& [id, value] : pairs)
    {
        // The finite test must precede jlimit, which would let a NaN through. A pair dropped here
        // is not listed, so a NaN for some identifier followed by 0.4 for the same one keeps the
        // 0.4.
        if (id.isEmpty() || excludedIds.contains (id) || ! std::isfinite (value))
            continue;

        // insert reports false for an identifier already listed: 0.2 then 0.9 keeps 0.2, and a
        // lone 1.3 is stored as 1.
        if (listed.insert (id).second)
            slot.emplace_back (id, juce::jlimit (0.0f, 1.0f, value));
    }

    slotValid[index (slotIndex)] = valid;
}

void ABState::setSlotValid (int slotIndex, bool valid) noexcept
{
    slotValid[index (slotIndex)] = valid;
}

void ABState::setActiveSlot (int slotIndex) noexcept
{
    // Moves only the marker; unlike select, it neither captures the old slot nor recalls the new
    // one.
    activeSlot = static_cast<int> (index (slotIndex));
}

void ABState::recall (juce::AudioProcessorValueTreeState& parameters, const Slot& slot) const
{
    for (const auto& [id, value] : slot)
    {
        auto* parameter = parameters.getParameter (id);

        if (parameter == nullptr)
            continue;

        // One gesture per parameter, so a host's automation records each recall as one move.
        if (std::abs (parameter->getValue() - value) > 0.000001f)
        {
            // Differences up to 0.000001 count as unchanged, so recalling a slot that already
            // matches sends the host nothing.
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (value);
            parameter->endChangeGesture();
        }
    }
}

} // namespace kvui
