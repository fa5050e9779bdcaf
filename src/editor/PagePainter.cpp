#include "PagePainter.h"

#include "MeterTexts.h"
#include "ZoneTexts.h"
#include "ui/Colours.h"
#include "ui/Fonts.h"
#include "ui/Typography.h"

namespace kvedit
{

namespace Colours = kvui::Colours;

namespace texts
{
    // Headers are drawn in bold capitals, captions in capitals; the wordmark in the grotesque.
    const char* const space = "Space";
    const char* const zoneWet = "Zone wet contribution";
    const char* const zoneDetail = "Zone detail";
    const char* const binauralGuard = "Binaural clarity guard";
    const char* const c80Band = "direct / reverberant  \xc2\xb7  500 Hz - 2 kHz";
    const char* const guardCaption = "guard GR";
    const char* const selectZone = "Select a zone to open its detail";
    const char* const zoneHeaderPrefix = "Zone  \xc2\xb7  ";
    const char* const room = "Room";
    const char* const ducker = "Ducker";
    const char* const clarityGuard = "Clarity guard";
    const char* const lfe = "LFE";
    const char* const guardExplained = "C80 below the threshold ducks the 200-800 Hz band of the reverb tail; direct sound stays";
    const char* const duckerExplained = "ducker follows the dry input and only lifts the late tail";
    const char* const wordmark = "KORVANE";
}

float captionSizeToFit (const juce::String& text, float width, float size)
{
    // The kit's caption face: sans, tracked 0.14, in capitals.
    const auto needed = kvui::measureText (kvui::Fonts::get().sans (size, false, 0.14f), text.toUpperCase());
    return needed > width && needed > 0.0f ? size * width / needed : size;
}

juce::StringArray fixedPageTexts()
{
    juce::StringArray result;

    for (auto* text : { texts::space, texts::zoneWet, texts::zoneDetail, texts::binauralGuard, texts::c80Band,
                        texts::guardCaption, texts::selectZone, texts::zoneHeaderPrefix, texts::room, texts::ducker,
                        texts::clarityGuard, texts::lfe, texts::guardExplained, texts::duckerExplained, texts::wordmark })
        result.add (juce::String::fromUTF8 (text));

    return result;
}

namespace
{
    using Box = juce::Rectangle<float>;

    const auto left = juce::Justification::centredLeft;
    const auto right = juce::Justification::centredRight;

    void drawFittedCaption (juce::Graphics& g, const juce::String& text, Box area, juce::Colour colour, float size)
    {
        kvui::drawCaption (g, text, area, left, colour, captionSizeToFit (text, area.getWidth(), size));
    }

    void paintZoneWetRows (juce::Graphics& g, const PageView& view, float R)
    {
        const auto& meters = *view.meters;

        for (int i = 0; i < 4; ++i)
        {
            const auto y = (float) (96 + 32 * i);
            const auto present = hasZone (meters.layoutIndex, i);

            drawFittedCaption (g, zoneWetCaption (i, meters.layoutIndex), Box (632.0f, y + 2.0f, 126.0f, 20.0f),
                               present ? Colours::ink : Colours::hair, 10.5f);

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
            kvui::drawCaption (g, texts::guardCaption, area, left, Colours::mute, 10.5f);
        }
    }

    void paintExpandedBands (juce::Graphics& g, const PageView& view, float R)
    {
        const auto& meters = *view.meters;
        const auto present = hasZone (meters.layoutIndex, view.selectedZone);

        g.setColour (Colours::ink);
        g.fillRect (Box (262.0f, 346.0f, R - 52.0f, 1.0f));

        kvui::drawSectionHeader (g, juce::String::fromUTF8 (texts::zoneHeaderPrefix) + zoneDetailName (view.selectedZone, meters.layoutIndex),
                                 Box (262.0f, 352.0f, 812.0f, 16.0f));
        kvui::drawSectionHeader (g, texts::room, Box (1082.0f, 352.0f, R - 872.0f, 16.0f));

        // Surround's link toggle sits under its second knob: there the line wraps onto two
        // lines right of the toggle instead of running under it.
        if (view.selectedZone == 1)
        {
            g.setColour (Colours::mute);
            g.setFont (kvui::Fonts::get().sans (10.0f, false, 0.14f));
            g.drawFittedText (zoneDetailCaption (present).toUpperCase(), juce::Rectangle<int> (538, 497, 536, 28), left, 2, 1.0f);
        }
        else
        {
            drawFittedCaption (g, zoneDetailCaption (present), Box (262.0f, 499.0f, 812.0f, 16.0f), Colours::mute, 11.0f);
        }

        kvui::drawSectionHeader (g, texts::ducker, Box (262.0f, 528.0f, 340.0f, 16.0f));
        // Ends before the Room column, whose second knob row reaches down past this band's top.
        kvui::drawSectionHeader (g, texts::clarityGuard, Box (642.0f, 528.0f, 424.0f, 16.0f));
        kvui::drawSectionHeader (g, texts::lfe, Box (262.0f, 716.0f, 240.0f, 16.0f));

        drawFittedCaption (g, texts::guardExplained, Box (642.0f, 555.0f, 424.0f, 16.0f), Colours::mute, 11.0f);

        g.setFont (kvui::Fonts::get().grotesk (12.0f, false, 0.0f));
        g.setColour (meters.guardEngaged ? Colours::reverb : Colours::mute);
        g.drawText (guardStateText (meters.guardEngaged, meters.guardReduction), Box (642.0f, 730.0f, 300.0f, 16.0f), left, false);

        kvui::drawCaption (g, texts::duckerExplained,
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

    kvui::drawSectionHeader (g, texts::space, Box (262.0f, 66.0f, 336.0f, 16.0f));
    kvui::drawSectionHeader (g, texts::zoneWet, Box (632.0f, 66.0f, R - 422.0f, 16.0f));
    paintZoneWetRows (g, view, R);

    kvui::drawSectionHeader (g, texts::zoneDetail, Box (262.0f, 226.0f, 448.0f, 16.0f));
    kvui::drawSectionHeader (g, texts::binauralGuard, Box (732.0f, 226.0f, R - 522.0f, 16.0f));
    kvui::drawCaption (g, juce::String::fromUTF8 (texts::c80Band),
                       Box (732.0f, 331.0f, 340.0f, 15.0f), left, Colours::mute, 11.0f);
    paintGuardLine (g, view);
    kvui::drawCaption (g, texts::selectZone, Box (262.0f, 331.0f, 460.0f, 15.0f), left, Colours::mute, 11.0f);

    if (view.expanded)
        paintExpandedBands (g, view, R);

    g.setColour (Colours::ink);
    g.fillRect (Box (262.0f, Hc - 68.0f, R - 52.0f, 1.0f));

    kvui::drawCaption (g, statusLine (*view.meters, view.layoutName), Box (262.0f, Hc - 63.0f, (R - 52.0f) * 0.5f, 20.0f),
                       left, Colours::mute, 11.0f);

    g.setColour (Colours::ink);
    g.setFont (kvui::Fonts::get().grotesk (12.0f, true, 0.11f));
    g.drawText (texts::wordmark, Box (R + 126.0f, Hc - 62.0f, 84.0f, 18.0f), right, false);
}

std::array<juce::Rectangle<int>, 13> liveBoxes (int contentWidth, int contentHeight, bool expanded)
{
    using Box = juce::Rectangle<int>;
    const auto R = bandRight (contentWidth);
    std::array<Box, 13> boxes;
    size_t n = 0;

    for (int i = 0; i < 4; ++i)
    {
        const auto y = 96 + 32 * i;
        boxes[n++] = Box (632, y + 2, 126, 20);
        boxes[n++] = Box (R + 160, y, 50, 22);
    }

    boxes[n++] = Box (882, 303, 150, 14);
    boxes[n++] = Box (262, contentHeight - 63, (R - 52) / 2 + 1, 20);

    if (expanded)
    {
        boxes[n++] = Box (262, 352, 812, 16);
        boxes[n++] = Box (262, 497, 812, 28);     // the one-line caption, or Surround's two lines
        boxes[n++] = Box (642, 730, 300, 16);
    }

    for (auto& box : boxes)
        if (! box.isEmpty())
            box = box.expanded (2);

    return boxes;
}

} // namespace kvedit
