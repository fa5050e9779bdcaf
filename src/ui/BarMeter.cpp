/*
 * Draws a framed bar whose length, zero point and marker all go through proportion(), which maps a
 * value to 0 ... 1 within the range. The setters store state and ask for a repaint; paint() then
 * works everything out afresh from the fields. Its drawing order matters: background, bar, frame,
 * then marker, each over the last.
 */
#include "BarMeter.h"

#include "Colours.h"
#include "LookAndFeel.h"

namespace kvui
{

namespace
{
    // Where v lies in the range, 0 ... 1; a range of no width shows an empty bar.
    float proportion (float v, float start, float end)
    {
        // The span is negative for a reversed range and the division still works: from 0 to -20, a
        // value of -5 gives -5 / -20 = 0.25.
        const auto span = end - start;

        if (span == 0.0f || ! std::isfinite (span))
            return 0.0f;

        const auto f = (v - start) / span;
        // NaN needs its own test, since jlimit compares with both ends and would hand it through.
        return std::isnan (f) ? 0.0f : juce::jlimit (0.0f, 1.0f, f);
    }
}

BarMeter::BarMeter() = default;
BarMeter::~BarMeter() = default;

void BarMeter::setKind (int newKind)
{
    if (newKind != kind)
    {
        kind = newKind;
        repaint();
    }
}

void BarMeter::setRange (float newStart, float newEnd)
{
    if (newStart != rangeStart || newEnd != rangeEnd)
    {
        rangeStart = newStart;
        rangeEnd = newEnd;
        repaint();
    }
}

void BarMeter::setBarColour (juce::Colour newColour)
{
    if (newColour != colour)
    {
        colour = newColour;
        repaint();
    }
}

// The move is measured from the last value taken, so slow drift is not lost: with a tolerance of
// 0.5, steps to 0.2 and 0.4 are refused, and 0.6 is taken.
bool BarMeter::setValue (float newValue, float tolerance)
{
    // Written so that a NaN on either side compares false and changes nothing.
    if (! (std::abs (newValue - value) > tolerance))
        return false;

    value = newValue;
    repaint();
    return true;
}

void BarMeter::setMarker (float position)
{
    if (position != marker)
    {
        // Kept even while the marker is hidden, so that showing it later draws it at the current
        // position.
        marker = position;

        if (showMarker)
            repaint();
    }
}

void BarMeter::setMarkerShown (bool shouldShow)
{
    if (shouldShow != showMarker)
    {
        showMarker = shouldShow;
        repaint();
    }
}

void BarMeter::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const juce::Rectangle<float> r (0.7f, 0.7f, w - 1.4f, h - 1.4f);
    const auto iw = juce::jmax (0.0f, w - 2.8f);
    const auto ih = juce::jmax (0.0f, h - 2.8f);

    g.setColour (Colours::cream);
    g.fillRect (r);

    const auto f = proportion (value, rangeStart, rangeEnd);

    auto barColour = Colours::ink;

    // Alpha 0 selects the accent; ink remains when no look and feel of the expected type is found.
    if (colour.getAlpha() != 0)
        barColour = colour;
    else if (auto* lf = LookAndFeel::of (*this))
        barColour = lf->accent;

    g.setColour (barColour);

    switch (kind)
    {
        case vertical:
        {
            const auto fh = f * ih;
            g.fillRect (juce::Rectangle<float> (2.1f, 2.1f + ih - fh, iw, fh));
            break;
        }

        case gainReduction:
        {
            // A range without zero clamps this to its nearer end. From -20 to 0, a value of -5
            // gives f = 0.75 and z = 1, so the bar fills the right quarter.
            const auto z = proportion (0.0f, rangeStart, rangeEnd);
            const auto x0 = juce::jmin (f, z) * iw + 2.1f;
            const auto x1 = juce::jmax (f, z) * iw + 2.1f;
            g.fillRect (juce::Rectangle<float> (x0, 2.1f, x1 - x0, ih));

            g.setColour (Colours::ink);
            g.fillRect (juce::Rectangle<float> (z * iw + 2.1f - 0.5f, -2.3f, 1.0f, h + 4.6f));
            break;
        }

        case level:
        default:
            g.fillRect (juce::Rectangle<float> (2.1f, 2.1f, f * iw, ih));
            break;
    }

    g.setColour (Colours::ink);
    // Drawn after the bar, because a full bar reaches w - 0.7 and so runs beneath the frame's
    // right edge.
    g.drawRect (r, 1.4f);

    // The marker overshoots the frame on both sides; the component's bounds clip it.
    if (showMarker)
    {
        const auto fm = proportion (marker, rangeStart, rangeEnd);

        // The marker is 2 px thick; taking off 1 centres it on its position.
        if (kind == vertical)
            g.fillRect (juce::Rectangle<float> (-4.3f, (h - 1.4f) + 0.7f - fm * (h - 1.4f) - 1.0f, w + 8.6f, 2.0f));
        else
            g.fillRect (juce::Rectangle<float> (fm * (w - 1.4f) + 0.7f - 1.0f, -4.3f, 2.0f, h + 8.6f));
    }
}

} // namespace kvui
