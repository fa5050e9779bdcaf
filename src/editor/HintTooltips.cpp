/*
 * Builds the tooltip text for a hint identifier and spreads it through a component tree, setting a
 * hinted component's whole subtree before descending, so that a deeper hint replaces the inherited
 * text.
 */
#include "HintTooltips.h"

#include "ui/ComponentProperties.h"
#include "ui/Hints.h"

namespace kvedit
{

namespace
{
    void setTooltipOnSubtree (juce::Component& component, const juce::String& tip)
    {
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&component))
            client->setTooltip (tip);

        for (auto* child : component.getChildren())
            setTooltipOnSubtree (*child, tip);
    }
}

juce::String hintTooltip (const juce::String& hintId, const kvui::ZoneSpeakers& speakers, bool japanese)
{
    juce::String tip, en, ja;

    if (kvui::hintFor (hintId, speakers, en, ja))
        tip = japanese ? ja : en;

    // The separator follows real text only, so an unknown identifier or an empty translation
    // leaves just the gesture help, without a leading separator.
    if (tip.isNotEmpty())
        tip << kvui::kTooltipSeparator;

    return tip + kvui::gestureHelp (japanese);
}

void applyHintTooltips (juce::Component& root, const kvui::ZoneSpeakers& speakers, bool japanese)
{
    // A hinted child visited after its parent overwrites what the parent gave it.
    if (const auto id = kvui::hintIdOf (root); id.isNotEmpty())
        setTooltipOnSubtree (root, hintTooltip (id, speakers, japanese));

    for (auto* child : root.getChildren())
        applyHintTooltips (*child, speakers, japanese);
}

} // namespace kvedit
