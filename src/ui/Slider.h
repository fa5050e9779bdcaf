#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvui
{

/** Reads a number out of typed text the way people type it: full-width digits and signs, a comma
    or an ideographic full stop as the decimal point, dashes and the katakana long mark as minus,
    units and words around the number. The result is clamped to minimum ... maximum; text that holds
    no number gives the fallback.
*/
double parseTolerantValue (const juce::String& text, double minimum, double maximum, double fallback);

/** The rotary control inside a knob: Shift while dragging makes it six times finer, and typed
    values go through the tolerant parser unless a parameter attachment brings its own conversion.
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
    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override;

private:
    // The base slider measures a drag from where it started, so a sensitivity change mid-drag would
    // rescale the whole distance and make the value jump. The travel is therefore accumulated here,
    // each movement at the rate in force when it happened, and handed on as an equivalent position.
    juce::Point<float> dragStart, lastDragPosition;
    double dragTravel = 0.0;

    // The value box takes its colours and font from the look and feel in force when it is made.
    // Being added to a parent with another look and feel sends no change, so the slider checks
    // for itself and remakes the box; otherwise it would keep the default scheme's colours.
    juce::WeakReference<juce::LookAndFeel> valueBoxLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Slider)
};

} // namespace kvui
