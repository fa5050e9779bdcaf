#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvui
{

/** The drawing roles the look and feel reads from a button's "kvRole" property. */
namespace roles
{
    inline constexpr const char* ink = "ink";
    inline constexpr const char* accent = "accent";
    inline constexpr const char* danger = "danger";
}

/** Sets the component's "kvRole" property, which chooses how the look and feel colours it. */
void setRole (juce::Component&, const juce::String& role);

/** The component's "kvRole" property, "ink" when it has none. */
juce::String roleOf (const juce::Component&);

/** Sets the component's "hintId" property: the guide entry that explains it. */
void setHintId (juce::Component&, const juce::String& id);

/** The component's own "hintId" property, empty when it has none. */
juce::String hintIdOf (const juce::Component&);

/** The first non-empty "hintId" of the component or of one of its parents, nearest first;
    empty when none up to the top of the hierarchy has one. A value box inside a knob thus
    explains itself with the knob's text.
*/
juce::String findHintId (const juce::Component*);

} // namespace kvui
