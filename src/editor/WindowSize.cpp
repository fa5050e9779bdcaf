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

juce::Rectangle<int> windowSizeFor (int contentWidth, int contentHeight,
                                    std::optional<juce::Rectangle<int>> userArea, float scale)
{
    const auto width = juce::roundToInt ((float) contentWidth * scale);
    const auto height = juce::roundToInt ((float) contentHeight * scale);

    if (! userArea.has_value())
        return { width, height };

    // The margins leave room for the host's own frame and the task bar.
    return { juce::jmin (width, juce::jmax (userArea->getWidth() - 48, juce::roundToInt (minimumWindowWidth * scale))),
             juce::jmin (height, juce::jmax (userArea->getHeight() - 96, juce::roundToInt (minimumWindowHeight * scale))) };
}

std::optional<juce::Rectangle<int>> primaryDisplayUserArea()
{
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

ScopedUserAreaOverride::~ScopedUserAreaOverride()
{
    userAreaOverride() = std::move (previous);
}

} // namespace kvedit
