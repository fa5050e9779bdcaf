/*
 * Typed text becomes a number in two passes: one folds UTF-8 to ASCII, the other looks for the
 * first spot where a number can start and scans from there. The search compares plain bytes, so it
 * relies on the folding having run first. Positions in the result count folded characters, which
 * can differ from the typed bytes.
 */
#include "TypedNumber.h"
#include "NumberScanner.h"

namespace kvnb
{

namespace
{
    /** The next code point of UTF-8 text, or nothing for a broken sequence; advances past what it read. */
    std::optional<char32_t> nextCodePoint (std::string_view text, std::size_t& p) noexcept
    {
        const auto lead = static_cast<unsigned char> (text[p++]);

        if (lead < 0x80)
            return lead;

        // Bytes 0x80 to 0xC1 and from 0xF5 up can't lead a valid sequence.
        const auto trailing = lead >= 0xF0 ? (lead < 0xF5 ? 3 : -1)
                            : lead >= 0xE0 ? 2
                            : lead >= 0xC2 ? 1
                                           : -1;

        if (trailing < 0 || p + static_cast<std::size_t> (trailing) > text.size())
            return std::nullopt;

        // The mask keeps the lead's payload bits: E2 88 92 starts as 2, then grows to 0x88 and
        // 0x2212, the minus sign.
        char32_t c = lead & (0x3F >> trailing);

        for (int i = 0; i < trailing; ++i)
        {
            const auto next = static_cast<unsigned char> (text[p]);

            // The offending byte stays unread, so a digit after a broken sequence survives as the
            // next character.
            if ((next & 0xC0) != 0x80)
                return std::nullopt;

            c = (c << 6) | (next & 0x3F);
            ++p;
        }

        return c;
    }

    bool isDigit (char c) noexcept   { return c >= '0' && c <= '9'; }

    bool startsNumber (std::string_view text, std::size_t p) noexcept
    {
        // Past the end this yields a null character, which fails every test below.
        const auto at = [&text] (std::size_t i) { return i < text.size() ? text[i] : '\0'; };

        if (at (p) == '+' || at (p) == '-')
            ++p;

        if (at (p) == '.')
            ++p;

        return isDigit (at (p));
    }
}

std::string foldTypedText (std::string_view utf8)
{
    std::string folded;
    // No character grows when folded: the infinity sign takes three bytes, as does "inf".
    folded.reserve (utf8.size());

    for (std::size_t p = 0; p < utf8.size();)
    {
        const auto c = nextCodePoint (utf8, p);

        if (! c.has_value())
            folded += ' ';
        else if (*c >= 0xFF01 && *c <= 0xFF5E)                    // full-width forms of printable ASCII
            folded += static_cast<char> (*c - 0xFEE0);
        else if (*c == ',' || *c == 0x3002)                       // decimal comma, ideographic full stop
            folded += '.';
        else if (*c == 0x2013 || *c == 0x2014 || *c == 0x2015 || *c == 0x2212 || *c == 0x30FC)
            folded += '-';
        else if (*c == 0x221E)
            folded += "inf";
        else if (*c < 0x80)
            folded += static_cast<char> (*c);
        else
            folded += ' ';
    }

    return folded;
}

std::optional<TypedNumber> findTypedNumber (std::string_view folded)
{
    // Going left to right meets a sign before its digits: "gain -6 dB" matches at 5, on the
    // hyphen.
    for (std::size_t p = 0; p < folded.size(); ++p)
    {
        if (! startsNumber (folded, p))
            continue;

        const auto found = scanLeadingNumber (folded.substr (p));

        if (! found.has_value())
            return std::nullopt;   // too large for a double: no later number stands in for it

        return TypedNumber { found->value, p, p + found->length };
    }

    return std::nullopt;
}

} // namespace kvnb
