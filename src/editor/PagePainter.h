#pragma once

#include "MeterSnapshot.h"
#include "PageLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace kvedit
{

/** What the page painter draws from: the page's layout and form, the selected zone and the meters. */
struct PageView
{
    const PageLayout* layout = nullptr;
    bool expanded = false;
    int selectedZone = 0;
    const MeterSnapshot* meters = nullptr;
    juce::String layoutName;
};

/** The caption size at which the text fits the width: the size asked for, or smaller where the
    text would otherwise lose its end (the four-speaker Height row, the zone detail line).
*/
float captionSizeToFit (const juce::String& text, float width, float size);

/** A caption broken into lines of a width, in capitals at the size it is drawn. */
struct WrappedCaption
{
    juce::StringArray lines;
    float size = 0.0f;
};

/** The caption broken at its spaces into at most maxLines lines of the width, at the largest
    size up to the one asked for at which it fits so; no word is ever broken.
*/
WrappedCaption wrapCaption (const juce::String& text, float width, int maxLines, float size);

/** The headers and captions the page always draws, as written (the painter sets them in capitals). */
juce::StringArray fixedPageTexts();

/** Draws the section headers, rules, captions and live texts over the page's cream fill. */
void paintPage (juce::Graphics&, const PageView&);

/** A box of the page whose pixels follow the meters and the layout, and what it shows now: a
    key that changes whenever the box's pixels would.
*/
struct LiveBox
{
    juce::Rectangle<int> area;
    juce::String contents;

    bool operator== (const LiveBox& other) const    { return area == other.area && contents == other.contents; }
    bool operator!= (const LiveBox& other) const    { return ! operator== (other); }
};

/** Each zone wet row's caption and percentage, the guard line and the status line, and on the
    expanded page the zone detail header and caption and the guard state line. The painter draws
    nothing else that a timer tick can change, so repainting those whose contents changed (and
    the widgets that repaint themselves) keeps the picture while leaving the rest of the page
    alone. Each area has two pixels to spare around its text for the glyphs' antialiased edges;
    unused entries are empty.
*/
std::array<LiveBox, 13> liveBoxes (const PageView&);

} // namespace kvedit
