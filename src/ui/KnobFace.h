#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kvui::knobs
{

/** Paints a knob face: a dome lit from the upper left with a knurled rim, a recessed cap shaded
    in the accent's hue, the value arc around it and a pointer.

    sliderPos is the proportional position 0 ... 1; the angles are the rotary start and end in
    radians, clockwise from twelve o'clock. The face scales with the area's shorter side and never
    below 0.4, so a very small area is overdrawn rather than collapsing.
*/
void knurledDome (juce::Graphics&, juce::Rectangle<float> area, float sliderPos,
                  float startAngle, float endAngle, juce::Colour accent, bool enabled);

} // namespace kvui::knobs
