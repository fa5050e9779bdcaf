/*
 * Draws a number with its unit, detail line, caption and underline, splitting the height from the
 * bottom up and leaving the number what the two strips don't take. The setters store a field and
 * ask for a repaint when it differs; paint works everything out afresh from those fields and the
 * current size, so there is no layout to keep in step.
 */
#include "Readout.h"

#include "Colours.h"
#include "Fonts.h"
#include "LookAndFeel.h"
#include "Typography.h"

namespace kvui
{

Readout::Readout() = default;
Readout::~Readout() = default;

void Readout::setCaption (const juce::String& newCaption)
{
    if (newCaption != caption)
    {
        caption = newCaption;
        repaint();
    }
}

void Readout::setDetail (const juce::String& newDetail)
{
    if (newDetail != detail)
    {
        detail = newDetail;
        repaint();
    }
}

void Readout::setValue (const juce::String& newValueText, const juce::String& newUnit)
{
    if (newValueText != valueText || newUnit != unit)
    {
        valueText = newValueText;
        unit = newUnit;
        repaint();
    }
}

void Readout::setValueSize (float newSize)
{
    if (newSize != valueSize)
    {
        valueSize = newSize;
        repaint();
    }
}

void Readout::setUnderline (bool shouldUnderline)
{
    if (shouldUnderline != underline)
    {
        underline = shouldUnderline;
        repaint();
    }
}

void Readout::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto& fonts = Fonts::get();

    // A height of 80 gives caption 18, detail 18 and number 44; at 30 the caption keeps 18, the
    // detail gets 12 and the number area shrinks to nothing.
    const auto c1 = juce::jmin (h, 18.0f);
    drawCaption (g, caption, { 0.0f, h - c1, w, c1 }, juce::Justification::centredLeft, Colours::mute, 11.5f);

    // Taken off even when there is no detail, so the number stays put as the detail comes and
    // goes.
    const auto c2 = juce::jmin (h - c1, 18.0f);
    const auto t = h - c1 - c2;

    if (detail.isNotEmpty())
    {
        g.setColour (Colours::mute);
        g.setFont (fonts.grotesk (12.5f, false, 0.0f));
        g.drawText (detail, juce::Rectangle<float> (0.0f, t, w, c2), juce::Justification::centredLeft);
    }

    const auto numberFont = fonts.grotesk (valueSize, true, 0.0f);
    // Measured in the font it is drawn with, because both the unit's start and the underline's
    // length follow from it.
    const auto tw = measureText (numberFont, valueText);
    g.setColour (Colours::ink);
    g.setFont (numberFont);
    g.drawText (valueText, juce::Rectangle<float> (0.0f, 0.0f, w, t), juce::Justification::bottomLeft);

    // The unit sits just after the number, its baseline raised a little so it reads as a suffix.
    if (unit.isNotEmpty())
    {
        g.setColour (Colours::mute);
        g.setFont (fonts.grotesk (13.5f, false, 0.0f));
        g.drawText (unit, juce::Rectangle<float> (tw + 6.0f, 0.0f,
                                                  juce::jmax (0.0f, w - tw - 6.0f),
                                                  juce::jmax (0.0f, t - 0.12f * valueSize)),
                    juce::Justification::bottomLeft);
    }

    if (underline)
    {
        if (auto* lf = LookAndFeel::of (*this))
            g.setColour (lf->accent);

        // The number's own width, cut at the component's edge when the number is wider.
        g.fillRect (juce::Rectangle<float> (0.0f, t + 1.0f, juce::jmin (w, tw), 3.0f));
    }
}

} // namespace kvui
