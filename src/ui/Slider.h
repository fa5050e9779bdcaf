#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace kvui
{

/** Reads a number out of typed text the way people type it: full-width digits and signs, a comma
    or an ideographic full stop as the decimal point, dashes and the katakana long mark as minus,
    units and words around the number. The result is clamped to minimum ... maximum; text that holds
    no number gives the fallback.
*/
double parseTolerantValue (const juce::String& text, double minimum, double maximum, double fallback);

/** Where a key press on a focused knob takes its travel (0 to 1): Up and Right 1 % of the travel
    further, Down and Left 1 % back, a tenth of that with Shift; Page Up and Page Down 10 %; Home
    and End the ends. Nothing for any other key, or with Ctrl, Alt or Command held (those are the
    host's). */
std::optional<double> travelForKey (const juce::KeyPress&, double travel);

/** The rotary control inside a knob: Shift while dragging makes it six times finer, typed values
    go through the tolerant parser unless a parameter attachment brings its own conversion, and the
    keys step it when it has the keyboard focus (travelForKey; Delete returns it to its double-click
    value, Return opens the value box for typing).
*/
class Slider : public juce::Slider
{
public:
    /** Pixels of drag for the whole range, normally and with Shift held. */
    static constexpr int normalDragPixels = 220;
    static constexpr int fineDragPixels = 1320;

    Slider();
    ~Slider() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override;

    /** Moves to a value as one step of its own, between onGestureStart and onGestureEnd, as the
        keys, Delete and a menu's reset do. At least one interval moves, so a fine step is never
        lost to the rounding. */
    void stepTo (double newValue);

    /** Called around each step, so that an owner bound to a parameter makes it one host gesture. */
    std::function<void()> onGestureStart, onGestureEnd;

    /** Called for a right-click (or Ctrl-click) instead of a drag. */
    std::function<void (const juce::MouseEvent&)> onContextMenu;

private:
    // The base slider measures a drag from where it started, so a sensitivity change mid-drag would
    // rescale the whole distance and make the value jump. The travel is therefore accumulated here,
    // each movement at the rate in force when it happened, and handed on as an equivalent position.
    juce::Point<float> dragStart, lastDragPosition;
    double dragTravel = 0.0;
    bool pressOpenedMenu = false;

    // The value box takes its colours and font from the look and feel in force when it is made.
    // Being added to a parent with another look and feel sends no change, so the slider checks
    // for itself and remakes the box; otherwise it would keep the default scheme's colours.
    juce::WeakReference<juce::LookAndFeel> valueBoxLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Slider)
};

} // namespace kvui
