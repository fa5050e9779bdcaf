/*
 * Joins two typefaces into one for JUCE versions before 8, taking characters the primary face
 * lacks from the fallback. forEachRun() splits a text by face, and both measuring and glyph layout
 * go through it, so they agree on widths. Layout marks each fallback glyph number with a flag bit,
 * which the outline and edge table calls read to choose the face and then strip. Everything taken
 * from the fallback is multiplied by fallbackScale.
 */
#include "FallbackTypeface.h"

namespace kvui
{

#if JUCE_MAJOR_VERSION < 8

// Both faces are needed, and primaryFace is read for the base class before it is moved. With
// heights of 1.2 ems for the fallback and 1.5 for the primary, the scale is 0.8, which makes an em
// equally large in both.
FallbackTypeface::FallbackTypeface (juce::Typeface::Ptr primaryFace, const FontFile& primaryFontFile,
                                    juce::Typeface::Ptr fallbackFace, const FontFile& fallbackFontFile)
    : juce::Typeface (primaryFace->getName(), primaryFace->getStyle()),
      primary (std::move (primaryFace)),
      fallback (std::move (fallbackFace)),
      primaryFile (primaryFontFile),
      // The framework draws each face with its ascender-to-descender height as the unit.
      fallbackScale (fallbackFontFile.heightInEms() / primaryFontFile.heightInEms())
{
}

FallbackTypeface::~FallbackTypeface() = default;

// Line metrics come from the primary face alone, so a fallback glyph does not change the line
// height.
float FallbackTypeface::getAscent() const                 { return primary->getAscent(); }
float FallbackTypeface::getDescent() const                { return primary->getDescent(); }
float FallbackTypeface::getHeightToPointsFactor() const   { return primary->getHeightToPointsFactor(); }
bool FallbackTypeface::isHinted() const                   { return primary->isHinted(); }

void FallbackTypeface::forEachRun (const juce::String& text,
                                   const std::function<void (const juce::String&, bool)>& visit) const
{
    auto runStart = text.getCharPointer();
    bool runFromFallback = false;
    int runLength = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        // A space or a character neither face has stays with the primary face.
        const auto fromFallback = ! primaryFile.contains (*p) && *p > ' ';

        if (runLength > 0 && fromFallback != runFromFallback)
        {
            // The length counts characters, not bytes. Two primary characters, a fallback one and
            // another primary one give runs of 2, 1 and 1.
            visit (juce::String (runStart, (size_t) runLength), runFromFallback);
            runStart = p;
            runLength = 0;
        }

        runFromFallback = fromFallback;
        ++runLength;
    }

    // The last run has no change of face after it to trigger a visit; an empty text gets none.
    if (runLength > 0)
        visit (juce::String (runStart, (size_t) runLength), runFromFallback);
}

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    float width = 0.0f;

    forEachRun (text, [this, &width] (const juce::String& run, bool fromFallback)
    {
        width += fromFallback ? fallback->getStringWidth (run) * fallbackScale : primary->getStringWidth (run);
    });

    return width;
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    float x = 0.0f;
    // Offsets number one more than glyphs, and this is the first; the output arrays should come in
    // empty.
    xOffsets.add (0.0f);

    forEachRun (text, [&] (const juce::String& run, bool fromFallback)
    {
        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        (fromFallback ? fallback : primary)->getGlyphPositions (run, runGlyphs, runOffsets);

        const auto scale = fromFallback ? fallbackScale : 1.0f;

        for (int i = 0; i < runGlyphs.size(); ++i)
        {
            glyphs.add (fromFallback ? (runGlyphs[i] | fallbackGlyphFlag) : runGlyphs[i]);
            // Entry 0 of a run is skipped because the previous run's end already stands there. A
            // primary glyph 10 wide, then a fallback glyph 20 wide at scale 0.8, give 0, 10, 26.
            xOffsets.add (x + runOffsets[i + 1] * scale);
        }

        x += runOffsets.getLast() * scale;
    });
}

bool FallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    if ((glyphNumber & fallbackGlyphFlag) == 0)
        return primary->getOutlineForGlyph (glyphNumber, path);

    if (! fallback->getOutlineForGlyph (glyphNumber & ~fallbackGlyphFlag, path))
        return false;

    path.applyTransform (juce::AffineTransform::scale (fallbackScale));
    return true;
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight)
{
    if ((glyphNumber & fallbackGlyphFlag) == 0)
        return primary->getEdgeTableForGlyph (glyphNumber, transform, fontHeight);

    // The scale comes before the caller's transform; the other way round it would shrink the
    // glyph's position as well.
    return fallback->getEdgeTableForGlyph (glyphNumber & ~fallbackGlyphFlag,
                                           juce::AffineTransform::scale (fallbackScale).followedBy (transform),
                                           fontHeight);
}

#endif

} // namespace kvui
