#pragma once

#include "MeterSnapshot.h"

#include <juce_graphics/juce_graphics.h>

namespace kvedit
{

/** What the page painter draws from: the page's form and size, the selected zone and the meters. */
struct PageView
{
    int contentWidth = 1060;
    int contentHeight = 462;
    bool expanded = false;
    int selectedZone = 0;
    const MeterSnapshot* meters = nullptr;
    juce::String layoutName;
};

/** The right end of the usable band's middle part, from which the right-hand sections are laid out. */
constexpr int bandRight (int contentWidth) noexcept   { return contentWidth - 236 > 52 ? contentWidth - 236 : 52; }

/** The caption size at which the text fits the width: the size asked for, or smaller where the
    text would otherwise lose its end (the four-speaker Height row, the zone detail line).
*/
float captionSizeToFit (const juce::String& text, float width, float size);

/** The headers and captions the page always draws, as written (the painter sets them in capitals). */
juce::StringArray fixedPageTexts();

/** Draws the section headers, rules, captions and live texts over the page's cream fill. */
void paintPage (juce::Graphics&, const PageView&);

/** The parts of a page of that size whose pixels follow the meters: everything right of the brand
    panel below the top bar, and the bottom strip with the status line. Rectangles may be empty.
*/
struct LiveBand
{
    juce::Rectangle<int> body, bottom;
};

LiveBand liveBand (int contentWidth, int contentHeight, int pageWidth, int pageHeight);

} // namespace kvedit
