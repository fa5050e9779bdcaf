/*
 * Checks three readers of decimal text that return an empty optional when they find no acceptable
 * number. scanNumber must use up the whole text, scanLeadingNumber reports how many characters the
 * number at the start takes, and scanWholeNumber accepts bare digits up to a limit given by the
 * caller.
 */
#include "NumberScanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace
{
    constexpr auto none = std::optional<double>();
}

TEST (NumberScanner, WholeTextsReadAsNumbersOrNothing)
{
    const std::pair<const char*, std::optional<double>> cases[] =
    {
        { "42.5", 42.5 }, { "+7", 7.0 }, { "-0.25", -0.25 }, { ".5", 0.5 }, { "5.", 5.0 }, { "-.5", -0.5 },
        { "1e3", 1000.0 }, { "1E-300", 1.0e-300 }, { "-1e3", -1000.0 }, { "2.5e+2", 250.0 },
        { "99999999999999999999999", 1.0e23 }, { "000012", 12.0 },

        // Beyond a double: nothing, the overlong exponent the fuzzer found among them.
        { "2.3E9999856948853", none }, { "1e999", none }, { "-1e309", none }, { "1e99999999999999999999", none },

        // Too small for a double: zero, as the number is.
        { "1e-400", 0.0 }, { "2.3E-9999856948853", 0.0 }, { "0e99999999999", 0.0 }, { "0.000e-99999", 0.0 },

        // Not decimal numbers.
        { "", none }, { ".", none }, { "+", none }, { "-", none }, { "e5", none }, { "1e", none }, { "1e+", none },
        { "nan", none }, { "inf", none }, { "-inf", none }, { "0x10", none }, { "12abc", none }, { "1.2.3", none },
        { " 4", none }, { "4 ", none }, { "++4", none }, { "1,5", none }, { "\xd9\xa1", none },
    };

    for (const auto& [text, expected] : cases)
    {
        const auto read = kvnb::scanNumber (text);
        // Presence is compared first, and the values only when both exist, so an unexpected result
        // fails the row without reading an empty optional.
        EXPECT_EQ (read.has_value(), expected.has_value()) << '"' << text << '"';

        if (read.has_value() && expected.has_value())
        {
            EXPECT_DOUBLE_EQ (*read, *expected) << '"' << text << '"';
        }
    }

    // A number too small for a double keeps its sign and reads as -0.0. The table cannot show
    // this, because -0.0 and 0.0 compare equal.
    EXPECT_TRUE (std::signbit (*kvnb::scanNumber ("-1e-999")));
}

TEST (NumberScanner, LeadingNumberStopsWhereTheNumberEnds)
{
    // An exponent belongs to the number only if a digit follows: "1e3 Hz" gives 3 characters, but
    // "3e+x" gives 1, the 3 alone. A second point ends the number, so "7.5.1" stops after 3.
    const std::pair<const char*, std::size_t> cases[] =
    {
        { "42.5 ms", 4 }, { "-12dB", 3 }, { "1e3 Hz", 3 }, { "3e", 1 }, { "3e+x", 1 }, { "7.5.1", 3 }, { "0x10", 1 },
    };

    for (const auto& [text, length] : cases)
    {
        const auto found = kvnb::scanLeadingNumber (text);
        // Has to be an ASSERT, as the next line dereferences the result.
        ASSERT_TRUE (found.has_value()) << text;
        EXPECT_EQ (found->length, length) << text;
    }

    EXPECT_DOUBLE_EQ (kvnb::scanLeadingNumber ("42.5 ms")->value, 42.5);
    // Nothing is skipped to reach a number; it must begin at the first character.
    EXPECT_FALSE (kvnb::scanLeadingNumber ("ms 42").has_value());
    // An exponent out of range gives no number at all, rather than falling back to the 9 before
    // it.
    EXPECT_FALSE (kvnb::scanLeadingNumber ("9e99999999999 ms").has_value());

    // Text that is not zero-terminated ends where its view ends.
    const std::string digits = "1234";
    // The view covers only "12", although more digits follow in memory; reading past its end would
    // give 1234.
    EXPECT_EQ (kvnb::scanLeadingNumber (std::string_view (digits).substr (0, 2))->value, 12.0);
}

TEST (NumberScanner, WholeNumbersStayWithinTheirLimit)
{
    const auto limit = 65536LL;
    // The limit is inclusive: 65536 passes and 65537 does not. Leading zeros do not count against
    // it, while a sign, point, exponent or blank rules the text out.
    const std::pair<const char*, std::optional<long long>> cases[] =
    {
        { "0", 0 }, { "512", 512 }, { "65536", 65536 }, { "0000065536", 65536 }, { "65537", std::nullopt },
        { "99999999999999999999999999", std::nullopt }, { "", std::nullopt }, { "-1", std::nullopt },
        { "+1", std::nullopt }, { "1.0", std::nullopt }, { "1e3", std::nullopt }, { " 1", std::nullopt },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (kvnb::scanWholeNumber (text, limit), expected) << '"' << text << '"';

    // A single digit can already be over the limit.
    EXPECT_EQ (kvnb::scanWholeNumber ("9", 5), std::nullopt);
    EXPECT_EQ (kvnb::scanWholeNumber ("9223372036854775807", std::numeric_limits<long long>::max()),
               std::numeric_limits<long long>::max());
    // One above the largest long long: it must be refused, not wrapped round to a negative number.
    EXPECT_EQ (kvnb::scanWholeNumber ("9223372036854775808", std::numeric_limits<long long>::max()), std::nullopt);
}
