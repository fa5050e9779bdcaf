/*
 * Checks the drawing and layout of the kit's meters, top bar, scroll host and text widgets. The
 * drawing tests set up a widget, render it into an image and count or probe pixels of a palette
 * colour, with tolerances for blended edges. The layout tests need no image: they set bounds and
 * compare the child rectangles that result. Expected positions are worked out from fixed sizes or
 * from text measured with the font the widget is expected to use, so a change of size, gap or font
 * in a widget has to be followed here.
 */
#include "KitTestSupport.h"
#include "ui/BarMeter.h"
#include "ui/BrandPanel.h"
#include "ui/Fonts.h"
#include "ui/Readout.h"
#include "ui/ScrollHost.h"
#include "ui/TopBar.h"
#include "ui/Typography.h"

using kvtest::countInRow;
using kvtest::pixelIs;
namespace Colours = kvui::Colours;

namespace
{
    class MeterDrawing : public kvtest::KitTest
    {
    protected:
        // 202 pixels wide: the inner width is 199.2 pixels from x = 2.1.
        juce::Image meter (int kind, float rangeStart, float rangeEnd, float value, juce::Colour colour)
        {
            kvui::BarMeter m;
            m.setBounds (0, 0, 202, 12);
            m.setKind (kind);
            m.setRange (rangeStart, rangeEnd);
            m.setValue (value);
            m.setBarColour (colour);
            return render (m);
        }

        static int barPixels (const juce::Image& image, juce::Colour bar)
        {
            return countInRow (image, 6, 0, image.getWidth(), bar, 12);
        }

        // The first pixel of the middle row, from x on, that the bar does not fully cover.
        static int barEnd (const juce::Image& image, juce::Colour bar, int x = 3)
        {
            // Pixel 2 is partly frame, since the inner area starts at 2.1, so the default start is
            // 3. Without a bar there the result is x itself; a bar that runs to the edge gives the
            // image width.
            while (x < image.getWidth() && kvtest::near (image.getPixelAt (x, 6), bar, 12))
                ++x;

            return x;
        }
    };
}

TEST_F (MeterDrawing, LevelMeterAtHalfFillsHalfItsInnerWidthFromTheLeft)
{
    const auto image = meter (kvui::BarMeter::level, 0.0f, 100.0f, 50.0f, Colours::reverb);

    // The bar runs from the frame to 2.1 + 99.6 pixels.
    EXPECT_NEAR (101.7, barEnd (image, Colours::reverb), 1.0);
    EXPECT_TRUE (pixelIs (image, 3, 6, Colours::reverb));
    EXPECT_TRUE (pixelIs (image, 103, 6, Colours::cream));
    EXPECT_TRUE (pixelIs (image, 1, 6, Colours::ink));      // the frame
    EXPECT_TRUE (pixelIs (image, 200, 6, Colours::ink));
}

TEST_F (MeterDrawing, ValuesOutsideTheRangeAreClamped)
{
    // The four cases are a value below the range, one above it, NaN, and an empty range. NaN and
    // the empty range must draw no bar, even though 7 lies above 5.
    EXPECT_EQ (0, barPixels (meter (kvui::BarMeter::level, 0.0f, 100.0f, -1000.0f, Colours::reverb), Colours::reverb));
    EXPECT_GE (barEnd (meter (kvui::BarMeter::level, 0.0f, 100.0f, 250.0f, Colours::reverb), Colours::reverb), 199);
    EXPECT_EQ (0, barPixels (meter (kvui::BarMeter::level, 0.0f, 100.0f, std::nanf (""), Colours::reverb), Colours::reverb));
    EXPECT_EQ (0, barPixels (meter (kvui::BarMeter::level, 5.0f, 5.0f, 7.0f, Colours::reverb), Colours::reverb));
}

TEST_F (MeterDrawing, GainReductionSpansFromZeroTowardsTheReversedRangeEnd)
{
    // A transparent colour means the look and feel's accent.
    const auto transparent = juce::Colours::transparentBlack;

    // The range runs downwards, so the filled share is (value - start) / (end - start): -12 / -12
    // = 1 fills the meter and 0 / -12 = 0 leaves it empty.
    EXPECT_GE (barEnd (meter (kvui::BarMeter::gainReduction, 0.0f, -12.0f, -12.0f, transparent), Colours::reverb), 199);
    EXPECT_EQ (0, barPixels (meter (kvui::BarMeter::gainReduction, 0.0f, -12.0f, 0.0f, transparent), Colours::reverb));

    // -6 dB of reduction fills half the bar from the left.
    const auto half = meter (kvui::BarMeter::gainReduction, 0.0f, -12.0f, -6.0f, transparent);
    EXPECT_TRUE (pixelIs (half, 4, 6, Colours::reverb));
    EXPECT_NEAR (101.7, barEnd (half, Colours::reverb), 1.0);
}

TEST_F (MeterDrawing, GainReductionMarksWhereZeroLies)
{
    // Over -12 ... +12 the zero tick sits mid-way, and a positive value fills from it to the right.
    const auto image = meter (kvui::BarMeter::gainReduction, -12.0f, 12.0f, 6.0f, Colours::reverb);
    // (0 + 12) / 24 = 0.5 puts zero at 99.6 + 2.1 = 101.7, and 6 lies at 18 / 24 = 0.75, so the
    // bar should end at 149.4 + 2.1 = 151.5.
    const auto zeroX = 0.5f * 199.2f + 2.1f;

    EXPECT_TRUE (pixelIs (image, (int) zeroX, 0, Colours::ink, 60));     // the tick crosses the frame
    EXPECT_TRUE (pixelIs (image, (int) zeroX - 3, 6, Colours::cream));
    EXPECT_TRUE (pixelIs (image, (int) zeroX + 3, 6, Colours::reverb));
    // The scan starts at 103, past the ink tick, which would otherwise stop barEnd at once.
    EXPECT_NEAR (0.75f * 199.2f + 2.1f, barEnd (image, Colours::reverb, (int) zeroX + 2), 1.0);
}

TEST_F (MeterDrawing, VerticalMeterGrowsFromTheBottomAndMarksItsMarker)
{
    kvui::BarMeter m;
    m.setBounds (0, 0, 12, 102);
    m.setKind (kvui::BarMeter::vertical);
    // No range is set, so the test leans on the default one, where 25 is a quarter and 75 three
    // quarters. The bar's top then lies near y = 76, between the probes at 95 and 60.
    m.setValue (25.0f);
    m.setBarColour (Colours::reverb);
    m.setMarkerShown (true);
    m.setMarker (75.0f);
    const auto image = render (m);

    EXPECT_TRUE (pixelIs (image, 6, 95, Colours::reverb));
    EXPECT_TRUE (pixelIs (image, 6, 60, Colours::cream));
    // The marker tick crosses the frame at three quarters of the height from the bottom.
    EXPECT_TRUE (pixelIs (image, 6, 25, Colours::ink, 40));
}

//==============================================================================
TEST (TopBarLayout, CutsThePiecesFromBothEnds)
{
    // The bar takes plain pointers to objects on the stack, so it must not delete them. They are
    // also destroyed before the bar, which has to cope with children that go first.
    kvui::TopBar bar;
    juce::ComboBox presetBox;
    juce::ToggleButton bypass;
    bar.setBounds (262, 18, 1008, 32);
    // Each hand-over lays the bar out again, so the pieces are placed without another call.
    bar.setPresetBox (&presetBox);
    bar.setBypassControl (&bypass);

    using R = juce::Rectangle<int>;
    // From the left: 230 for the preset box, a gap of 10, A and B of 34 overlapping by one pixel,
    // a gap of 7, and 58 for copy, ending at 372. From the right: 1008 - 92 = 916, then a gap of 8
    // and 86 for bypass, starting at 822. The status area keeps 12 pixels from both, 384 to 810.
    EXPECT_EQ (R (0, 0, 230, 32), presetBox.getBounds());
    EXPECT_EQ (R (240, 0, 34, 32), bar.aButton.getBounds());
    EXPECT_EQ (R (273, 0, 34, 32), bar.bButton.getBounds());      // sharing A's right border
    EXPECT_EQ (R (314, 0, 58, 32), bar.copyButton.getBounds());
    EXPECT_EQ (R (916, 0, 92, 32), bar.detailButton.getBounds());
    EXPECT_EQ (R (822, 0, 86, 32), bypass.getBounds());
    EXPECT_EQ (R (384, 0, 426, 32), bar.getStatusArea());
    EXPECT_EQ (&bar, presetBox.getParentComponent());
    EXPECT_TRUE (presetBox.isVisible() && bypass.isVisible());

    EXPECT_EQ (juce::String ("ink"), kvui::LookAndFeel::roleOf (bar.aButton));
    EXPECT_EQ (juce::String ("ink"), kvui::LookAndFeel::roleOf (bar.bButton));
    EXPECT_FALSE (bar.aButton.getClickingTogglesState());
}

TEST (TopBarLayout, MissingPresetBoxAndBypassLeaveTheirSpaceEmpty)
{
    kvui::TopBar bar;
    bar.setBounds (0, 0, 600, 30);

    // Without the preset box its width closes up and the gap of 10 stays. On the right the gaps of
    // 8 and 12 stay too: 508 - 20 = 488, where the status area ends (154 + 334).
    EXPECT_EQ (10, bar.aButton.getX());
    EXPECT_EQ (juce::Rectangle<int> (508, 0, 92, 30), bar.detailButton.getBounds());
    EXPECT_EQ (juce::Rectangle<int> (154, 0, 334, 30), bar.getStatusArea());

    // Far too narrow: every cut takes what is left and nothing goes negative.
    bar.setBounds (0, 0, 50, 30);
    // The gap of 10 and A's 34 use up 44 of the 50 pixels, so B gets the last 6. The detail button
    // gets nothing, which shows that the left pieces are cut first.
    EXPECT_EQ (34, bar.aButton.getWidth());
    EXPECT_EQ (6, bar.bButton.getWidth());
    EXPECT_TRUE (bar.detailButton.getBounds().isEmpty());
    EXPECT_TRUE (bar.getStatusArea().isEmpty());
}

namespace
{
    class TopBarStatus : public kvtest::KitTest
    {
    protected:
        TopBarStatus()
        {
            bar.setBounds (0, 0, 1008, 32);
        }

        kvui::TopBar bar;
        const juce::String guardActive = juce::String::fromUTF8 ("CLARITY GUARD \xc2\xb7 ACTIVE");
    };
}

TEST_F (TopBarStatus, ActiveStatusIsAnAccentPillHuggingTheRightOfTheStatusArea)
{
    bar.setStatus (guardActive, true);
    const auto image = render (bar);

    // The pill is the text's width plus 20 pixels of padding, and the font settings must match the
    // ones the bar draws with. Row 4 has to pass clear of the letters, because letter pixels would
    // lower the count.
    const auto width = kvui::measureText (kvui::Fonts::get().sans (11.5f, true, 0.1f), guardActive) + 20.0f;
    const auto y = 4;
    const auto pill = countInRow (image, y, bar.getStatusArea().getX(), bar.getStatusArea().getRight(), Colours::reverb);
    EXPECT_NEAR (width, pill, 1.5);
    EXPECT_TRUE (pixelIs (image, bar.getStatusArea().getRight() - 1, y, Colours::reverb));
    EXPECT_FALSE (pixelIs (image, bar.getStatusArea().getRight() + 1, y, Colours::reverb));
}

TEST_F (TopBarStatus, InactiveStatusIsMutedTextWithoutAPill)
{
    bar.setStatus (guardActive, false);
    const auto image = render (bar);
    int accent = 0, dark = 0;

    for (int y = 0; y < 32; ++y)
    {
        accent += countInRow (image, y, bar.getStatusArea().getX(), bar.getStatusArea().getRight(), Colours::reverb, 12);
        dark += countInRow (image, y, bar.getStatusArea().getX(), bar.getStatusArea().getRight(), Colours::mute, 30);
    }

    EXPECT_EQ (0, accent);
    EXPECT_GT (dark, 20);
}

//==============================================================================
TEST (ScrollHostLayout, PageCoversTheContentAndLeavesRoomForTheOtherScrollBar)
{
    struct Case { int viewW, viewH, contentW, contentH, pageW, pageH; };
    // The page is the larger of the content and the window, less 10 pixels where the bar of the
    // other direction shows: 1400 - 10 = 1390 wide when only the height scrolls, 900 - 10 = 890
    // high when only the width does.
    const Case cases[] = {
        { 1000, 400, 1060, 462, 1060, 462 },     // both directions scroll
        { 1400, 900, 1060, 462, 1400, 900 },     // the page stretches to the window
        { 1400, 400, 1060, 852, 1390, 852 },     // only vertical: the width leaves the bar free
        { 1000, 900, 1320, 462, 1320, 890 },     // only horizontal
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.viewW) + "x" + juce::String (c.viewH));
        kvui::ScrollHost host;
        host.setBounds (0, 0, c.viewW, c.viewH);
        host.setContentSize (c.contentW, c.contentH);

        EXPECT_EQ (host.getLocalBounds(), host.viewport.getBounds());
        EXPECT_EQ (c.pageW, host.page.getWidth());
        EXPECT_EQ (c.pageH, host.page.getHeight());
        EXPECT_EQ (&host.page, host.viewport.getViewedComponent());
    }
}

TEST (ScrollHostLayout, AContentSizeBelowOnePixelCountsAsOne)
{
    kvui::ScrollHost host;
    host.setBounds (0, 0, 800, 400);
    host.setContentSize (0, -5);

    EXPECT_EQ (1, host.getContentSize().width);
    EXPECT_EQ (1, host.getContentSize().height);
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 800, 400), host.page.getBounds());
}

TEST (ScrollHostLayout, ResizingKeepsTheScrollPosition)
{
    kvui::ScrollHost host;
    host.setBounds (0, 0, 1000, 400);
    host.setContentSize (1060, 462);
    // The content exceeds the view by at least 60 and 62 pixels, so (40, 30) is a position the
    // viewport can take without clamping it.
    host.viewport.setViewPosition (40, 30);

    host.setContentSize (1320, 852);
    EXPECT_EQ (juce::Point<int> (40, 30), host.viewport.getViewPosition());
    EXPECT_EQ (1320, host.page.getWidth());
}

//==============================================================================
namespace
{
    class TextDrawing : public kvtest::KitTest
    {
    protected:
        static int inkPixelsInRow (const juce::Image& image, int y, int x0, int x1)
        {
            return countInRow (image, y, x0, x1, Colours::ink, 60);
        }
    };
}

TEST_F (TextDrawing, SectionHeaderRuleStartsTwelvePixelsAfterTheTextWhenThereIsRoom)
{
    // The header is passed as "Space" but measured in capitals, so the expected start holds only
    // while drawSectionHeader writes capitals in this same font.
    const auto tw = kvui::measureText (kvui::Fonts::get().sans (13.0f, true, 0.18f), "SPACE");

    const auto draw = [] (float width)
    {
        juce::Image image (juce::Image::ARGB, 400, 16, true);
        juce::Graphics g (image);
        g.fillAll (Colours::cream);
        kvui::drawSectionHeader (g, "Space", { 0.0f, 0.0f, width, 16.0f });
        return image;
    };

    const auto wide = draw (336.0f);
    const auto ruleStart = (int) std::ceil (tw + 12.0f);
    // The rule is half-transparent ink at mid-height, from 12 pixels after the text to the end.
    const auto ruleColour = Colours::cream.overlaidWith (Colours::ink.withAlpha ((juce::uint8) 0x80));
    EXPECT_TRUE (pixelIs (wide, ruleStart + 1, 8, ruleColour));
    EXPECT_TRUE (pixelIs (wide, 334, 8, ruleColour));
    EXPECT_TRUE (pixelIs (wide, 338, 8, Colours::cream));
    EXPECT_TRUE (pixelIs (wide, ruleStart - 4, 8, Colours::cream));

    // Ten pixels past the text are fewer than the gap of 12, so no rule may appear.
    const auto narrow = draw (tw + 10.0f);
    EXPECT_EQ (0, countInRow (narrow, 8, (int) tw + 2, 400, ruleColour, 20));
}

TEST_F (TextDrawing, ReadoutUnderlineIsAsWideAsTheNumber)
{
    kvui::Readout readout;
    readout.setBounds (0, 0, 140, 76);
    readout.setCaption ("Clarity  C80");
    readout.setValue ("12.5", "dB");
    readout.setUnderline (true);
    const auto image = render (readout);

    // t = 76 - 18 - 18 = 40: the bar is rows 41 to 43.
    const auto tw = kvui::measureText (kvui::Fonts::get().grotesk (34.0f, true, 0.0f), "12.5");
    EXPECT_NEAR (tw, countInRow (image, 42, 0, 140, Colours::reverb), 1.5);
    EXPECT_EQ (0, countInRow (image, 45, 0, 140, Colours::reverb));

    // The unit sits after the number, in the number strip.
    const auto unitColumns = [&image, tw]
    {
        // Adds up pixels, not columns, over the 40 rows of the number strip, starting 6 pixels
        // after the number so that its edges aren't counted.
        int n = 0;
        for (int y = 0; y < 40; ++y)
            n += countInRow (image, y, (int) tw + 6, 140, Colours::mute, 40);
        return n;
    };
    EXPECT_GT (unitColumns(), 10);

    // An empty unit has to clear the earlier one. The count is repeated below because unitColumns
    // holds a reference to the first image.
    readout.setValue ("12.5", {});
    readout.setUnderline (false);
    const auto plain = render (readout);
    EXPECT_EQ (0, countInRow (plain, 42, 0, 140, Colours::reverb));
    int unitInk = 0;
    for (int y = 0; y < 40; ++y)
        unitInk += countInRow (plain, y, (int) tw + 6, 140, Colours::mute, 40);
    EXPECT_EQ (0, unitInk);
}

TEST (BrandPanelProduct, ReverbProductNamesThePlugin)
{
    const auto product = kvui::reverbProduct();
    EXPECT_EQ (Colours::reverb, product.accent);
    EXPECT_EQ (Colours::cream, product.accentText);
    EXPECT_EQ (juce::String ("Nimbrel"), product.nameLine1);
    EXPECT_EQ (juce::String ("Reverb"), product.nameLine2);
    EXPECT_EQ (juce::String::fromUTF8 ("Zone reverb \xc2\xb7 7.1.4 \xc2\xb7 binaural"), product.subtitle);
    EXPECT_TRUE (product.mark != nullptr);
}

TEST_F (TextDrawing, BrandPanelDrawsTheMarkOnlyWhenTallEnough)
{
    // The mark's floor line runs at 0.55 of an 80-pixel square 150 pixels above the bottom.
    const auto floorY = [] (int height) { return height - 150 + 44; };

    // 360 and 361 lie on either side of the smallest height that shows the mark. At 361 the floor
    // line is at 361 - 150 + 44 = 255, and its 60 pixels fill the whole span from 40 to 100.
    for (const auto height : { 360, 361, 852 })
    {
        SCOPED_TRACE (height);
        kvui::BrandPanel panel (kvui::reverbProduct());
        panel.setBounds (0, 0, 236, height);
        const auto image = render (panel);

        EXPECT_TRUE (pixelIs (image, 200, 10, Colours::reverb));
        const auto floor = countInRow (image, floorY (height), 40, 100, Colours::cream, 20);
        EXPECT_EQ (height >= 361 ? 60 : 0, floor);
    }
}

TEST_F (TextDrawing, ACaptionTooLongForItsBoxIsNarrowedAndKeepsEveryLetter)
{
    // A knob's caption strip: 104 pixels for "DUCKER THRESHOLD", which needs more.
    const auto draw = [] (const juce::String& text)
    {
        juce::Image image (juce::Image::ARGB, 140, 18, true);
        juce::Graphics g (image);
        g.fillAll (Colours::cream);
        kvui::drawCaption (g, text, { 18.0f, 0.0f, 104.0f, 18.0f }, juce::Justification::centred, Colours::ink, 11.5f);
        return image;
    };

    // The premise of the test: if the caption fitted at its normal width, nothing would need
    // narrowing and the rest would prove nothing.
    ASSERT_GT (kvui::measureText (kvui::Fonts::get().sans (11.5f, false, 0.14f), "DUCKER THRESHOLD"), 104.0f);

    const auto whole = draw ("Ducker Threshold");
    const auto shortened = draw ("Ducker Threshol");
    int differing = 0, outside = 0;

    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 140; ++x)
        {
            differing += whole.getPixelAt (x, y) != shortened.getPixelAt (x, y) ? 1 : 0;
            outside += (x < 18 || x >= 122) && ! kvtest::near (whole.getPixelAt (x, y), Colours::cream, 4) ? 1 : 0;
        }

    // Cut to fit, both would lose letters until they looked alike; narrowed, the last D shows.
    EXPECT_GT (differing, 20);
    EXPECT_EQ (0, outside);
}
