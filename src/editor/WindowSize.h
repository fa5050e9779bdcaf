#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace kvedit
{

/** The editor's page sizes: the compact form shows the top three bands, the expanded form all. */
constexpr int compactContentWidth = 1060, compactContentHeight = 462;
constexpr int expandedContentWidth = 1320, expandedContentHeight = 852;

/** The smallest and largest window, at a scale of 1. */
constexpr int minimumWindowWidth = 760, minimumWindowHeight = 300;
constexpr int maximumWindowWidth = 2400, maximumWindowHeight = 1800;

/** The smallest window at the scale, in the screen's units: the smallest window scaled, but no
    larger than the screen's free area less a margin allows (the unscaled smallest window being
    the floor even on a tiny screen).
*/
juce::Rectangle<int> smallestWindowFor (std::optional<juce::Rectangle<int>> userArea, float scale = 1.0f);

/** The window for a page of that size drawn at the scale, on a screen whose free area (without
    menu and task bars) is the given one: the scaled page itself where it fits, else the screen
    less a margin, never below the smallest window. With no screen known the scaled page itself.
    Sizes are in the screen's units.
*/
juce::Rectangle<int> windowSizeFor (int contentWidth, int contentHeight,
                                    std::optional<juce::Rectangle<int>> userArea, float scale = 1.0f);

/** Where the window size rule learns the screen it opens on. */
using UserAreaSource = std::function<std::optional<juce::Rectangle<int>>()>;

/** The primary display's user area, or nothing when no display is known. */
std::optional<juce::Rectangle<int>> primaryDisplayUserArea();

/** Replaces the display lookup while it lives, so a test can give the editor any screen or none. */
class ScopedUserAreaOverride
{
public:
    explicit ScopedUserAreaOverride (UserAreaSource source);
    ~ScopedUserAreaOverride();

private:
    UserAreaSource previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedUserAreaOverride)
};

} // namespace kvedit
