#include "ChoiceSegment.h"
#include "ComponentProperties.h"
#include "Hints.h"
#include "KeyboardFocus.h"

#include <cmath>

namespace kvui
{

juce::Array<juce::Rectangle<int>> segmentBounds (const juce::StringArray& texts, int w, int h)
{
    juce::Array<double> weights;
    double total = 0.0;

    for (const auto& text : texts)
    {
        const auto weight = 8.2 * (double) text.length() + 22.0;
        weights.add (weight);
        total += weight;
    }

    const auto scale = total > 0.0 ? (double) w / total : 1.0;

    // Rounding a running position (not each width) keeps the total exact; ties go to even so
    // neither side of the row is favoured.
    const auto roundEven = [] (double v) { return (int) std::nearbyint (v); };

    juce::Array<juce::Rectangle<int>> bounds;
    double position = 0.0;

    for (int i = 0; i < weights.size(); ++i)
    {
        const auto x = roundEven (position);
        position += weights[i] * scale;
        const auto width = roundEven (position) - x + (i < weights.size() - 1 ? 1 : 0);
        bounds.add ({ x, 0, width, h });
    }

    return bounds;
}

//==============================================================================
ChoiceSegment::ChoiceSegment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                              const juce::StringArray& labels)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (parameterId));

    // Segments stand for choice indices, so anything but a choice parameter gets none; in a debug
    // build that is a slip worth stopping for.
    jassert (choice != nullptr);

    if (choice == nullptr)
        return;

    const auto names = labels.isEmpty() ? choice->choices : labels;

    for (int i = 0; i < names.size(); ++i)
    {
        auto* button = buttons.add (new juce::TextButton (names[i].toUpperCase()));
        setRole (*button, roles::accent);

        // The lit segment is whatever the parameter says, never the click itself.
        button->setClickingTogglesState (false);
        focusFromKeyboardOnly (*button);
        button->setTooltip (choice->getName (80) + kTooltipSeparator + names[i]);
        button->onClick = [this, i]
        {
            if (attachment != nullptr)
                attachment->setValueAsCompleteGesture ((float) i);
        };

        addAndMakeVisible (button);
    }

    attachment = std::make_unique<juce::ParameterAttachment> (*choice, [this] (float value) { showChoice (value); }, nullptr);
    attachment->sendInitialUpdate();
}

ChoiceSegment::~ChoiceSegment() = default;

void ChoiceSegment::showChoice (float value)
{
    const auto index = (int) std::lroundf (value);

    for (int j = 0; j < buttons.size(); ++j)
        buttons[j]->setToggleState (j == index, juce::dontSendNotification);
}

void ChoiceSegment::resized()
{
    juce::StringArray texts;

    for (auto* button : buttons)
        texts.add (button->getButtonText());

    const auto bounds = segmentBounds (texts, getWidth(), getHeight());

    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setBounds (bounds[i]);
}

} // namespace kvui
