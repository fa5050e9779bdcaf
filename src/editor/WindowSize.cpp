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
                                    std::optional<juce::Rectangle<int>> userArea)
{
    if (! userArea.has_value())
        return { contentWidth, contentHeight };

    // 808 - 48 and 396 - 96 are the smallest window the editor allows.
    return { juce::jmin (contentWidth, juce::jmax (userArea->getWidth(), 808) - 48),
             juce::jmin (contentHeight, juce::jmax (userArea->getHeight(), 396) - 96) };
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
