#include "ComponentProperties.h"

namespace kvui
{

namespace
{
    // Identifiers live in a process-wide string pool; made once, on first use.
    const juce::Identifier& roleProperty()
    {
        static const juce::Identifier id ("kvRole");
        return id;
    }

    const juce::Identifier& hintIdProperty()
    {
        static const juce::Identifier id ("hintId");
        return id;
    }

    const juce::Identifier& flatBackgroundProperty()
    {
        static const juce::Identifier id ("kvFlatBackground");
        return id;
    }
}

void setRole (juce::Component& component, const juce::String& role)
{
    component.getProperties().set (roleProperty(), role);
}

juce::String roleOf (const juce::Component& component)
{
    const auto* role = component.getProperties().getVarPointer (roleProperty());
    return role != nullptr ? role->toString() : juce::String (roles::ink);
}

void setHintId (juce::Component& component, const juce::String& id)
{
    component.getProperties().set (hintIdProperty(), id);
}

juce::String hintIdOf (const juce::Component& component)
{
    const auto* id = component.getProperties().getVarPointer (hintIdProperty());
    return id != nullptr ? id->toString() : juce::String();
}

juce::String findHintId (const juce::Component* component)
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
    {
        const auto id = hintIdOf (*c);

        if (id.isNotEmpty())
            return id;
    }

    return {};
}

void setFlatBackground (juce::Component& component, juce::Colour colour)
{
    component.getProperties().set (flatBackgroundProperty(), (juce::int64) colour.getARGB());
}

std::optional<juce::Colour> findFlatBackground (const juce::Component* component)
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
    {
        if (c->getAlpha() < 1.0f)
            return std::nullopt;

        if (const auto* colour = c->getProperties().getVarPointer (flatBackgroundProperty()))
            return juce::Colour ((juce::uint32) (juce::int64) *colour);
    }

    return std::nullopt;
}

} // namespace kvui
