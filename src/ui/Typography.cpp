/*
 * Draws captions and section headings. Both put the text in upper case before measuring it with
 * measureText, so the width they act on is that of the capitals drawn. Both leave their own font
 * and colour set on the graphics context.
 */
#include "Typography.h"

#include "Colours.h"
#include "Fonts.h"

namespace kvui
{

void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                  juce::Justification justification, juce::Colour colour, float size)
{
    const auto font = Fonts::get().sans (size, false, 0.14f);
    const auto caption = text.toUpperCase();
    const auto width = measureText (font, caption);

    g.setColour (colour);

    // drawText would drop the letters that do not fit; a caption too long for its box is
    // narrowed instead, so it keeps every letter.
    if (width > area.getWidth() && area.getWidth() > 0.0f)
        g.setFont (font.withHorizontalScale (0.995f * area.getWidth() / width));
    else
        g.setFont (font);

    g.drawText (caption, area, justification, false);
}

void drawSectionHeader (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area)
{
    const auto font = Fonts::get().sans (13.0f, true, 0.18f);
    const auto title = text.toUpperCase();
    const auto tw = measureText (font, title);

    g.setFont (font);
    g.setColour (Colours::ink);
    // The 2 units of slack keep the box wider than the measured title, since drawText drops
    // letters that do not fit.
    g.drawText (title, juce::Rectangle<float> (area.getX(), area.getY(), tw + 2.0f, area.getHeight()),
                juce::Justification::centredLeft, false);

    const auto ruleStart = area.getX() + tw + 12.0f;

    // For an area 200 wide at x = 10 and a title 80 wide, the rule starts at 102 and runs 108
    // units to the right edge at 210. The test also keeps that width positive.
    if (area.getRight() > ruleStart)
    {
        g.setColour (Colours::ink.withAlpha ((juce::uint8) 0x80));
        g.fillRect (juce::Rectangle<float> (ruleStart, area.getY() + area.getHeight() * 0.5f,
                                            area.getWidth() - tw - 12.0f, 1.0f));
    }
}

float measureText (const juce::Font& font, const juce::String& text)
{
    // Trailing spaces count towards the width, as the last argument includes whitespace.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

} // namespace kvui
