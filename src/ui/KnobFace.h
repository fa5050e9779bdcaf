#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kvui::knobs
{

/** Paints a knob face: a dome lit from the upper left with a knurled rim, a recessed cap shaded
    in the accent's hue, the value arc around it and a pointer.

    sliderPos is the proportional position 0 ... 1; the angles are the rotary start and end in
    radians, clockwise from twelve o'clock. The face scales with the area's shorter side and never
    below 0.4, so a very small area is overdrawn rather than collapsing.

    The dome, which the value does not change, is rendered once per size, accent and pixel scale
    and reused from a small process-wide cache (message thread only); each call draws the shadow,
    the dome's outline, the arc and the pointer onto it. At pixel scales other than 1, 2 and 4,
    where a stored image could not land on whole device pixels, every layer is drawn directly.
*/
void knurledDome (juce::Graphics&, juce::Rectangle<float> area, float sliderPos,
                  float startAngle, float endAngle, juce::Colour accent, bool enabled);

/** The same face with every layer drawn on this call, the picture the cached face reproduces. */
void knurledDomeUncached (juce::Graphics&, juce::Rectangle<float> area, float sliderPos,
                          float startAngle, float endAngle, juce::Colour accent, bool enabled);

/** How many rendered domes the cache holds. */
size_t cachedDomeCount();

} // namespace kvui::knobs
