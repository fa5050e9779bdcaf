#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kvnb
{

/** Typed text (UTF-8) with the forms people type folded to ASCII: full-width ASCII forms to
    their ASCII twins, the decimal comma and the ideographic full stop to a point, dashes, the
    minus sign and the katakana long mark to a hyphen, the infinity sign to "inf". Each character
    is folded once, so a full-width comma becomes a comma, never a point. Any other character
    beyond ASCII, and any broken UTF-8, becomes a space. */
std::string foldTypedText (std::string_view utf8);

/** A number found in folded text, and the characters it takes. */
struct TypedNumber
{
    double value = 0.0;
    std::size_t begin = 0, end = 0;
};

/** The first number in folded text, wherever it stands: "gain -6 dB" holds -6, "3.5 ms" 3.5.
    A sign or point belongs to the number only right before its digits, so a lone hyphen or
    the "e" of a word is none. Nothing when the text holds no number, or when its first one is
    beyond the range of a double. */
std::optional<TypedNumber> findTypedNumber (std::string_view folded);

} // namespace kvnb
