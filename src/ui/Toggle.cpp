#include "Toggle.h"
#include "ComponentProperties.h"
#include "Hints.h"
#include "KeyboardFocus.h"

namespace kvui
{

Toggle::Toggle (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                const juce::String& buttonText, const juce::String& role)
    : juce::ToggleButton (buttonText)
{
    setRole (*this, role);
    focusFromKeyboardOnly (*this);

    auto* parameter = state.getParameter (parameterId);

    // A toggle on an identifier the tree lacks is a typing slip; a release build keeps it unbound.
    jassert (parameter != nullptr);

    setTooltip (buttonText + kTooltipSeparator + (parameter != nullptr ? parameter->getName (80) : juce::String()));

    if (parameter != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, parameterId, *this);
}

Toggle::~Toggle() = default;

} // namespace kvui
