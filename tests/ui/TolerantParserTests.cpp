#include "ui/Slider.h"

#include <gtest/gtest.h>

namespace
{
    struct ParseCase
    {
        const char* utf8;
        double lo, hi, current;
        double expected;
    };

    // Texts as a Japanese or European keyboard types them into a value box.
    const ParseCase parseCases[] =
    {
        { "\xef\xbc\x91\xef\xbc\x92\xef\xbc\x8e\xef\xbc\x95", 0, 100, 50, 12.5 },  // full-width 12.5
        { "\xe2\x88\x92" "3",          -10, 10, 1,  -3 },     // minus sign
        { "\xe2\x80\x93" "4",          -10, 10, 1,  -4 },     // en dash
        { "\xe3\x83\xbc" "12 dB",      -60, 12, 0, -12 },     // katakana long mark as minus
        { "\xef\xbc\x95\xe3\x80\x82\xef\xbc\x95", 0, 10, 1, 5.5 },  // ideographic full stop
        { "3,5 ms",                      0, 200, 9, 3.5 },
        { "1\xef\xbc\x8c" "5",           0, 10, 9, 1 },       // a full-width comma stays a comma
        { "gain 6 dB",                 -24, 24, 0, 6 },
        { "level -6 dB",               -24, 24, 0, -6 },
        { "Vol. 3",                      0, 10, 9, 3 },
        { "abc",                         0, 10, 7, 7 },
        { "none",                        0, 10, 7, 7 },       // an "e" alone is no number
        { "",                            0, 10, 7, 7 },
        { "-",                           0, 10, 7, 7 },
        { "+",                           0, 10, 7, 7 },
        { "1e3",                         0, 200, 5, 200 },
        { "1e999",                       0, 200, 5, 5 },      // infinite
        { "-50",                         0, 10, 5, 0 },
        { "+7.25",                       0, 10, 5, 7.25 },
        { "4",                           3, 1, 0, 3 },        // inverted range collapses to its minimum
    };
}

TEST (TolerantParser, ReadsTypedTextAsUsersTypeIt)
{
    for (const auto& c : parseCases)
    {
        const auto text = juce::String::fromUTF8 (c.utf8);
        EXPECT_DOUBLE_EQ (c.expected, kvui::parseTolerantValue (text, c.lo, c.hi, c.current)) << text;
    }
}

TEST (TolerantParser, IsTheSlidersTextConversionAndUsesItsRangeAndValue)
{
    kvui::Slider slider;
    slider.setRange (0.0, 100.0);
    slider.setValue (42.0, juce::dontSendNotification);

    EXPECT_DOUBLE_EQ (12.5, slider.getValueFromText (juce::String::fromUTF8 ("\xef\xbc\x91\xef\xbc\x92\xef\xbc\x8e\xef\xbc\x95")));
    EXPECT_DOUBLE_EQ (100.0, slider.getValueFromText ("1e3"));
    EXPECT_DOUBLE_EQ (42.0, slider.getValueFromText ("-"));
    EXPECT_DOUBLE_EQ (42.0, slider.getValueFromText ("no number here"));
}
