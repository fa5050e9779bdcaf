/*
 * Walks the table directory of a TrueType file during construction and keeps two results: the
 * height in ems, from head and hhea, and the set of characters that cmap sends to a glyph other
 * than 0. Multi-byte values are read through u16, which yields 0 past the end, so cut-off data
 * looks like missing tables or empty counts. The bytes are not copied, and later queries use just
 * the stored results.
 */
#include "FontFile.h"

namespace kvui
{

FontFile::FontFile (const void* fontData, size_t size)
    : data (static_cast<const juce::uint8*> (fontData)), length (fontData != nullptr ? size : 0)
{
    if (const auto head = findTable ("head"), hhea = findTable ("hhea"); head != 0 && hhea != 0)
    {
        const auto unitsPerEm = (int) u16 (head + 18);
        const auto ascender = (int) (juce::int16) u16 (hhea + 4);
        // Signed 16-bit, usually negative: 0xFED4 is -300, so with an ascender of 900 and 1000
        // units per em the height is (900 + 300) / 1000 = 1.2.
        const auto descender = (int) (juce::int16) u16 (hhea + 6);

        if (unitsPerEm > 0 && ascender > descender)
            emHeight = (float) (ascender - descender) / (float) unitsPerEm;
    }

    const auto cmap = findTable ("cmap");

    if (cmap == 0)
        return;

    // Prefer the full-repertoire subtable (format 12) over the BMP one (format 4).
    size_t best = 0;
    int bestFormat = 0;

    for (size_t i = 0; i < u16 (cmap + 2); ++i)
    {
        const auto record = cmap + 4 + 8 * i;
        const auto platform = u16 (record), encoding = u16 (record + 2);
        const auto subtable = cmap + u32 (record + 4);
        const auto format = (int) u16 (subtable);
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));

        // Formats compare by number, so 12 replaces 4 in whichever order they come, and the first
        // of two equal formats stays.
        if (unicode && (format == 12 || format == 4) && format > bestFormat)
        {
            best = subtable;
            bestFormat = format;
        }
    }

    if (bestFormat == 12)
        readFormat12 (best);
    else if (bestFormat == 4)
        readFormat4 (best);
}

juce::uint32 FontFile::u16 (size_t offset) const noexcept
{
    if (offset + 2 > length)
        return 0;

    return (juce::uint32) (data[offset] << 8 | data[offset + 1]);
}

size_t FontFile::findTable (const char* tag) const noexcept
{
    for (size_t i = 0; i < u16 (4); ++i)
    {
        const auto record = 12 + 16 * i;

        if (record + 16 <= length && std::memcmp (data + record, tag, 4) == 0)
            return u32 (record + 8);
    }

    return 0;
}

void FontFile::readFormat12 (size_t table)
{
    const auto groups = u32 (table + 12);

    for (juce::uint32 g = 0; g < groups && table + 16 + 12 * (size_t) (g + 1) <= length; ++g)
    {
        const auto group = table + 16 + 12 * (size_t) g;
        const auto first = u32 (group), last = u32 (group + 4), glyph = u32 (group + 8);

        // The Unicode limit also ends the loop when last is 0xFFFFFFFF, where c <= last alone
        // would hold forever.
        for (auto c = first; c <= last && c <= 0x10FFFF; ++c)
            if (glyph + (c - first) != 0)
                codePoints.insert (c);
    }
}

void FontFile::readFormat4 (size_t table)
{
    const auto segments = (size_t) u16 (table + 6) / 2;
    const auto ends = table + 14, starts = ends + 2 * segments + 2;
    const auto deltas = starts + 2 * segments, rangeOffsets = deltas + 2 * segments;

    for (size_t s = 0; s < segments; ++s)
    {
        const auto end = u16 (ends + 2 * s), start = u16 (starts + 2 * s);
        const auto delta = u16 (deltas + 2 * s), rangeOffset = u16 (rangeOffsets + 2 * s);

        for (auto c = start; c <= end && c != 0xFFFF; ++c)
        {
            juce::uint32 glyph = 0;

            // Glyph sums wrap at 16 bits, so a delta of 0xFFE0 acts as -32 and 0x41 becomes 0x21.
            // A non-zero range offset counts bytes from its own place in the table to a glyph
            // index; an index of 0 means no glyph and must not get the delta.
            if (rangeOffset == 0)
                glyph = (c + delta) & 0xFFFF;
            else if (const auto index = u16 (rangeOffsets + 2 * s + rangeOffset + 2 * (c - start)); index != 0)
                glyph = (index + delta) & 0xFFFF;

            if (glyph != 0)
                codePoints.insert (c);
        }
    }
}

} // namespace kvui
