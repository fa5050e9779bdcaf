/*
 * Draws the page's headers, rules, captions and meter-driven texts, and reports which boxes of it
 * are live. Both halves start from a PageView and share small helpers that pair a text with its
 * colour: the painter draws from them, and liveBoxes turns each pair into a key that its caller
 * can compare between ticks. A change to what a live item shows therefore has to go through its
 * helper, or the key stays the same while the picture differs. No state is kept between calls.
 */
#include "PagePainter.h"

#include "MeterTexts.h"
#include "ZoneTexts.h"
#include "ui/Colours.h"
#include "ui/Fonts.h"
#include "ui/TextWrap.h"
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
    // The bytes \xc2\xb7 are a middle dot in UTF-8, so this text and the zone prefix go through
    // fromUTF8 before they are drawn; the plain ASCII ones are passed as they are.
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

// Measures the capitals that will be drawn and treats their width as proportional to the size: a
// text needing 200 pixels at 10.5 in a width of 160 comes back as 10.5 times 160 / 200 = 8.4. A
// text that fits keeps its size, and nothing is enlarged.
float captionSizeToFit (const juce::String& text, float width, float size)
{
    // The kit's caption face: sans, tracked 0.14, in capitals.
    const auto needed = kvui::measureText (kvui::Fonts::get().sans (size, false, 0.14f), text.toUpperCase());
    return needed > width && needed > 0.0f ? size * width / needed : size;
}

WrappedCaption wrapCaption (const juce::String& text, float width, int maxLines, float size)
{
    // Capitals usually run wider than the text as written, so the lines have to be broken on them
    // and not on the original.
    const auto caption = text.toUpperCase();
    WrappedCaption wrapped;

    // Half a pixel at a time down to two thirds of the size; below that it is no caption anyway.
    for (wrapped.size = size; wrapped.size > size * 0.66f; wrapped.size -= 0.5f)
    {
        // Asked for 10.5, the loop stops above 6.93 and so tries 10.5, 10.0 and on down to 7.0,
        // breaking the caption afresh each time because the line breaks move with the size.
        wrapped.lines = kvui::wrapText (kvui::Fonts::get().sans (wrapped.size, false, 0.14f), caption, width);

        if (wrapped.lines.size() <= maxLines)
            break;
    }

    return wrapped;
}

juce::StringArray fixedPageTexts()
{
    juce::StringArray result;

    // The list is kept by hand, so a text added above has to be added here too. Going through
    // fromUTF8 changes nothing for the ASCII entries and is needed for those with a middle dot.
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

    // What the painted items that follow the meters and the layout show. The painter draws them
    // from these, and the live repaint compares them from tick to tick.
    struct LiveText
    {
        juce::String text;
        juce::Colour colour;

        // The colour is part of the key because a row's percentage can turn from ink to dim while
        // its number stays the same.
        juce::String key() const    { return colour.toString() + text; }
    };

    bool zonePresent (const PageView& view, int zone)    { return hasZone (view.meters->layoutIndex, zone); }

    LiveText wetRowCaption (const PageView& view, size_t zone)
    {
        // Rows of zones the layout lacks are still drawn, only dimmed.
        return { zoneWetCaption ((int) zone, view.meters->layoutIndex), zonePresent (view, (int) zone) ? Colours::ink : Colours::dim };
    }

    LiveText wetRowPercentage (const PageView& view, size_t zone)
    {
        return { wetPercentText (view.meters->zoneWet[zone]), zonePresent (view, (int) zone) ? Colours::ink : Colours::dim };
    }

    // The expanded page says how much the guard ducks in its own Clarity guard section.
    bool showsDuckUnderTheGuardMeter (const PageView& view)    { return view.meters->guardEngaged && ! view.expanded; }

    LiveText guardLine (const PageView& view)
    {
        // The same test picks the text here and the typeface in paintGuardLine, so the two have to
        // stay in agreement.
        if (showsDuckUnderTheGuardMeter (view))
            return { guardDuckText (view.meters->guardReduction), Colours::reverb };

        return { texts::guardCaption, Colours::mute };
    }

    LiveText zoneHeader (const PageView& view)
    {
        return { juce::String::fromUTF8 (texts::zoneHeaderPrefix) + zoneDetailName (view.selectedZone, view.meters->layoutIndex), Colours::ink };
    }

    // Surround's caption wraps beside its link toggle; the others take one line.
    LiveText zoneCaption (const PageView& view)
    {
        // The line break serves the key only and is not drawn. The caption text depends just on
        // whether the zone is present, so zones 0 and 1 can share it, yet zone 1 draws it in
        // another box; without the break, moving between them would leave the key unchanged.
        return { zoneDetailCaption (zonePresent (view, view.selectedZone)) + (view.selectedZone == 1 ? "\n" : ""), Colours::mute };
    }

    LiveText guardState (const PageView& view)
    {
        const auto& meters = *view.meters;
        return { guardStateText (meters.guardEngaged, meters.guardReduction), meters.guardEngaged ? Colours::reverb : Colours::mute };
    }

    LiveText statusText (const PageView& view)
    {
        return { statusLine (*view.meters, view.layoutName), Colours::mute };
    }

    void paintZoneWetRows (juce::Graphics& g, const PageView& view)
    {
        const auto& rows = view.layout->zoneWet;

        for (size_t i = 0; i < 4; ++i)
        {
            const auto caption = wetRowCaption (view, i);
            drawFittedCaption (g, caption.text, rows.captions[i].toFloat(), caption.colour, 10.5f);

            const auto percentage = wetRowPercentage (view, i);
            g.setFont (kvui::Fonts::get().grotesk (12.5f, false, 0.0f));
            g.setColour (percentage.colour);
            g.drawText (percentage.text, rows.percentages[i].toFloat(), right, false);
        }
    }

    void paintGuardLine (juce::Graphics& g, const PageView& view)
    {
        const auto area = view.layout->binauralGuard.guardLine.toFloat();
        const auto line = guardLine (view);

        if (showsDuckUnderTheGuardMeter (view))
        {
            // The duck amount is set in bold as written, so "dB" keeps its case; the idle label
            // below is an ordinary caption in capitals.
            g.setColour (line.colour);
            g.setFont (kvui::Fonts::get().sans (10.5f, true, 0.1f));
            g.drawText (line.text, area, left, false);
        }
        else
        {
            kvui::drawCaption (g, line.text, area, left, line.colour, 10.5f);
        }
    }

    void paintExpandedBands (juce::Graphics& g, const PageView& view)
    {
        const auto& l = *view.layout;
        const auto present = zonePresent (view, view.selectedZone);

        g.setColour (Colours::ink);
        g.fillRect (l.detailRule);

        kvui::drawSectionHeader (g, zoneHeader (view).text, l.zoneDetail.header.toFloat());
        kvui::drawSectionHeader (g, texts::room, l.room.header.toFloat());

        // Surround's link toggle sits under its second knob: there the caption takes two lines
        // right of the toggle, broken between its words.
        if (view.selectedZone == 1)
        {
            const auto box = l.zoneDetail.captionBesideLink.toFloat();
            const auto wrapped = wrapCaption (zoneDetailCaption (present), box.getWidth(), 2, 10.5f);
            const auto pitch = box.getHeight() / 2.0f;

            g.setColour (Colours::mute);
            g.setFont (kvui::Fonts::get().sans (wrapped.size, false, 0.14f));

            for (int i = 0; i < wrapped.lines.size(); ++i)
                g.drawText (wrapped.lines[i], box.withY (box.getY() + pitch * (float) i).withHeight (pitch), left, false);
        }
        else
        {
            drawFittedCaption (g, zoneDetailCaption (present), l.zoneDetail.caption.toFloat(), Colours::mute, 11.0f);
        }

        kvui::drawSectionHeader (g, texts::ducker, l.ducker.header.toFloat());
        kvui::drawSectionHeader (g, texts::clarityGuard, l.clarityGuard.header.toFloat());
        kvui::drawSectionHeader (g, texts::lfe, l.lfe.header.toFloat());

        drawFittedCaption (g, texts::guardExplained, l.clarityGuard.caption.toFloat(), Colours::mute, 11.0f);

        const auto state = guardState (view);
        g.setFont (kvui::Fonts::get().grotesk (12.0f, false, 0.0f));
        g.setColour (state.colour);
        g.drawText (state.text, l.clarityGuard.stateLine.toFloat(), left, false);

        kvui::drawCaption (g, texts::duckerExplained, l.ducker.caption.toFloat(), left, Colours::mute, 10.5f);
    }
}

void paintPage (juce::Graphics& g, const PageView& view)
{
    jassert (view.meters != nullptr && view.layout != nullptr);

    if (view.meters == nullptr || view.layout == nullptr)
        return;

    const auto& l = *view.layout;

    g.setColour (Colours::ink);
    g.fillRect (l.frame.topRule);

    kvui::drawSectionHeader (g, texts::space, l.space.header.toFloat());
    kvui::drawSectionHeader (g, texts::zoneWet, l.zoneWet.header.toFloat());
    paintZoneWetRows (g, view);

    kvui::drawSectionHeader (g, texts::zoneDetail, l.zoneSelect.header.toFloat());
    kvui::drawSectionHeader (g, texts::binauralGuard, l.binauralGuard.header.toFloat());
    kvui::drawCaption (g, juce::String::fromUTF8 (texts::c80Band), l.binauralGuard.caption.toFloat(), left, Colours::mute, 11.0f);
    paintGuardLine (g, view);
    kvui::drawCaption (g, texts::selectZone, l.zoneSelect.caption.toFloat(), left, Colours::mute, 11.0f);

    if (view.expanded)
        paintExpandedBands (g, view);

    g.setColour (Colours::ink);
    g.fillRect (l.frame.bottomRule);

    const auto status = statusText (view);
    kvui::drawCaption (g, status.text, l.frame.statusLine.toFloat(), left, status.colour, 11.0f);

    g.setColour (Colours::ink);
    g.setFont (kvui::Fonts::get().grotesk (12.0f, true, 0.11f));
    g.drawText (texts::wordmark, l.frame.wordmark.toFloat(), right, false);
}

// Entries sit at fixed places: eight for the four wet rows, then the guard line and the status
// line, then three that only an expanded page fills, which makes 13. A caller can thus compare two
// results index by index, and a new live text needs a larger array here and in the header.
std::array<LiveBox, 13> liveBoxes (const PageView& view)
{
    std::array<LiveBox, 13> boxes;
    size_t n = 0;

    jassert (view.meters != nullptr && view.layout != nullptr);

    // Default entries have empty areas and empty keys, so a view without data reports nothing to
    // repaint.
    if (view.meters == nullptr || view.layout == nullptr)
        return boxes;

    const auto& l = *view.layout;

    for (size_t i = 0; i < 4; ++i)
    {
        boxes[n++] = { l.zoneWet.captions[i], wetRowCaption (view, i).key() };
        boxes[n++] = { l.zoneWet.percentages[i], wetRowPercentage (view, i).key() };
    }

    boxes[n++] = { l.binauralGuard.guardLine, guardLine (view).key() };
    boxes[n++] = { l.frame.statusLine, statusText (view).key() };

    if (view.expanded)
    {
        boxes[n++] = { l.zoneDetail.header, zoneHeader (view).key() };
        // The caption moves between two boxes as the zone changes, so the union covers both the
        // place it leaves and the one it enters: 812 by 28 pixels from (262, 497).
        boxes[n++] = { l.zoneDetail.caption.getUnion (l.zoneDetail.captionBesideLink), zoneCaption (view).key() };
        boxes[n++] = { l.clarityGuard.stateLine, guardState (view).key() };
    }

    // Growing an empty box would turn it into a 4 by 4 area around the origin, so unused entries
    // are skipped.
    for (auto& box : boxes)
        if (! box.area.isEmpty())
            box.area = box.area.expanded (2);

    return boxes;
}

} // namespace kvedit
