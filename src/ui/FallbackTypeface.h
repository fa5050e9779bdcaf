#pragma once

#include "FontFile.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace kvui
{

#if JUCE_MAJOR_VERSION < 8

/** One typeface drawn from two: every character the primary face maps comes from it, kerning
    and all; any other comes from the fallback face, scaled to the same em size. JUCE 7 on Linux
    would otherwise look a missing character up among the system's fonts, which here hold no
    Japanese or full-width forms, and draw nothing. (JUCE 8 falls back to other faces itself.)

    Glyph numbers of the fallback face are marked with a high bit, so both faces' glyphs can
    share the framework's glyph cache.
*/
class FallbackTypeface : public juce::Typeface
{
public:
    FallbackTypeface (juce::Typeface::Ptr primary, const FontFile& primaryFile,
                      juce::Typeface::Ptr fallback, const FontFile& fallbackFile);
    ~FallbackTypeface() override;

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String&) override;
    void getGlyphPositions (const juce::String&, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path&) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform&, float fontHeight) override;
    bool isHinted() const override;

    static constexpr int fallbackGlyphFlag = 0x40000000;

private:
    /** Calls back for each run of characters that one face draws, in order. */
    void forEachRun (const juce::String&, const std::function<void (const juce::String& run, bool fromFallback)>&) const;

    juce::Typeface::Ptr primary, fallback;
    const FontFile primaryFile;   // a copy: the face may outlive the font provider in a cached font

    // Glyph units of the fallback face in those of the primary one.
    float fallbackScale;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FallbackTypeface)
};

#endif

} // namespace kvui
