/*
 * Stores drawing roles and guide ids as named properties on components, so a component needs no
 * special base class to carry them. Setters and getters share one identifier per property, which
 * keeps the names in step. Setting a property does not repaint the component.
 */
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
}

void setRole (juce::Component& component, const juce::String& role)
{
    component.getProperties().set (roleProperty(), role);
}

juce::String roleOf (const juce::Component& component)
{
    const auto* role = component.getProperties().getVarPointer (roleProperty());
    // Only a missing property falls back to ink; a stored empty string is returned as it is.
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
    // An empty id does not end the climb, and a null component gives an empty result.
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
    {
        const auto id = hintIdOf (*c);

        if (id.isNotEmpty())
            return id;
    }

    return {};
}

} // namespace kvui
