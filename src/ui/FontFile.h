#pragma once

#include <juce_core/juce_core.h>

#include <set>

namespace kvui
{

/** What the kit needs to know of a TrueType file beyond what the framework's typeface tells:
    which characters it maps to a real glyph (its cmap), and how tall the framework's unit of
    glyph height is in ems (its ascender minus descender over its units per em). Unreadable
    data maps nothing and has a height of one em.
*/
class FontFile
{
public:
    FontFile (const void* fontData, size_t size);

    bool contains (juce::juce_wchar c) const     { return codePoints.count ((juce::uint32) c) != 0; }
    size_t size() const noexcept                 { return codePoints.size(); }

    /** Ascender minus descender, in ems. */
    float heightInEms() const noexcept           { return emHeight; }

private:
    juce::uint32 u16 (size_t offset) const noexcept;
    juce::uint32 u32 (size_t offset) const noexcept   { return u16 (offset) << 16 | u16 (offset + 2); }
    size_t findTable (const char* tag) const noexcept;

    void readFormat12 (size_t table);
    void readFormat4 (size_t table);

    const juce::uint8* data;
    size_t length;
    std::set<juce::uint32> codePoints;
    float emHeight = 1.0f;
};

} // namespace kvui
