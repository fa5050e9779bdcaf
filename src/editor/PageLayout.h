#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace kvedit
{

/** Where everything on the editor's scrolling page goes, in page coordinates: the components'
    bounds, the painted headers, captions and rules, and the boxes of the live texts. One record
    for the window's layout, its painter and its repaint of the live band, so the three cannot
    drift apart.

    Most columns sit at fixed distances from the brand panel; the right-hand sections reach to
    the band's right end, which follows the content width. The compact page uses the top three
    bands, the expanded page all of them.
*/
struct PageLayout
{
    using Box = juce::Rectangle<int>;
    using Rule = juce::Rectangle<float>;

    /** The layout of a page of that content size. */
    static PageLayout forContent (int contentWidth, int contentHeight);

    int contentWidth = 0, contentHeight = 0;

    /** The usable band right of the brand panel runs from left to right. */
    int left = 0, right = 0;

    Box brandPanel;

    struct Frame
    {
        Box topBar, hintBar, statusLine, wordmark;
        Rule topRule, bottomRule;
    } frame;

    struct Space
    {
        Box header;
        std::array<Box, 3> knobs;       // pre-delay, decay, mix
    } space;

    struct ZoneWet
    {
        Box header;
        std::array<Box, 4> captions, meters, percentages;
    } zoneWet;

    struct ZoneSelect
    {
        Box header;
        std::array<Box, 4> buttons;
        Box binauralToggle, zoneLinkToggle, resetButton, caption;
    } zoneSelect;

    struct BinauralGuard
    {
        Box header, c80Readout, guardToggle, guardMeter, guardLine, caption;
    } binauralGuard;

    // The expanded page only.
    Rule detailRule;

    struct ZoneDetail
    {
        Box header, linkToggle, caption;

        /** Surround's caption, wrapped onto two lines right of its link toggle. */
        Box captionBesideLink;

        /** The zone's knob at that position in its row. */
        Box knob (int position) const noexcept;

        Box firstKnob;
        int knobPitch = 0;
    } zoneDetail;

    struct Room
    {
        Box header;
        std::array<Box, 4> knobs;       // room size, ER crossfeed, late crossfeed, output
    } room;

    struct Ducker
    {
        Box header, toggle, caption;
        std::array<Box, 3> knobs;       // threshold, depth, release
    } ducker;

    struct ClarityGuard
    {
        Box header, caption, stateLine;
        std::array<Box, 2> knobs;       // threshold, max duck
    } clarityGuard;

    struct Lfe
    {
        Box header, segment;
    } lfe;
};

} // namespace kvedit
