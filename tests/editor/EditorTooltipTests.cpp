// Every tooltip of the window, in both guide languages, sized from its text as drawn: the face at
// 13.5 px and its own width, at most four lines, nothing cut.

#include "EditorTestSupport.h"
#include "ui/Colours.h"
#include "ui/HintBar.h"
#include "ui/Hints.h"
#include "ui/LookAndFeel.h"
#include "ui/TextWrap.h"
#include "ui/Typography.h"

namespace
{
    class EditorTooltips : public kvtest::EditorTest
    {
    protected:
        juce::StringArray tooltipsOf (juce::Component& root)
        {
            juce::StringArray tips;

            for (auto* c : all<juce::Component> (root))
                if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (c))
                    tips.addIfNotAlreadyThere (client->getTooltip());

            tips.removeEmptyStrings();
            return tips;
        }

        /** The text with its spaces taken out, to compare what the lines hold with the tip itself. */
        static juce::String withoutSpaces (const juce::String& text)
        {
            return text.removeCharacters (juce::String::fromUTF8 (" \xe3\x80\x80"));
        }

        /** Rows of the image with any text in them: cream on the ink ground. */
        static juce::Array<int> textRows (const juce::Image& image)
        {
            juce::Array<int> rows;

            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                    {
                        rows.add (y);
                        break;
                    }

            return rows;
        }
    };
}

TEST_F (EditorTooltips, EveryTooltipIsDrawnWholeAtThirteenAndAHalfPixelsInBothLanguages)
{
    userArea = juce::Rectangle<int> (0, 0, 2560, 1440);
    auto& e = openEditor();
    e.setExpanded (true);
    auto* page = all<kvui::ScrollPage> (e).getFirst();
    auto* hintBar = all<kvui::HintBar> (e).getFirst();
    ASSERT_NE (nullptr, page);
    ASSERT_NE (nullptr, hintBar);

    auto& lookAndFeel = dynamic_cast<kvui::LookAndFeel&> (e.getLookAndFeel());
    const auto font = kvui::LookAndFeel::tooltipFont();
    EXPECT_FLOAT_EQ (13.5f, font.getHeight());
    EXPECT_FLOAT_EQ (1.0f, font.getHorizontalScale());

    for (const auto japanese : { false, true })
    {
        if (hintBar->japanese != japanese)
            hintBar->languageButton.triggerClick();

        for (const auto& tip : tooltipsOf (*page))
        {
            SCOPED_TRACE (tip);
            const auto box = lookAndFeel.getTooltipBounds (tip, { 400, 300 }, page->getLocalBounds());
            const auto inner = box.getWidth() - 2 * kvui::LookAndFeel::tooltipPaddingX;
            const auto lines = kvui::wrapText (font, tip, (float) inner);

            ASSERT_LE (lines.size(), kvui::LookAndFeel::tooltipMaxLines);
            EXPECT_EQ (withoutSpaces (tip), withoutSpaces (lines.joinIntoString ({}))) << "a line was cut";
            EXPECT_GE (box.getHeight(), lines.size() * kvui::LookAndFeel::tooltipLineHeight);

            for (const auto& line : lines)
                EXPECT_LE (kvui::measureText (font, line), (float) inner) << line;
        }
    }

    kvui::guideJapanese() = false;
}

TEST_F (EditorTooltips, JapaneseGlyphsAreAsTallAsTheEnglishOnes)
{
    kvui::LookAndFeel lookAndFeel (kvui::Colours::reverb, kvui::Colours::cream);
    const juce::Rectangle<int> page (0, 0, 1320, 852);

    // The first line's rows of text: capitals and kana stand nine to ten pixels tall at 13.5 px,
    // where the squeezed box drew the kana six pixels tall.
    const auto firstLineHeight = [&lookAndFeel, &page] (const juce::String& text)
    {
        const auto box = lookAndFeel.getTooltipBounds (text, { 400, 300 }, page);
        juce::Image image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            lookAndFeel.drawTooltip (g, text, box.getWidth(), box.getHeight());
        }

        const auto rows = textRows (image);
        int height = 0;

        for (int i = 0; i < rows.size() && rows[i] - rows[0] < kvui::LookAndFeel::tooltipLineHeight - 2; ++i)
            height = rows[i] - rows[0] + 1;

        // Nothing runs into the padding at the bottom or the right.
        for (int y = box.getHeight() - 2; y < box.getHeight(); ++y)
            EXPECT_FALSE (rows.contains (y)) << "text at the bottom edge, row " << y;

        return height;
    };

    juce::String en, ja;
    ASSERT_TRUE (kvui::hintFor ("clarityGuard", en, ja));
    const auto english = firstLineHeight (en);
    const auto japanese = firstLineHeight (ja);
    EXPECT_GE (english, 9);
    EXPECT_GE (japanese, 9);
    EXPECT_GE (japanese, english - 2);
}
