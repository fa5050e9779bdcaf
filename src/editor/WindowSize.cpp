/*
 * Fits the editor's window to a screen. Unscaled sizes are multiplied by the scale, then held to
 * the free area less a margin. That area can come from the desktop lookup or from a source that a
 * scoped override puts in one shared static slot.
 */
#include "WindowSize.h"

namespace kvedit
{

namespace
{
    UserAreaSource& userAreaOverride()
    {
        static UserAreaSource source;
        return source;
    }
}

namespace
{
    // What the window may take of the screen: room is left for the host's frame and the task bar.
    juce::Rectangle<int> usableArea (juce::Rectangle<int> userArea)
    {
        // Only the size is kept, placed at 0, 0, so intersecting two such rectangles takes the
        // smaller of each side. A 1920 x 1080 area gives 1872 x 984.
        return { juce::jmax (userArea.getWidth() - 48, minimumWindowWidth), juce::jmax (userArea.getHeight() - 96, minimumWindowHeight) };
    }
}

juce::Rectangle<int> smallestWindowFor (std::optional<juce::Rectangle<int>> userArea, float scale)
{
    juce::Rectangle<int> smallest (juce::roundToInt (minimumWindowWidth * scale), juce::roundToInt (minimumWindowHeight * scale));

    if (userArea.has_value())
        smallest = smallest.getIntersection (usableArea (*userArea));

    return smallest;
}

juce::Rectangle<int> windowSizeFor (int contentWidth, int contentHeight,
                                    std::optional<juce::Rectangle<int>> userArea, float scale)
{
    const auto width = juce::roundToInt ((float) contentWidth * scale);
    const auto height = juce::roundToInt ((float) contentHeight * scale);

    if (! userArea.has_value())
        return { width, height };

    const auto usable = usableArea (*userArea).getUnion (smallestWindowFor (userArea, scale));
    // Each side is cut on its own, so the page's proportions may change: on 1920 x 1080, a page of
    // 1320 x 852 at 1.5 goes from 1980 x 1278 to 1872 x 984.
    return { juce::jmin (width, usable.getWidth()), juce::jmin (height, usable.getHeight()) };
}

std::optional<juce::Rectangle<int>> primaryDisplayUserArea()
{
    // An empty source means no override; one that returns nothing stands for no display.
    if (auto& source = userAreaOverride())
        return source();

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea;

    return std::nullopt;
}

ScopedUserAreaOverride::ScopedUserAreaOverride (UserAreaSource source)
    : previous (std::exchange (userAreaOverride(), std::move (source)))
{
}

// Puts back the source found at construction, so nested overrides must end in reverse order.
ScopedUserAreaOverride::~ScopedUserAreaOverride()
{
    userAreaOverride() = std::move (previous);
}

} // namespace kvedit
