#include "NumberScanner.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace kvnb
{

namespace
{
    bool isDigit (char c) noexcept   { return c >= '0' && c <= '9'; }
}

std::optional<ScannedNumber> scanLeadingNumber (std::string_view text) noexcept
{
    std::size_t p = 0;
    const auto at = [&text] (std::size_t i) noexcept { return i < text.size() ? text[i] : '\0'; };

    const auto hasPlus = at (p) == '+';
    const auto negative = at (p) == '-';

    if (hasPlus || negative)
        ++p;

    const auto mantissaStart = p;

    // The power of ten of the first significant digit, to tell an overflow from an underflow.
    std::optional<long long> leadingPower;
    long long integerDigits = 0;

    for (; isDigit (at (p)); ++p, ++integerDigits)
    {
        if (! leadingPower.has_value() && at (p) != '0')
            leadingPower = -integerDigits;   // counted from the left until the point is found
    }

    if (leadingPower.has_value())
        *leadingPower += integerDigits - 1;

    long long fractionDigits = 0;

    if (at (p) == '.')
    {
        for (++p; isDigit (at (p)); ++p)
        {
            ++fractionDigits;

            if (! leadingPower.has_value() && at (p) != '0')
                leadingPower = -fractionDigits;
        }
    }

    if (integerDigits + fractionDigits == 0)
        return std::nullopt;

    long long exponent = 0;

    if (at (p) == 'e' || at (p) == 'E')
    {
        auto q = p + 1;
        const auto exponentNegative = at (q) == '-';

        if (at (q) == '+' || at (q) == '-')
            ++q;

        if (isDigit (at (q)))
        {
            // Saturates long before it could overflow: anything past a few hundred is out of range anyway.
            for (; isDigit (at (q)); ++q)
            {
                if (exponent < 1000000)
                    exponent = exponent * 10 + (at (q) - '0');
            }

            if (exponentNegative)
                exponent = -exponent;

            p = q;
        }
    }

    ScannedNumber found;
    found.length = p;

    // The standard reader takes no plus sign; it is skipped here and the rest handed over as it is.
    const auto* first = text.data() + (hasPlus ? mantissaStart : 0);
    const auto result = std::from_chars (first, text.data() + p, found.value, std::chars_format::general);

    if (result.ec == std::errc::result_out_of_range)
    {
        if (! leadingPower.has_value() || *leadingPower + exponent < 0)
        {
            found.value = negative ? -0.0 : 0.0;
            return found;
        }

        return std::nullopt;
    }

    if (result.ec != std::errc() || result.ptr != text.data() + p || ! std::isfinite (found.value))
        return std::nullopt;

    return found;
}

std::optional<double> scanNumber (std::string_view text) noexcept
{
    const auto found = scanLeadingNumber (text);

    if (! found.has_value() || found->length != text.size())
        return std::nullopt;

    return found->value;
}

std::optional<long long> scanWholeNumber (std::string_view text, long long maximum) noexcept
{
    if (text.empty())
        return std::nullopt;

    long long value = 0;

    for (const auto c : text)
    {
        if (! isDigit (c))
            return std::nullopt;

        const auto digit = c - '0';

        if (value > maximum / 10 || value * 10 > maximum - digit)
            return std::nullopt;

        value = value * 10 + digit;
    }

    return value;
}

} // namespace kvnb
