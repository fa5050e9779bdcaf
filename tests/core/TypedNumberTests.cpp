#include "TypedNumber.h"

#include <gtest/gtest.h>

// The folding and the search that every typed value goes through; the readings of whole texts
// are tested where they are used (the parameters' own reader and the value boxes).
TEST (TypedNumber, FoldsTypedFormsToAsciiOnceAndBlanksTheRest)
{
    const std::pair<const char*, const char*> cases[] =
    {
        { "\xef\xbc\x91\xef\xbc\x92\xef\xbc\x8e\xef\xbc\x95 ms", "12.5 ms" },   // full-width digits and point
        { "3,5", "3.5" },                                                         // decimal comma
        { "1\xef\xbc\x8c" "5", "1,5" },                                           // a full-width comma stays a comma
        { "\xe2\x88\x92" "3 \xe2\x80\x93" "4 \xe3\x83\xbc" "5", "-3 -4 -5" },     // minus sign, en dash, long mark
        { "-\xe2\x88\x9e", "-inf" },
        { "\xe9\x9f\xb3 \xf0\x9f\x8e\xb5 1", "    1" },                           // a kanji and a four-byte emoji
        { "\xff\xc3 2 \xe2\x88", "   2   " },                                     // each byte of a broken sequence
    };

    for (const auto& [typed, folded] : cases)
        EXPECT_EQ (kvnb::foldTypedText (typed), folded) << typed;
}

TEST (TypedNumber, FindsTheFirstNumberWhereverItStands)
{
    struct Case { const char* text; bool found; double value; std::size_t begin, end; };

    const Case cases[] =
    {
        { "gain -6 dB", true, -6.0, 5, 7 },
        { "level 1e3", true, 1000.0, 6, 9 },
        { "+-3", true, -3.0, 1, 3 },
        { "Vol. 3", true, 3.0, 5, 6 },
        { "none", false, 0.0, 0, 0 },
        { "- .", false, 0.0, 0, 0 },
        { "1e999 then 5", false, 0.0, 0, 0 },     // the first number is beyond a double: no later one stands in
    };

    for (const auto& c : cases)
    {
        const auto found = kvnb::findTypedNumber (c.text);
        ASSERT_EQ (found.has_value(), c.found) << c.text;

        if (found.has_value())
        {
            EXPECT_DOUBLE_EQ (found->value, c.value) << c.text;
            EXPECT_EQ (found->begin, c.begin) << c.text;
            EXPECT_EQ (found->end, c.end) << c.text;
        }
    }
}
