#include "Slider.h"

#include <cmath>

namespace kvui
{

namespace
{
    juce::juce_wchar normaliseCharacter (juce::juce_wchar c)
    {
        if (c >= 0xFF01 && c <= 0xFF5E)     // full-width forms of printable ASCII
            return c - 0xFEE0;

        if (c == ',' || c == 0x3002)        // decimal comma, ideographic full stop
            return '.';

        if (c == 0x2013 || c == 0x2014 || c == 0x2015 || c == 0x2212 || c == 0x30FC)
            return '-';

        return c;
    }

    bool isNumberCharacter (juce::juce_wchar c)
    {
        return juce::CharacterFunctions::isDigit (c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
    }
}

double parseTolerantValue (const juce::String& text, double minimum, double maximum, double fallback)
{
    const auto lo = minimum;
    const auto hi = juce::jmax (maximum, minimum);

    juce::String normalised;
    normalised.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        normalised += juce::String::charToString (normaliseCharacter (*p));

    // Take the first run of number characters that holds a digit: a run without one (the "e" of
    // "level", a lone hyphen) is not a number and must not read as zero.
    for (auto p = normalised.getCharPointer(); ! p.isEmpty();)
    {
        if (! isNumberCharacter (*p))
        {
            ++p;
            continue;
        }

        juce::String run;
        bool hasDigit = false;

        for (; ! p.isEmpty() && isNumberCharacter (*p); ++p)
        {
            hasDigit = hasDigit || juce::CharacterFunctions::isDigit (*p);
            run += juce::String::charToString (*p);
        }

        if (! hasDigit)
            continue;

        auto number = run.getCharPointer();
        const auto value = juce::CharacterFunctions::readDoubleValue (number);

        if (! std::isfinite (value))
            return fallback;

        return juce::jlimit (lo, hi, value);
    }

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
