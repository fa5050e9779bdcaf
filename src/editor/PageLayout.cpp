#include "PageLayout.h"

namespace kvedit
{

namespace
{
    // The grid: the band starts right of the brand panel and its 26-pixel gutter; knobs are
    // 104 × 116 on a 116-pixel pitch, the zone buttons 112 wide and joined.
    constexpr int brandWidth = 236;
    constexpr int bandLeft = 262;
    constexpr int knobWidth = 104, knobHeight = 116, knobPitch = 116;
    constexpr int zoneButtonWidth = 112;
    constexpr int wetRowTop = 96, wetRowPitch = 32;

    // Columns of the right-hand sections.
    constexpr int wetColumn = 632, wetMeterColumn = 758;
    constexpr int guardColumn = 732, guardControlColumn = 882;
    constexpr int clarityColumn = 642, roomColumn = 1082;

    // Band tops.
    constexpr int spaceTop = 66, selectTop = 226, detailTop = 352, duckerTop = 528, lfeTop = 716;

    using Box = PageLayout::Box;

    Box knobAt (int x, int y)    { return { x, y, knobWidth, knobHeight }; }
}

PageLayout::Box PageLayout::ZoneDetail::knob (int position) const noexcept
{
    return firstKnob.withX (firstKnob.getX() + knobPitch * position);
}

PageLayout PageLayout::forContent (int contentWidth, int contentHeight)
{
    PageLayout l;
    l.contentWidth = contentWidth;
    l.contentHeight = contentHeight;

    const auto Hc = contentHeight;

    // The middle of the band ends at R; the right-hand sections reach 210 pixels past it.
    const auto R = juce::jmax (contentWidth - brandWidth, 52);
    const auto width = R - 52;

    l.left = bandLeft;
    l.right = R + 210;
    l.brandPanel = { 0, 0, brandWidth, Hc };

    auto& f = l.frame;
    f.topBar = { bandLeft, 18, width, 32 };
    f.topRule = { (float) bandLeft, 62.0f, (float) width, 1.5f };
    f.bottomRule = { (float) bandLeft, (float) (Hc - 68), (float) width, 1.0f };
    f.statusLine = { bandLeft, Hc - 63, width / 2, 20 };
    f.wordmark = { R + 126, Hc - 62, 84, 18 };
    f.hintBar = { bandLeft, Hc - 31, width, 30 };

    l.space.header = { bandLeft, spaceTop, 336, 16 };

    for (int i = 0; i < 3; ++i)
        l.space.knobs[(size_t) i] = knobAt (bandLeft + knobPitch * i, 86);

    l.zoneWet.header = { wetColumn, spaceTop, R - 422, 16 };

    for (size_t i = 0; i < 4; ++i)
    {
        const auto y = wetRowTop + wetRowPitch * (int) i;

        // The caption ends six pixels before its meter, so the longest one stays clear of the bar.
        l.zoneWet.captions[i] = { wetColumn, y + 2, wetMeterColumn - 6 - wetColumn, 20 };
        l.zoneWet.meters[i] = { wetMeterColumn, y, R - 610, 12 };
        l.zoneWet.percentages[i] = { R + 160, y, 50, 22 };
    }

    auto& s = l.zoneSelect;
    s.header = { bandLeft, selectTop, 448, 16 };

    for (int i = 0; i < 4; ++i)
        s.buttons[(size_t) i] = { bandLeft + zoneButtonWidth * i, 246, zoneButtonWidth, 30 };

    s.binauralToggle = { bandLeft, 292, 200, 30 };
    s.zoneLinkToggle = { 472, 292, 120, 30 };
    s.resetButton = { 602, 292, 120, 30 };
    s.caption = { bandLeft, 331, 460, 15 };

    auto& b = l.binauralGuard;
    b.header = { guardColumn, selectTop, R - 522, 16 };
    b.c80Readout = { guardColumn, 246, 140, 76 };
    b.guardToggle = { guardControlColumn, 246, 150, 30 };
    b.guardMeter = { guardControlColumn, 288, 150, 12 };
    b.guardLine = { guardControlColumn, 303, 150, 14 };
    b.caption = { guardColumn, 331, juce::jmin (340, l.right - guardColumn), 15 };

    l.detailRule = { (float) bandLeft, 346.0f, (float) width, 1.0f };

    auto& z = l.zoneDetail;
    z.header = { bandLeft, detailTop, 812, 16 };
    z.firstKnob = knobAt (bandLeft, 380);
    z.knobPitch = knobPitch;
    z.linkToggle = { bandLeft + knobPitch, 500, 150, 24 };
    z.caption = { bandLeft, 499, 812, 16 };
    z.captionBesideLink = { z.linkToggle.getRight() + 10, 497, 536, 28 };

    l.room.header = { roomColumn, detailTop, R - 872, 16 };
    l.room.knobs = { knobAt (roomColumn, 380), knobAt (roomColumn + knobPitch, 380),
                     knobAt (roomColumn, 502), knobAt (roomColumn + knobPitch, 502) };

    auto& d = l.ducker;
    d.header = { bandLeft, duckerTop, 340, 16 };
    d.toggle = { bandLeft, 552, 120, 30 };

    for (int i = 0; i < 3; ++i)
        d.knobs[(size_t) i] = knobAt (bandLeft + knobPitch * i, 584);

    // Below the knobs' caption strips, which end at y = 700, and above the LFE header.
    d.caption = { bandLeft, 701, 380, 14 };

    // Ends before the Room column, whose second knob row reaches down past this band's top.
    auto& c = l.clarityGuard;
    c.header = { clarityColumn, duckerTop, roomColumn - 16 - clarityColumn, 16 };
    c.caption = { clarityColumn, 555, c.header.getWidth(), 16 };
    c.knobs = { knobAt (clarityColumn, 584), knobAt (clarityColumn + knobPitch, 584) };
    c.stateLine = { clarityColumn, 730, 300, 16 };

    l.lfe.header = { bandLeft, lfeTop, 240, 16 };
    l.lfe.segment = { bandLeft, 740, 240, 30 };

    return l;
}

} // namespace kvedit
