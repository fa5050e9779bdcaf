#include "Fonts.h"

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
}

JUCE_IMPLEMENT_SINGLETON (Fonts)

Fonts& Fonts::get()
{
    return *getInstance();
}

Fonts::Fonts()
    : typefaces { load (KvFontData::NotoSansJPRegular_ttf, KvFontData::NotoSansJPRegular_ttfSize),
                  load (KvFontData::NotoSansJPBold_ttf, KvFontData::NotoSansJPBold_ttfSize),
                  load (KvFontData::SpaceGroteskMedium_ttf, KvFontData::SpaceGroteskMedium_ttfSize),
                  load (KvFontData::SpaceGroteskBold_ttf, KvFontData::SpaceGroteskBold_ttfSize) }
{
}

Fonts::~Fonts()
{
    clearSingletonInstance();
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
