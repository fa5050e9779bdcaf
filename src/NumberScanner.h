#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace kvnb
{

/** A number found at the start of a text, and how many characters it takes. */
struct ScannedNumber
{
    double value = 0.0;
    std::size_t length = 0;
};

/** Reads the decimal number at the start of the text: an optional sign, digits with
    an optional point, an optional exponent (an "e" without digits is not part of it).
    Words such as nan or inf and hexadecimal are not numbers. A number beyond the
    range of a double, an overlong exponent among them, reads as nothing; one too
    small for a double reads as zero. Outside data reaches numbers only through here,
    because the framework's own reader overflows on long exponents. */
std::optional<ScannedNumber> scanLeadingNumber (std::string_view text) noexcept;

/** The whole text as one decimal number, nothing before or after it. */
std::optional<double> scanNumber (std::string_view text) noexcept;

/** The whole text as digits only (no sign, no point), if its value is at most
    maximum. Any number of leading zeros is fine; overlong digit runs are not read
    into a too small type. */
std::optional<long long> scanWholeNumber (std::string_view text, long long maximum) noexcept;

} // namespace kvnb
