#pragma once

#include "ui/Hints.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvedit
{

/** The tooltip of a control with that hint identifier: its guide text in the language, the
    separator, then the gesture help; the gesture help alone when the identifier has no text.
    Zone texts name the speakers given.
*/
juce::String hintTooltip (const juce::String& hintId, const kvui::ZoneSpeakers&, bool japanese);

/** Walks the root and everything below it, parents first, and gives every component that can hold
    a tooltip the one of its nearest hinted ancestor (itself included). Components with no hinted
    ancestor keep their tooltips.
*/
void applyHintTooltips (juce::Component& root, const kvui::ZoneSpeakers&, bool japanese);

} // namespace kvedit
