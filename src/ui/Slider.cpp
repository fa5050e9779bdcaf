/*
 * Adds fine dragging, key steps, typed values and a context menu hook to JUCE's rotary slider.
 * Drags are accumulated here and passed to the base class as a made-up mouse position, while keys
 * are turned into a travel, then a value, and go through stepTo, which wraps each change in the
 * gesture callbacks. A press that goes to the context menu is kept from the base class until its
 * button is released.
 */
#include "Slider.h"

#include "TypedNumber.h"

#include <cmath>

namespace kvui
{

double parseTolerantValue (const juce::String& text, double minimum, double maximum, double fallback)
{
    const auto folded = kvnb::foldTypedText ({ text.toRawUTF8(), text.getNumBytesAsUTF8() });

    // The inner jmax keeps the limits in order, which jlimit requires; with a maximum below the
    // minimum the result is the minimum.
    if (const auto number = kvnb::findTypedNumber (folded))
        return juce::jlimit (minimum, juce::jmax (maximum, minimum), number->value);

    return fallback;
}

std::optional<double> travelForKey (const juce::KeyPress& key, double travel)
{
    const auto mods = key.getModifiers();

    if (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return std::nullopt;

    // Shift refines the arrow keys alone; the page keys move 0.1 with or without it.
    const auto fine = mods.isShiftDown() ? 0.001 : 0.01;
    const auto code = key.getKeyCode();
    // Stays empty for an unhandled key, which the caller must be able to tell from a travel of 0.
    std::optional<double> moved;

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)         moved = travel + fine;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)   moved = travel - fine;
    else if (code == juce::KeyPress::pageUpKey)                                    moved = travel + 0.1;
    else if (code == juce::KeyPress::pageDownKey)                                  moved = travel - 0.1;
    else if (code == juce::KeyPress::homeKey)                                      moved = 0.0;
    else if (code == juce::KeyPress::endKey)                                       moved = 1.0;

    if (moved.has_value())
        moved = juce::jlimit (0.0, 1.0, *moved);

    return moved;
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
    setWantsKeyboardFocus (true);

    // One Tab stop: the editable value box inside would ask for the focus too, and open its
    // editor whenever Tab passed through. Return opens it instead.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    // The current value is the fallback, so text without a number leaves the slider where it is.
    valueFromTextFunction = [this] (const juce::String& text)
    {
        return parseTolerantValue (text, getMinimum(), getMaximum(), getValue());
    };

    valueBoxLookAndFeel = &getLookAndFeel();
}

Slider::~Slider() = default;

void Slider::mouseDown (const juce::MouseEvent& e)
{
    // The base slider would start a drag on a right-click without its own menu.
    pressOpenedMenu = e.mods.isPopupMenu() && onContextMenu != nullptr;

    // A disabled slider swallows the press too, without calling the menu. The flag stays set until
    // mouseUp, so the drag and release of this press are ignored as well.
    if (pressOpenedMenu)
    {
        if (isEnabled())
            onContextMenu (e);

        return;
    }

    setMouseDragSensitivity (e.mods.isShiftDown() ? fineDragPixels : normalDragPixels);
    dragStart = lastDragPosition = e.position;
    dragTravel = 0.0;

    juce::Slider::mouseDown (e);
}

void Slider::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled() || pressOpenedMenu)
        return;

    const auto pixels = e.mods.isShiftDown() ? fineDragPixels : normalDragPixels;
    setMouseDragSensitivity (pixels);

    // Up and right both increase, as in the base slider's horizontal-and-vertical drag.
    dragTravel += ((e.position.x - lastDragPosition.x) + (lastDragPosition.y - e.position.y)) / (double) pixels;
    lastDragPosition = e.position;

    // The base class divides the distance by the sensitivity just set, which undoes the
    // multiplication here. After 110 normal pixels (0.5) and 132 fine ones (0.1) it gets a
    // position 792 pixels right of the start, and 792 / 1320 is 0.6.
    juce::Slider::mouseDrag (e.withNewPosition (dragStart + juce::Point<float> ((float) (dragTravel * pixels), 0.0f)));
}

void Slider::mouseUp (const juce::MouseEvent& e)
{
    if (pressOpenedMenu)
    {
        // The base class never saw this press begin, so it isn't told of the release either.
        pressOpenedMenu = false;
        return;
    }

    juce::Slider::mouseUp (e);
}

bool Slider::keyPressed (const juce::KeyPress& key)
{
    if (! isEnabled())
        return false;

    const auto code = key.getKeyCode();
    const auto plain = ! key.getModifiers().isAnyModifierKeyDown();

    if (plain && (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) && isDoubleClickReturnEnabled())
    {
        stepTo (getDoubleClickReturnValue());
        return true;
    }

    if (plain && code == juce::KeyPress::returnKey && isTextBoxEditable() && isShowing())
    {
        showTextBox();
        return true;
    }

    // Steps are taken in travel rather than in value, so on a skewed range each press still turns
    // the knob by the same amount.
    if (const auto travel = travelForKey (key, valueToProportionOfLength (getValue())))
    {
        stepTo (proportionOfLengthToValue (*travel));
        return true;
    }

    // Tab and everything else go on to the page and the host.
    return false;
}

void Slider::stepTo (double newValue)
{
    const auto current = getValue();
    const auto interval = getInterval();
    // Rounds to the grid counted from the minimum. The clamp matters when the range is no whole
    // number of intervals: with 0 to 1 in steps of 0.4, a value of 1 rounds to 1.2 and comes back
    // to 1.
    const auto snapped = [this, interval] (double v)
    {
        if (interval > 0.0)
            v = getMinimum() + interval * std::round ((v - getMinimum()) / interval);

        return juce::jlimit (getMinimum(), getMaximum(), v);
    };

    // The interval comes from a float range, so the grid is only nearly where the value sits.
    const auto same = [this] (double a, double b) { return std::abs (a - b) <= 1.0e-6 * (getMaximum() - getMinimum()); };
    auto target = snapped (newValue);

    // A request that rounds back to the current value is pushed one interval its own way: on 0 to
    // 10 in steps of 1, going from 5 to 5.01 gives 6.
    if (same (target, current) && ! same (newValue, current))
        target = snapped (current + (newValue > current ? interval : -interval));

    // Already there, for instance at an end of the range, so no empty gesture is opened.
    if (same (target, current))
        return;

    if (onGestureStart != nullptr)
        onGestureStart();

    // Synchronous, so that listeners hear the change before the gesture ends.
    setValue (target, juce::sendNotificationSync);

    if (onGestureEnd != nullptr)
        onGestureEnd();
}

void Slider::lookAndFeelChanged()
{
    juce::Slider::lookAndFeelChanged();
    valueBoxLookAndFeel = &getLookAndFeel();
}

void Slider::parentHierarchyChanged()
{
    juce::Slider::parentHierarchyChanged();

    // The override records the new look and feel, so further moves under the same one don't remake
    // the box.
    if (valueBoxLookAndFeel.get() != &getLookAndFeel())
        lookAndFeelChanged();
}

} // namespace kvui
