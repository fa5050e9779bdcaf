#include "Fonts.h"

#include "FallbackTypeface.h"
#include "KvFontData.h"

namespace kvui
{

namespace
{
    // JUCE 8 builds fonts from FontOptions; JUCE 7 has none and takes the typeface directly.
    juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height, float kerning)
    {
       #if JUCE_MAJOR_VERSION >= 8
        return juce::Font (juce::FontOptions (typeface).withHeight (height).withKerningFactor (kerning));
       #else
        return juce::Font (typeface).withHeight (height).withExtraKerningFactor (kerning);
       #endif
    }

    juce::Typeface::Ptr load (const char* data, int size)
    {
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }

    juce::Typeface::Ptr withFallback (juce::Typeface::Ptr primary, const FontFile& primaryFile,
                                      juce::Typeface::Ptr fallback, const FontFile& fallbackFile)
    {
       #if JUCE_MAJOR_VERSION < 8
        return new FallbackTypeface (std::move (primary), primaryFile, std::move (fallback), fallbackFile);
       #else
        juce::ignoreUnused (primaryFile, fallback, fallbackFile);
        return primary;
       #endif
    }
}

Fonts& Fonts::get()
{
    static Fonts instance;
    return instance;
}

Fonts::Fonts()
    : files { FontFile (KvFontData::NotoSansJPRegular_ttf, (size_t) KvFontData::NotoSansJPRegular_ttfSize),
              FontFile (KvFontData::NotoSansJPBold_ttf, (size_t) KvFontData::NotoSansJPBold_ttfSize),
              FontFile (KvFontData::SpaceGroteskMedium_ttf, (size_t) KvFontData::SpaceGroteskMedium_ttfSize),
              FontFile (KvFontData::SpaceGroteskBold_ttf, (size_t) KvFontData::SpaceGroteskBold_ttfSize) },
      typefaces { load (KvFontData::NotoSansJPRegular_ttf, KvFontData::NotoSansJPRegular_ttfSize),
                  load (KvFontData::NotoSansJPBold_ttf, KvFontData::NotoSansJPBold_ttfSize),
                  load (KvFontData::SpaceGroteskMedium_ttf, KvFontData::SpaceGroteskMedium_ttfSize),
                  load (KvFontData::SpaceGroteskBold_ttf, KvFontData::SpaceGroteskBold_ttfSize) }
{
    typefaces[groteskMedium] = withFallback (typefaces[groteskMedium], files[groteskMedium],
                                             typefaces[sansRegular], files[sansRegular]);
    typefaces[groteskBold] = withFallback (typefaces[groteskBold], files[groteskBold],
                                           typefaces[sansBold], files[sansBold]);

    // Debug builds count live glyphs and paths until the process ends, and report whatever their
    // counters still see when they go. The typefaces load glyphs lazily and live until exit in
    // this instance; loading one glyph now creates those counters before the instance is complete,
    // so they outlive it and see every glyph released.
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typefaces[sansRegular]->getGlyphPositions ("A", glyphs, offsets);
}

juce::Font Fonts::sans (float height, bool bold, float kerning) const
{
    return makeFont (typefaces[bold ? sansBold : sansRegular], height, kerning);
}

juce::Font Fonts::grotesk (float height, bool bold, float kerning) const
{
    return makeFont (typefaces[bold ? groteskBold : groteskMedium], height, kerning);
}

} // namespace kvui
