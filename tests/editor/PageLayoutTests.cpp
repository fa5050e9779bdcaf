// The page's rectangles, without a window: nothing that is shown at the same time overlaps, and
// Surround's caption fits beside its link toggle with every word whole.

#include "editor/PageLayout.h"
#include "editor/PagePainter.h"
#include "editor/WindowSize.h"
#include "editor/ZoneTexts.h"
#include "ui/Fonts.h"
#include "ui/Typography.h"

#include <gtest/gtest.h>

namespace
{
    using Box = kvedit::PageLayout::Box;

    // A rectangle with the label that failure messages print for it.
    struct Named
    {
        // Points to a string literal, which outlives the boxes, so nothing is copied or freed.
        const char* name;
        Box box;
    };

    /** Everything the page shows at once with a zone of that many knobs open. */
    std::vector<Named> shownTogether (const kvedit::PageLayout& l, bool expanded, int zoneKnobs, bool link)
    {
        // These boxes and the two loops after them belong to both forms of the page. A new element
        // must be added to this function, or the overlap test won't know of it.
        std::vector<Named> boxes { { "top bar", l.frame.topBar }, { "hint bar", l.frame.hintBar },
                                   { "status line", l.frame.statusLine }, { "wordmark", l.frame.wordmark },
                                   { "space header", l.space.header }, { "wet header", l.zoneWet.header },
                                   { "select header", l.zoneSelect.header }, { "guard header", l.binauralGuard.header },
                                   { "binaural", l.zoneSelect.binauralToggle }, { "zone link", l.zoneSelect.zoneLinkToggle },
                                   { "reset", l.zoneSelect.resetButton }, { "select caption", l.zoneSelect.caption },
                                   { "c80", l.binauralGuard.c80Readout }, { "guard toggle", l.binauralGuard.guardToggle },
                                   { "guard meter", l.binauralGuard.guardMeter }, { "guard line", l.binauralGuard.guardLine },
                                   { "guard caption", l.binauralGuard.caption } };

        for (size_t i = 0; i < 3; ++i)
            boxes.push_back ({ "space knob", l.space.knobs[i] });

        // One pass per zone, 0 to 3. The compact list then holds 17 single boxes, 3 space knobs
        // and 4 x 4 zone boxes, 36 in all.
        for (size_t i = 0; i < 4; ++i)
        {
            boxes.push_back ({ "wet caption", l.zoneWet.captions[i] });
            boxes.push_back ({ "wet meter", l.zoneWet.meters[i] });
            boxes.push_back ({ "wet percentage", l.zoneWet.percentages[i] });
            boxes.push_back ({ "zone button", l.zoneSelect.buttons[i] });
        }

        // The compact page has no detail sections, so zoneKnobs and link have no effect there.
        if (! expanded)
            return boxes;

        // The list type is spelled out because a range-for cannot deduce it from nested braces.
        for (auto named : std::initializer_list<Named> { { "zone header", l.zoneDetail.header }, { "room header", l.room.header },
                                                         { "ducker header", l.ducker.header }, { "ducker toggle", l.ducker.toggle },
                                                         { "ducker caption", l.ducker.caption }, { "clarity header", l.clarityGuard.header },
                                                         { "clarity caption", l.clarityGuard.caption }, { "guard state", l.clarityGuard.stateLine },
                                                         { "lfe header", l.lfe.header }, { "lfe segment", l.lfe.segment } })
            boxes.push_back (named);

        // The knob count comes from the caller, since a zone shows six or seven; knob (a) gives
        // the place of the one at index a.
        for (int a = 0; a < zoneKnobs; ++a)
            boxes.push_back ({ "zone knob", l.zoneDetail.knob (a) });

        // The zone caption has two places, one for the full row and one beside the link toggle.
        // Only the one in use is listed, because the two are not shown together and may share
        // space.
        if (link)
        {
            boxes.push_back ({ "link toggle", l.zoneDetail.linkToggle });
            boxes.push_back ({ "caption beside link", l.zoneDetail.captionBesideLink });
        }
        else
        {
            boxes.push_back ({ "zone caption", l.zoneDetail.caption });
        }

        // Copying each section's knobs into a vector gives the three groups one type, so a single
        // loop can take them whatever their counts.
        for (const auto& knobs : { std::vector<Box> (l.room.knobs.begin(), l.room.knobs.end()),
                                   std::vector<Box> (l.ducker.knobs.begin(), l.ducker.knobs.end()),
                                   std::vector<Box> (l.clarityGuard.knobs.begin(), l.clarityGuard.knobs.end()) })
            for (const auto& box : knobs)
                boxes.push_back ({ "knob", box });

        return boxes;
    }
}

// Tests the rectangles as numbers, without painting: each box must lie on the page and no two
// boxes of one form may share a pixel.
TEST (PageLayout, NothingShownTogetherOverlapsInEitherForm)
{
    struct Form { int width, height; bool expanded; int zoneKnobs; bool link; };

    // Front, Rear and Height share one row because they show the same number of knobs and no link
    // toggle; Surround needs its own.
    const Form forms[] = {
        { kvedit::compactContentWidth, kvedit::compactContentHeight, false, 0, false },
        { kvedit::expandedContentWidth, kvedit::expandedContentHeight, true, 6, false },   // Front, Rear, Height
        { kvedit::expandedContentWidth, kvedit::expandedContentHeight, true, 7, true },    // Surround and its link
    };

    for (const auto& form : forms)
    {
        const auto layout = kvedit::PageLayout::forContent (form.width, form.height);
        // The list is built anew for each form, so boxes of the compact and expanded pages are not
        // compared with each other.
        const auto boxes = shownTogether (layout, form.expanded, form.zoneKnobs, form.link);

        for (size_t i = 0; i < boxes.size(); ++i)
        {
            const auto& a = boxes[i];
            // Right of the brand panel, on the page.
            const auto page = juce::Rectangle<int>::leftTopRightBottom (layout.left, 0, form.width, form.height);
            // The whole box must lie inside, not just its corner. A failure here doesn't end the
            // test, so one run reports every box that strays.
            EXPECT_TRUE (page.contains (a.box)) << a.name << " " << a.box.toString() << " leaves " << page.toString();

            // Starting at i + 1 takes each pair once and keeps a box from meeting itself: 36
            // compact boxes make 36 x 35 / 2 = 630 pairs. Boxes that merely touch pass, so one may
            // end at x 100 where the next begins.
            for (size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE (a.box.intersects (boxes[j].box))
                    << a.name << " " << a.box.toString() << " overlaps " << boxes[j].name << " " << boxes[j].box.toString()
                    << " on the " << form.width << " x " << form.height << " page";
        }
    }
}

TEST (PageLayout, SurroundsCaptionFitsBesideTheLinkToggleWithEveryWordWhole)
{
    const auto box = kvedit::PageLayout::forContent (kvedit::expandedContentWidth, kvedit::expandedContentHeight)
                         .zoneDetail.captionBesideLink.toFloat();

    // The caption has one wording for a zone the layout has and another for one it lacks, and both
    // must fit the same box.
    for (const auto present : { true, false })
    {
        const auto text = kvedit::zoneDetailCaption (present).toUpperCase();
        // At most two lines, asked for at 10.5. The size that comes back may be smaller, so the
        // checks below use wrapped.size.
        const auto wrapped = kvedit::wrapCaption (text, box.getWidth(), 2, 10.5f);
        SCOPED_TRACE (text);

        ASSERT_LE (wrapped.lines.size(), 2);
        EXPECT_GE (wrapped.size, 10.0f) << "as large as the page's other captions";
        // Comparing word by word shows a cut or a broken word. If DELAY were split into DE and
        // LAY, the joined lines would hold one word too many. Where the line break falls between
        // words doesn't matter.
        EXPECT_EQ (juce::StringArray::fromTokens (text, false), juce::StringArray::fromTokens (wrapped.lines.joinIntoString (" "), false));

        // Each line is measured again at the size the wrap settled on, so its fit doesn't rest on
        // the wrap's own reckoning.
        for (const auto& line : wrapped.lines)
            EXPECT_LE (kvui::measureText (kvui::Fonts::get().sans (wrapped.size, false, 0.14f), line), box.getWidth()) << line;
    }
}
