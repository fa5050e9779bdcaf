#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvui
{

/** A framed bar that shows a value within a range, with an optional marker tick.
    Every setter repaints, and only when what it sets has changed.
*/
class BarMeter : public juce::Component
{
public:
    enum Kind
    {
        vertical = 0,       // grows upwards from the bottom
        level = 1,          // grows rightwards from the left
        gainReduction = 2   // spans from the range's zero point to the value, with a tick at zero
    };

    BarMeter();
    ~BarMeter() override;

    void paint (juce::Graphics&) override;

    void setKind (int newKind);

    /** rangeStart shows as an empty bar, rangeEnd as a full one; rangeEnd may lie below rangeStart. */
    void setRange (float rangeStart, float rangeEnd);

    /** Alpha 0 (the default) means the look and feel's accent. */
    void setBarColour (juce::Colour);

    /** Takes the value when it moved by more than the tolerance, repaints, and returns true;
        a smaller move, or a value that is not a number, leaves the meter as it is.
    */
    bool setValue (float newValue, float tolerance = 0.0f);

    void setMarker (float position);
    void setMarkerShown (bool);

    int getKind() const noexcept                 { return kind; }
    float getRangeStart() const noexcept         { return rangeStart; }
    float getRangeEnd() const noexcept           { return rangeEnd; }
    float getValue() const noexcept              { return value; }
    float getMarker() const noexcept             { return marker; }
    bool isMarkerShown() const noexcept          { return showMarker; }
    juce::Colour getBarColour() const noexcept   { return colour; }

private:
    int kind = level;
    float rangeStart = 0.0f;
    float rangeEnd = 100.0f;
    float value = 0.0f;
    float marker = 0.0f;
    bool showMarker = false;
    juce::Colour colour { juce::Colours::transparentBlack };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarMeter)
};

} // namespace kvui
