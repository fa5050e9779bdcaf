#include "Knob.h"
#include "Colours.h"
#include "Hints.h"
#include "Typography.h"

namespace kvui
{

Knob::Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
            const juce::String& captionText, const juce::String& suffix)
    : caption (captionText)
{
    addAndMakeVisible (slider);

    auto* parameter = state.getParameter (parameterId);

    // A knob on an identifier the tree lacks is a typing slip; a release build keeps a plain slider.
    jassert (parameter != nullptr);

    if (parameter != nullptr)
    {
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterId, slider);

        // Double-click (or Alt-click) returns to the default in the parameter's own units.
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()),
                                          juce::ModifierKeys::altModifier);
        slider.setTooltip (parameter->getName (64) + kTooltipSeparator + gestureHelp (false));
    }

    if (suffix.isNotEmpty())
        slider.setTextValueSuffix (" " + suffix);
}

Knob::~Knob() = default;

void Knob::paint (juce::Graphics& g)
{
    const auto strip = juce::jmin (getHeight(), captionHeight);
    drawCaption (g, caption, juce::Rectangle<int> (0, getHeight() - strip, getWidth(), strip).toFloat(),
                 juce::Justification::centred, Colours::mute, 11.5f);
}

void Knob::resized()
{
    const auto w = getWidth();

    if (slider.getTextBoxPosition() != juce::Slider::TextBoxBelow || ! slider.isTextBoxEditable()
         || slider.getTextBoxWidth() != w || slider.getTextBoxHeight() != valueBoxHeight)
    {
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, w, valueBoxHeight);
        slider.setTextBoxIsEditable (true);
    }

    // The slider stops one pixel above the caption strip.
    slider.setBounds (0, 0, w, getHeight() - juce::jmin (getHeight(), captionHeight + 1));
}

} // namespace kvui
