#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvui
{

/** A framed bar that shows a value within a range, with an optional marker tick.
    The owner sets the fields and repaints.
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

    int kind = level;
    float rangeStart = 0.0f;    // shown as an empty bar
    float rangeEnd = 100.0f;    // shown as a full bar; may lie below rangeStart
    float value = 0.0f;
    float marker = 0.0f;
    bool showMarker = false;

    /** Alpha 0 means the look and feel's accent. */
    juce::Colour colour { juce::Colours::transparentBlack };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarMeter)
};

} // namespace kvui
