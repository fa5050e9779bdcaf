#include "ui/Fonts.h"
#include "ui/TextWrap.h"
#include "ui/Typography.h"

#include <gtest/gtest.h>

namespace
{
    juce::String utf8 (const char* text)    { return juce::String::fromUTF8 (text); }

    juce::StringArray utf8Lines (std::initializer_list<const char*> lines)
    {
        juce::StringArray result;

        for (auto* line : lines)
            result.add (utf8 (line));

        return result;
    }
}

TEST (TextWrap, BreaksAtSpacesAndBetweenKanaButNeverInsideAWordOrBeforeAStop)
{
    const auto font = kvui::Fonts::get().sans (13.5f, false, 0.0f);
    const auto widthOf = [&font] (const char* text) { return kvui::measureText (font, utf8 (text)); };

    struct Case { const char* text; float width; juce::StringArray lines; };

    const Case cases[] = {
        // The word in brackets stays whole and the spaces at the break go.
        { "OFF (-INFINITY DB)", widthOf ("OFF (-INFI"), utf8Lines ({ "OFF", "(-INFINITY", "DB)" }) },
        // A number keeps its unit, a closing bracket and stop stay with the text before them.
        { "range 0-100 %).", widthOf ("range 0-10"), utf8Lines ({ "range", "0-100 %)." }) },
        // Kana break anywhere but before the full stop; the ideographic space is a space.
        { "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86\xe3\x80\x82\xe3\x80\x80\xe3\x81\x88", widthOf ("\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86"),
          utf8Lines ({ "\xe3\x81\x82\xe3\x81\x84", "\xe3\x81\x86\xe3\x80\x82", "\xe3\x81\x88" }) },
        // A bracket opens on the line of what it encloses.
        { "\xe3\x81\x82\xef\xbc\x88L/R\xef\xbc\x89", widthOf ("\xe3\x81\x82\xef\xbc\x88"), utf8Lines ({ "\xe3\x81\x82", "\xef\xbc\x88L/R\xef\xbc\x89" }) },
        // Too long for any line: alone, and whole.
        { "a Ltf/Rtf/Ltr/Rtr b", widthOf ("Ltf/"), utf8Lines ({ "a", "Ltf/Rtf/Ltr/Rtr", "b" }) },
        { "fits", 200.0f, utf8Lines ({ "fits" }) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.lines, kvui::wrapText (font, utf8 (c.text), c.width)) << c.text;
}

TEST (TextWrap, TheNarrowestBlockKeepsTheLineCountAndBalancesTheLines)
{
    const auto font = kvui::Fonts::get().sans (13.5f, false, 0.0f);
    const auto text = juce::String ("one two three four five six seven eight nine ten eleven twelve");
    const auto full = kvui::measureText (font, text);

    const auto wide = kvui::narrowestBlock (font, text, 2.0f * full);
    EXPECT_EQ (1, wide.lines.size());
    EXPECT_NEAR (full, wide.width, 1.0f);

    // Two lines at 60 % of the text's width; balanced, each close to half of it.
    const auto two = kvui::narrowestBlock (font, text, 0.6f * full);
    ASSERT_EQ (2, two.lines.size());
    EXPECT_LT (two.width, 0.56f * full);

    // Allowed more lines, it narrows to them.
    const auto four = kvui::narrowestBlock (font, text, 0.6f * full, 4);
    EXPECT_EQ (4, four.lines.size());
    EXPECT_LT (four.width, 0.3f * full);
}
