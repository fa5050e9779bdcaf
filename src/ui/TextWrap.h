#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kvui
{

/** Breaks a text into lines no wider than the width in the font, drawn at its own horizontal
    scale. Lines break at spaces (ideographic ones included), which they drop at their ends, and
    between Japanese characters, but never inside a run of Latin letters, digits and signs, nor
    before closing or after opening punctuation. A run wider than the width gets a line of its own
    and stays whole.
*/
juce::StringArray wrapText (const juce::Font&, const juce::String& text, float width);

/** A text laid out in lines, and the width of its longest line. */
struct TextBlock
{
    juce::StringArray lines;
    float width = 0.0f;
};

/** The narrowest block of the text, no wider than maxWidth, that takes as few lines as the text
    needs at maxWidth, or up to maxLines lines where that is more: a text that fits one line
    keeps its own width, a longer one is balanced.
*/
TextBlock narrowestBlock (const juce::Font&, const juce::String& text, float maxWidth, int maxLines = 0);

} // namespace kvui
