#include "PagePainter.h"

#include "MeterTexts.h"
#include "ZoneTexts.h"
#include "ui/Colours.h"
#include "ui/Fonts.h"
#include "ui/Typography.h"

namespace kvedit
{

namespace Colours = kvui::Colours;

namespace
{
    using Box = juce::Rectangle<float>;

    const auto left = juce::Justification::centredLeft;
    const auto right = juce::Justification::centredRight;

    void paintZoneWetRows (juce::Graphics& g, const PageView& view, float R)
    {
        const auto& meters = *view.meters;

        for (int i = 0; i < 4; ++i)
        {
            const auto y = (float) (96 + 32 * i);
            const auto present = hasZone (meters.layoutIndex, i);

            kvui::drawCaption (g, zoneWetCaption (i, meters.layoutIndex), Box (632.0f, y + 2.0f, 126.0f, 20.0f),
                               left, present ? Colours::ink : Colours::hair, 10.5f);

            g.setFont (kvui::Fonts::get().grotesk (12.5f, false, 0.0f));
            g.setColour (present ? Colours::ink : Colours::mute);
            g.drawText (wetPercentText (meters.zoneWet[(size_t) i]), Box (R + 160.0f, y, 50.0f, 22.0f), right, false);
        }
    }

    void paintGuardLine (juce::Graphics& g, const PageView& view)
    {
        const Box area (882.0f, 303.0f, 150.0f, 14.0f);
        const auto& meters = *view.meters;

        // The expanded page says this in its own Clarity guard section.
        if (meters.guardEngaged && ! view.expanded)
        {
            g.setColour (Colours::reverb);
            g.setFont (kvui::Fonts::get().sans (10.5f, true, 0.1f));
            g.drawText (guardDuckText (meters.guardReduction), area, left, false);
        }
        else
        {
            kvui::drawCaption (g, "guard GR", area, left, Colours::mute, 10.5f);
        }
    }

    void paintExpandedBands (juce::Graphics& g, const PageView& view, float R)
    {
        const auto& meters = *view.meters;
        const auto present = hasZone (meters.layoutIndex, view.selectedZone);

        g.setColour (Colours::ink);
        g.fillRect (Box (262.0f, 346.0f, R - 52.0f, 1.0f));

        kvui::drawSectionHeader (g, juce::String::fromUTF8 ("Zone  \xc2\xb7  ") + zoneDetailName (view.selectedZone, meters.layoutIndex),
                                 Box (262.0f, 352.0f, 812.0f, 16.0f));
        kvui::drawSectionHeader (g, "Room", Box (1082.0f, 352.0f, R - 872.0f, 16.0f));
        kvui::drawCaption (g, zoneDetailCaption (present), Box (262.0f, 499.0f, 812.0f, 16.0f), left, Colours::mute, 11.0f);

        kvui::drawSectionHeader (g, "Ducker", Box (262.0f, 528.0f, 340.0f, 16.0f));
        kvui::drawSectionHeader (g, "Clarity guard", Box (642.0f, 528.0f, 620.0f, 16.0f));
        kvui::drawSectionHeader (g, "LFE", Box (262.0f, 716.0f, 240.0f, 16.0f));

        kvui::drawCaption (g, "C80 below the threshold ducks the 200-800 Hz band of the reverb tail; direct sound stays",
                           Box (642.0f, 555.0f, 620.0f, 16.0f), left, Colours::mute, 11.0f);

        g.setFont (kvui::Fonts::get().grotesk (12.0f, false, 0.0f));
        g.setColour (meters.guardEngaged ? Colours::reverb : Colours::mute);
        g.drawText (guardStateText (meters.guardEngaged, meters.guardReduction), Box (642.0f, 730.0f, 300.0f, 16.0f), left, false);

        kvui::drawCaption (g, "ducker follows the dry input and only lifts the late tail",
                           Box (262.0f, 693.0f, 380.0f, 15.0f), left, Colours::mute, 10.5f);
    }
}

void paintPage (juce::Graphics& g, const PageView& view)
{
    jassert (view.meters != nullptr);

    if (view.meters == nullptr)
        return;

    const auto Hc = (float) view.contentHeight;
    const auto R = (float) bandRight (view.contentWidth);

    g.setColour (Colours::ink);
    g.fillRect (Box (262.0f, 62.0f, R - 52.0f, 1.5f));

    kvui::drawSectionHeader (g, "Space", Box (262.0f, 66.0f, 336.0f, 16.0f));
    kvui::drawSectionHeader (g, "Zone wet contribution", Box (632.0f, 66.0f, R - 422.0f, 16.0f));
    paintZoneWetRows (g, view, R);

    kvui::drawSectionHeader (g, "Zone detail", Box (262.0f, 226.0f, 448.0f, 16.0f));
    kvui::drawSectionHeader (g, "Binaural clarity guard", Box (732.0f, 226.0f, R - 522.0f, 16.0f));
    kvui::drawCaption (g, juce::String::fromUTF8 ("direct / reverberant  \xc2\xb7  500 Hz - 2 kHz"),
                       Box (732.0f, 331.0f, 340.0f, 15.0f), left, Colours::mute, 11.0f);
    paintGuardLine (g, view);
    kvui::drawCaption (g, "Select a zone to open its detail", Box (262.0f, 331.0f, 460.0f, 15.0f), left, Colours::mute, 11.0f);

    if (view.expanded)
        paintExpandedBands (g, view, R);

    g.setColour (Colours::ink);
    g.fillRect (Box (262.0f, Hc - 68.0f, R - 52.0f, 1.0f));

    kvui::drawCaption (g, statusLine (*view.meters, view.layoutName), Box (262.0f, Hc - 63.0f, (R - 52.0f) * 0.5f, 20.0f),
                       left, Colours::mute, 11.0f);

    g.setColour (Colours::ink);
    g.setFont (kvui::Fonts::get().grotesk (12.0f, true, 0.11f));
    g.drawText ("KORVANE", Box (R + 126.0f, Hc - 62.0f, 84.0f, 18.0f), right, false);
}

LiveBand liveBand (int contentWidth, int contentHeight, int pageWidth, int pageHeight)
{
    const auto rightEdge = juce::jmin (pageWidth, bandRight (contentWidth) + 210);

    if (rightEdge < 262)
        return {};

    const auto bodyBottom = juce::jmin (pageHeight, juce::jmax (contentHeight, 80));
    const auto stripTop = juce::jmax (contentHeight - 36, 0);
    const auto stripBottom = juce::jmin (pageHeight, contentHeight);

    return { juce::Rectangle<int>::leftTopRightBottom (262, 80, rightEdge, juce::jmax (80, bodyBottom)),
             juce::Rectangle<int>::leftTopRightBottom (262, stripTop, rightEdge, juce::jmax (stripTop, stripBottom)) };
}

} // namespace kvedit
