#include "Slider.h"

#include "TypedNumber.h"

namespace kvui
{

double parseTolerantValue (const juce::String& text, double minimum, double maximum, double fallback)
{
    const auto folded = kvnb::foldTypedText ({ text.toRawUTF8(), text.getNumBytesAsUTF8() });

    if (const auto number = kvnb::findTypedNumber (folded))
        return juce::jlimit (minimum, juce::jmax (maximum, minimum), number->value);

    return fallback;
}

//==============================================================================
Slider::Slider()
{
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::TextBoxBelow, false, 96, 20);
    setTextBoxIsEditable (true);
    setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    setMouseDragSensitivity (normalDragPixels);
    setPopupDisplayEnabled (false, false, nullptr);
    setScrollWheelEnabled (false);

    valueFromTextFunction = [this] (const juce::String& text)
    {
        return parseTolerantValue (text, getMinimum(), getMaximum(), getValue());
    };

    valueBoxLookAndFeel = &getLookAndFeel();
}

Slider::~Slider() = default;

void Slider::mouseDown (const juce::MouseEvent& e)
{
    setMouseDragSensitivity (e.mods.isShiftDown() ? fineDragPixels : normalDragPixels);
    dragStart = lastDragPosition = e.position;
    dragTravel = 0.0;

    juce::Slider::mouseDown (e);
}

void Slider::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    const auto pixels = e.mods.isShiftDown() ? fineDragPixels : normalDragPixels;
    setMouseDragSensitivity (pixels);

    // Up and right both increase, as in the base slider's horizontal-and-vertical drag.
    dragTravel += ((e.position.x - lastDragPosition.x) + (lastDragPosition.y - e.position.y)) / (double) pixels;
    lastDragPosition = e.position;

    juce::Slider::mouseDrag (e.withNewPosition (dragStart + juce::Point<float> ((float) (dragTravel * pixels), 0.0f)));
}

void Slider::lookAndFeelChanged()
{
    juce::Slider::lookAndFeelChanged();
    valueBoxLookAndFeel = &getLookAndFeel();
}

void Slider::parentHierarchyChanged()
{
    juce::Slider::parentHierarchyChanged();

    if (valueBoxLookAndFeel.get() != &getLookAndFeel())
        lookAndFeelChanged();
}

} // namespace kvui
