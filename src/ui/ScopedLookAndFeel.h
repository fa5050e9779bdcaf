#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvui
{

/** Sets a look and feel on a component for as long as this object lives, and clears it again
    when it goes.

    JUCE's look and feel asserts when it is destroyed while a component still points at it.
    Declared right after the look and feel it sets (and after nothing that outlives it), this
    object goes first, so the component lets go on every path out, early returns included.
*/
class ScopedLookAndFeel
{
public:
    ScopedLookAndFeel (juce::Component& target, juce::LookAndFeel& lookAndFeel)
        : component (target)
    {
        component.setLookAndFeel (&lookAndFeel);
    }

    ~ScopedLookAndFeel()
    {
        component.setLookAndFeel (nullptr);
    }

private:
    juce::Component& component;

    JUCE_DECLARE_NON_COPYABLE (ScopedLookAndFeel)
};

} // namespace kvui
