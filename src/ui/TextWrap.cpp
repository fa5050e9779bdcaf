#include "TextWrap.h"

#include "Typography.h"

#include <vector>

namespace kvui
{

namespace
{
    bool isSpace (juce::juce_wchar c) noexcept
    {
        return c == ' ' || c == 0x3000;
    }

    // Kana, ideographs and the full-width forms: lines may break between any two of them.
    bool isJapanese (juce::juce_wchar c) noexcept
    {
        return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF);
    }

    // What may not start a line: closing brackets and stops, small kana, the long vowel mark.
    bool mayNotStartLine (juce::juce_wchar c) noexcept
    {
        return juce::String::fromUTF8 ("、。，．）」』】〕！？：；〜ー・ぁぃぅぇぉっゃゅょァィゥェォッャュョ").containsChar (c)
            || c == ')' || c == ',' || c == '.' || c == ':' || c == ';' || c == '!' || c == '?' || c == '%';
    }

    // What may not end a line: opening brackets, and the wave dash inside a range such as 0〜100.
    bool mayNotEndLine (juce::juce_wchar c) noexcept
    {
        return juce::String::fromUTF8 ("（「『【〔〜").containsChar (c) || c == '(';
    }

    bool mayBreakBetween (juce::juce_wchar before, juce::juce_wchar after) noexcept
    {
        if (! isJapanese (before) && ! isJapanese (after))
            return false;

        return ! mayNotStartLine (after) && ! mayNotEndLine (before);
    }

    /** The text cut where lines may break: words, and the spaces between them apart. */
    struct Piece
    {
        juce::String text;
        bool isSpace = false;
        float width = 0.0f;
    };

    std::vector<Piece> piecesOf (const juce::Font& font, const juce::String& text)
    {
        const juce::Array<juce::juce_wchar> c (text.toUTF32().getAddress(), text.length());
        std::vector<Piece> pieces;
        juce::String current;
        bool currentIsSpace = false;

        const auto finish = [&]
        {
            if (current.isNotEmpty())
                pieces.push_back ({ current, currentIsSpace, measureText (font, current) });

            current.clear();
        };

        for (int i = 0; i < c.size(); ++i)
        {
            if (isSpace (c[i]))
            {
                // A run of spaces is a place to break unless what follows may not start a line
                // ("100 %"): then it binds the words on either side.
                auto end = i;

                while (end < c.size() && isSpace (c[end]))
                    ++end;

                const auto binds = end < c.size() && mayNotStartLine (c[end]);

                if (! binds)
                    finish();

                for (; i < end; ++i)
                    current += juce::String::charToString (c[i]);

                currentIsSpace = ! binds;

                if (! binds)
                    finish();

                --i;
                continue;
            }

            if (i > 0 && ! isSpace (c[i - 1]) && mayBreakBetween (c[i - 1], c[i]))
                finish();

            currentIsSpace = false;
            current += juce::String::charToString (c[i]);
        }

        finish();
        return pieces;
    }

    juce::StringArray fill (const std::vector<Piece>& pieces, float width)
    {
        juce::StringArray lines;
        juce::String line, pendingSpace;
        float lineWidth = 0.0f, spaceWidth = 0.0f;

        for (const auto& piece : pieces)
        {
            if (piece.isSpace)
            {
                // A space belongs to the line only once a word follows it on the same line.
                if (line.isNotEmpty())
                {
                    pendingSpace += piece.text;
                    spaceWidth += piece.width;
                }

                continue;
            }

            if (line.isNotEmpty() && lineWidth + spaceWidth + piece.width > width)
            {
                lines.add (line);
                line.clear();
                lineWidth = 0.0f;
            }
            else
            {
                line += pendingSpace;
                lineWidth += spaceWidth;
            }

            pendingSpace.clear();
            spaceWidth = 0.0f;
            line += piece.text;
            lineWidth += piece.width;
        }

        if (line.isNotEmpty())
            lines.add (line);

        return lines;
    }
}

juce::StringArray wrapText (const juce::Font& font, const juce::String& text, float width)
{
    return fill (piecesOf (font, text), width);
}

TextBlock narrowestBlock (const juce::Font& font, const juce::String& text, float maxWidth, int maxLines)
{
    const auto pieces = piecesOf (font, text);
    const auto lineCount = juce::jmax (maxLines, fill (pieces, maxWidth).size());

    // Narrower widths never take fewer lines, so the narrowest one with the same count is found
    // by halving the interval, to within a pixel.
    auto lo = 0.0f, hi = maxWidth;

    while (hi - lo > 1.0f)
    {
        const auto mid = 0.5f * (lo + hi);

        if (fill (pieces, mid).size() <= lineCount)
            hi = mid;
        else
            lo = mid;
    }

    TextBlock block;
    block.lines = fill (pieces, hi);

    // Kerning across the pieces' joins moves a line's own measure a little from their sum.
    for (const auto& line : block.lines)
        block.width = juce::jmax (block.width, measureText (font, line));

    return block;
}

} // namespace kvui
