#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kvui
{

/** A small upper-case caption in the sans face, tracked out; one too long for its area is narrowed
    to fit rather than cut.
*/
void drawCaption (juce::Graphics&, const juce::String& text, juce::Rectangle<float> area,
                  juce::Justification, juce::Colour, float size);

/** An upper-case bold section title followed by a hairline to the right end of the area,
    when there is room for one.
*/
void drawSectionHeader (juce::Graphics&, const juce::String& text, juce::Rectangle<float> area);

/** The width of the text's glyph arrangement in the font. */
float measureText (const juce::Font&, const juce::String& text);

} // namespace kvui
