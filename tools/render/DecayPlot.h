#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace kvnb::render
{

/** One energy decay curve to draw, with its measured reverb time. */
struct DecayCurve
{
    juce::String name;               // "Front"
    std::vector<double> decayDb;     // from the onset on, 0 dB first
    double onsetSeconds = 0.0;
    double rt60Seconds = 0.0;        // NaN: not measurable
    double renderedSeconds = 0.0;    // from the onset; past it the curve rests on continued decay
    juce::Colour colour;
};

/** The decay curves on a level (dB) against time (s) chart, each labelled with
    its RT60; the continued part of a curve is dashed. Drawn into an image: no
    window or display is needed. */
juce::Image drawDecayPlot (const std::vector<DecayCurve>& curves, double sampleRate, const juce::String& title);

/** Draws the chart and saves it as PNG, through a temporary file. */
juce::Result writeDecayPlot (const std::vector<DecayCurve>& curves, double sampleRate,
                             const juce::String& title, const juce::File& target);

/** The colour of a zone's curve, zone 0 to 3. */
juce::Colour zoneColour (int zone);

} // namespace kvnb::render
