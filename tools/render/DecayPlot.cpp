/*
 * Draws level decay curves as a chart with a legend and writes it as a PNG. The time span is
 * chosen first from the curves themselves, and the two mapping lambdas built on it place the grid,
 * curves and labels, so these stay aligned. Curves are cut at the floor both when the span is
 * chosen and when they are drawn. Each curve is split into a solid rendered part and a dashed
 * continuation.
 */
#include "DecayPlot.h"
#include "AtomicFileWrite.h"

#include <cmath>

namespace kvnb::render
{

namespace
{
    constexpr int kWidth = 1200;
    constexpr int kHeight = 720;
    constexpr double kFloorDb = -90.0;

    /** A round time span that holds the longest curve. */
    double chooseTimeSpan (const std::vector<DecayCurve>& curves, double sampleRate)
    {
        // The starting value is the shortest span, so an empty list still gives a usable time
        // axis.
        double longest = 0.5;

        for (const auto& c : curves)
        {
            // Where the curve reaches the floor of the chart, or its end.
            size_t end = c.decayDb.size();

            for (size_t i = 0; i < c.decayDb.size(); ++i)
                if (c.decayDb[i] <= kFloorDb)
                {
                    end = i;
                    break;
                }

            // A curve with its onset at 0.02 s that reaches the floor at sample 96000 of 48000 Hz
            // ends at 2.02 s, so the span becomes 3 s.
            longest = std::max (longest, c.onsetSeconds + static_cast<double> (end) / sampleRate);
        }

        for (auto span : { 0.5, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0, 12.0, 15.0 })
            if (longest <= span)
                return span;

        // Longer curves round up to a multiple of five: 17.3 s gives 20 s.
        return std::ceil (longest / 5.0) * 5.0;
    }

    double gridStep (double span)
    {
        // Takes the finest step that leaves at most 12 divisions: a 3 s span gets 0.25 s, a 20 s
        // span 2 s. Spans over 24 s fall through to 5 s.
        for (auto step : { 0.1, 0.25, 0.5, 1.0, 2.0 })
            if (span / step <= 12.0)
                return step;

        return 5.0;
    }

    juce::String formatSeconds (double seconds)
    {
        // A decay time that could not be measured may arrive as infinity or NaN, and is shown as
        // n/a.
        return std::isfinite (seconds) ? juce::String (seconds, 2) + " s" : juce::String ("n/a");
    }
}

juce::Colour zoneColour (int zone)
{
    static const juce::Colour colours[] { juce::Colour (0xffd9822b), juce::Colour (0xff1f8a9e),
                                          juce::Colour (0xff7a4fbf), juce::Colour (0xff4f9a3a) };
    // Zones outside 0 to 3 take the nearest end's colour instead of reading past the array.
    return colours[juce::jlimit (0, 3, zone)];
}

juce::Image drawDecayPlot (const std::vector<DecayCurve>& curves, double sampleRate, const juce::String& title)
{
    juce::Image image (juce::Image::ARGB, kWidth, kHeight, true);
    juce::Graphics g (image);

    const auto ink = juce::Colour (0xff202428);
    const auto grid = juce::Colour (0xffdde1e6);
    g.fillAll (juce::Colours::white);

    // This leaves a plot of 870 by 590 pixels, with 240 pixels to its right for the legend and the
    // note.
    const juce::Rectangle<float> plot (90.0f, 60.0f, static_cast<float> (kWidth) - 330.0f, static_cast<float> (kHeight) - 130.0f);
    const auto span = chooseTimeSpan (curves, sampleRate);

    auto xOf = [&] (double seconds) { return plot.getX() + static_cast<float> (seconds / span) * plot.getWidth(); };
    // Level and floor are both negative, so their ratio grows downwards: 0 dB lies at the top
    // edge, -90 dB at the bottom and -45 dB halfway.
    auto yOf = [&] (double db)      { return plot.getY() + static_cast<float> (db / kFloorDb) * plot.getHeight(); };

    g.setFont (juce::Font (15.0f));

    // Grid and scales: 10 dB steps down to the floor, round time steps.
    for (double db = 0.0; db >= kFloorDb - 1e-9; db -= 10.0)
    {
        g.setColour (grid);
        g.drawHorizontalLine (juce::roundToInt (yOf (db)), plot.getX(), plot.getRight());
        g.setColour (ink);
        g.drawText (juce::String (juce::roundToInt (db)), juce::Rectangle<float> (plot.getX() - 60.0f, yOf (db) - 9.0f, 52.0f, 18.0f),
                    juce::Justification::centredRight);
    }

    const auto step = gridStep (span);

    // Multiplying the index avoids the rounding error of repeated addition, and the small
    // tolerance keeps the last line at the end of the span.
    for (int i = 0; i * step <= span + 1e-9; ++i)
    {
        const auto t = i * step;
        g.setColour (grid);
        g.drawVerticalLine (juce::roundToInt (xOf (t)), plot.getY(), plot.getBottom());
        g.setColour (ink);
        g.drawText (juce::String (t, step < 1.0 ? 2 : 0), juce::Rectangle<float> (xOf (t) - 30.0f, plot.getBottom() + 6.0f, 60.0f, 18.0f),
                    juce::Justification::centred);
    }

    g.setColour (ink);
    g.drawRect (plot, 1.0f);
    g.drawText ("Time (s)", juce::Rectangle<float> (plot.getX(), plot.getBottom() + 30.0f, plot.getWidth(), 20.0f),
                juce::Justification::centred);
    g.drawText ("Level (dB)", juce::Rectangle<float> (10.0f, plot.getY() - 36.0f, 120.0f, 20.0f),
                juce::Justification::centredLeft);

    g.setFont (juce::Font (19.0f, juce::Font::bold));
    g.drawText (title, juce::Rectangle<float> (plot.getX(), 14.0f, plot.getWidth(), 26.0f), juce::Justification::centredLeft);

    g.setFont (juce::Font (13.0f));
    g.setColour (ink.withAlpha (0.7f));
    g.drawFittedText ("Schroeder backward integral of the energy of each zone's speakers. RT60 from the -5 to -35 dB "
                      "range (T30). Dashed: continued along the measured decay past the end of the render.",
                      juce::Rectangle<int> (static_cast<int> (plot.getRight()) + 24, static_cast<int> (plot.getBottom()) - 120, 210, 120),
                      juce::Justification::bottomLeft, 8);

    // The curves, one point per pixel column, each labelled at its own level so
    // the labels do not sit on one another.
    for (size_t k = 0; k < curves.size(); ++k)
    {
        const auto& curve = curves[k];

        // An empty curve is skipped, but its index still counts, so the other curves keep their
        // label levels and legend rows.
        if (curve.decayDb.empty())
            continue;

        juce::Path rendered, continued;
        // At 48000 Hz a 3 s span takes about 166 samples per pixel. The lower bound of 1 keeps a
        // short span from reading the same sample twice.
        const auto samplesPerPixel = std::max (1.0, span * sampleRate / plot.getWidth());
        const auto renderedSamples = curve.renderedSeconds * sampleRate;

        for (double s = 0.0; s < static_cast<double> (curve.decayDb.size()); s += samplesPerPixel)
        {
            const auto db = curve.decayDb[static_cast<size_t> (s)];
            const auto t = curve.onsetSeconds + s / sampleRate;

            if (t > span)
                break;

            const auto point = juce::Point<float> (xOf (t), yOf (std::max (db, kFloorDb)));
            // The rendered length is counted from the curve's first sample, like s, not from time
            // zero on the chart.
            auto& path = s <= renderedSamples ? rendered : continued;

            if (path.isEmpty())
            {
                // The dashed part starts where the solid part ends.
                if (&path == &continued && ! rendered.isEmpty())
                    path.startNewSubPath (rendered.getCurrentPosition());
                else
                    path.startNewSubPath (point);
            }

            path.lineTo (point);

            // The point on the floor is added before stopping, so the line reaches the bottom
            // edge.
            if (db <= kFloorDb)
                break;
        }

        g.setColour (curve.colour);
        g.strokePath (rendered, juce::PathStrokeType (2.5f));

        if (! continued.isEmpty())
        {
            juce::Path dashed;
            const float dashes[] { 8.0f, 6.0f };
            // The dashed stroke comes back as an outline, 8 pixels drawn and 6 left out, so it is
            // filled and not stroked again.
            juce::PathStrokeType (2.0f).createDashedStroke (dashed, continued, dashes, 2);
            g.fillPath (dashed);
        }

        const auto label = curve.name + "  RT60 " + formatSeconds (curve.rt60Seconds);
        // Labels sit 12 dB apart: -15, -27, -39 and -51 dB for the first four curves.
        const auto labelDb = -15.0 - 12.0 * static_cast<double> (k);
        // If the curve never falls to its label's level, the marker stays at the onset time.
        auto labelTime = curve.onsetSeconds;

        for (size_t i = 0; i < curve.decayDb.size(); ++i)
            if (curve.decayDb[i] <= labelDb)
            {
                labelTime = curve.onsetSeconds + static_cast<double> (i) / sampleRate;
                break;
            }

        // The marker is held at the right edge if the curve reaches that level beyond the span.
        const auto anchor = juce::Point<float> (xOf (std::min (labelTime, span)), yOf (labelDb));
        g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (anchor));
        g.setFont (juce::Font (16.0f, juce::Font::bold));
        g.drawText (label, juce::Rectangle<float> (anchor.x + 10.0f, anchor.y - 10.0f, 220.0f, 20.0f),
                    juce::Justification::centredLeft);

        // The same, in a legend beside the chart.
        const auto legend = juce::Rectangle<float> (plot.getRight() + 24.0f, plot.getY() + 10.0f + 30.0f * static_cast<float> (k), 210.0f, 22.0f);
        // The colour swatch is 18 by 6 pixels and must be filled before the colour changes to ink
        // for the text.
        g.fillRect (legend.withWidth (18.0f).reduced (0.0f, 8.0f));
        g.setColour (ink);
        g.setFont (juce::Font (15.0f));
        g.drawText (label, legend.withTrimmedLeft (26.0f), juce::Justification::centredLeft);
    }

    return image;
}

juce::Result writeDecayPlot (const std::vector<DecayCurve>& curves, double sampleRate,
                             const juce::String& title, const juce::File& target)
{
    const auto image = drawDecayPlot (curves, sampleRate, title);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat format;

    // The PNG is encoded in memory first, so a failure here leaves an existing target untouched.
    if (! format.writeImageToStream (image, png))
        return juce::Result::fail ("cannot encode the plot as PNG");

    return writeFileAtomically (target, png.getData(), png.getDataSize());
}

} // namespace kvnb::render
