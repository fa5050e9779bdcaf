#include "KvFontData.h"
#include "ui/Fonts.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <cstring>

TEST (FontResources, KnownNamesGiveTheirTrueTypeDataInTableOrder)
{
    struct Entry { const char* name; const char* fileName; const char* data; int size; };
    const Entry entries[] = {
        { "NotoSansJPRegular_ttf", "NotoSansJP-Regular.ttf", KvFontData::NotoSansJPRegular_ttf, KvFontData::NotoSansJPRegular_ttfSize },
        { "NotoSansJPBold_ttf", "NotoSansJP-Bold.ttf", KvFontData::NotoSansJPBold_ttf, KvFontData::NotoSansJPBold_ttfSize },
        { "SpaceGroteskMedium_ttf", "SpaceGrotesk-Medium.ttf", KvFontData::SpaceGroteskMedium_ttf, KvFontData::SpaceGroteskMedium_ttfSize },
        { "SpaceGroteskBold_ttf", "SpaceGrotesk-Bold.ttf", KvFontData::SpaceGroteskBold_ttf, KvFontData::SpaceGroteskBold_ttfSize },
    };

    ASSERT_EQ (4, KvFontData::namedResourceListSize);

    for (int i = 0; i < 4; ++i)
    {
        const auto& e = entries[i];
        SCOPED_TRACE (e.name);
        EXPECT_STREQ (e.name, KvFontData::namedResourceList[i]);
        EXPECT_STREQ (e.fileName, KvFontData::originalFilenames[i]);

        int size = -1;
        const auto* data = KvFontData::getNamedResource (e.name, size);
        EXPECT_EQ (e.data, data);
        EXPECT_EQ (e.size, size);
        EXPECT_GT (size, 10000);
        EXPECT_STREQ (e.fileName, KvFontData::getNamedResourceOriginalFilename (e.name));

        // A TrueType file starts with the sfnt version 1.0.
        ASSERT_NE (nullptr, data);
        EXPECT_EQ (0, std::memcmp (data, "\x00\x01\x00\x00", 4));
    }
}

TEST (FontResources, UnknownAndNullNamesFindNothing)
{
    // "NotoSansJPRegular_ttf" with its last two bytes changed keeps the 31-based hash:
    // 't' + 1 and 'f' - 31 give the same sum, so only a name comparison can tell them apart.
    std::string colliding = "NotoSansJPRegular_ttf";
    colliding[colliding.size() - 2] = (char) ('t' + 1);
    colliding[colliding.size() - 1] = (char) ('f' - 31);

    for (const char* name : { "", "NotoSansJPRegular", "notosansjpregular_ttf", "NotoSansJP-Regular.ttf",
                              "NotoSansJPRegular_ttf ", "\xe3\x83\x95\xe3\x82\xa9\xe3\x83\xb3\xe3\x83\x88",
                              colliding.c_str(), (const char*) nullptr })
    {
        SCOPED_TRACE (name != nullptr ? name : "(null)");
        int size = 123;
        EXPECT_EQ (nullptr, KvFontData::getNamedResource (name, size));
        EXPECT_EQ (0, size);
        EXPECT_EQ (nullptr, KvFontData::getNamedResourceOriginalFilename (name));
    }
}

//==============================================================================
namespace
{
    class EmbeddedFonts : public ::testing::Test
    {
    protected:
        // Glyphs are numbered by character here; a character the font lacks comes out as its
        // missing-glyph box, which a private-use character shows.
        static bool drawsAGlyph (const juce::Font& font, juce::juce_wchar c)
        {
            juce::Path glyph, missing;
            auto typeface = font.getTypefacePtr();
            typeface->getOutlineForGlyph ((int) c, glyph);
            typeface->getOutlineForGlyph (0xE000, missing);
            return ! glyph.isEmpty() && glyph.toString() != missing.toString();
        }

        static juce::String uncovered (const juce::Font& font, const juce::String& text)
        {
            juce::String missing;

            for (auto p = text.getCharPointer(); ! p.isEmpty();)
            {
                const auto c = p.getAndAdvance();

                // Spaces have no outline to compare.
                if (! juce::CharacterFunctions::isWhitespace (c) && c != 0xA0 && c != 0x3000
                    && ! drawsAGlyph (font, c) && ! missing.containsChar (c))
                    missing += juce::String::charToString (c);
            }

            return missing;
        }

        juce::ScopedJuceInitialiser_GUI juceInit;
        kvui::Fonts& fonts = kvui::Fonts::get();
    };
}

TEST_F (EmbeddedFonts, FacesAreTheEmbeddedTypefacesInTheirFixedOrder)
{
    EXPECT_EQ (&fonts, &kvui::Fonts::get());

    // Space Grotesk Medium names itself as its own family in a regular style.
    const struct { juce::Font font; const char* name; const char* style; } cases[] = {
        { fonts.sans (14.0f, false, 0.0f), "Noto Sans JP", "Regular" },
        { fonts.sans (14.0f, true, 0.0f), "Noto Sans JP", "Bold" },
        { fonts.grotesk (14.0f, false, 0.0f), "Space Grotesk Medium", "Regular" },
        { fonts.grotesk (14.0f, true, 0.0f), "Space Grotesk", "Bold" },
    };

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (fonts.typefaces[(size_t) i].get(), cases[i].font.getTypefacePtr().get());
        EXPECT_EQ (juce::String (cases[i].name), fonts.typefaces[(size_t) i]->getName());
        EXPECT_EQ (juce::String (cases[i].style), fonts.typefaces[(size_t) i]->getStyle());
    }

    const auto font = fonts.grotesk (13.0f, false, 0.08f);
    EXPECT_FLOAT_EQ (13.0f, font.getHeight());
    EXPECT_FLOAT_EQ (0.08f, font.getExtraKerningFactor());
    // Tracking widens the same text.
    EXPECT_GT (font.getStringWidthFloat ("DETAIL"), fonts.grotesk (13.0f, false, 0.0f).getStringWidthFloat ("DETAIL"));
}

TEST_F (EmbeddedFonts, SansCoversEveryCollectedCharacter)
{
    const auto characters = juce::File (KVNB_FONTS_DIR).getChildFile ("characters.txt").loadFileAsString();
    ASSERT_GT (characters.length(), 95);

    EXPECT_EQ (juce::String (""), uncovered (fonts.sans (14.0f, false, 0.0f), characters));
    EXPECT_EQ (juce::String (""), uncovered (fonts.sans (14.0f, true, 0.0f), characters));
}

TEST_F (EmbeddedFonts, GroteskCoversLabelsNumbersAndUnits)
{
    juce::String latin;

    for (juce::juce_wchar c = 0x21; c < 0x7F; ++c)
        latin += juce::String::charToString (c);

    latin += juce::String::fromUTF8 ("\xc2\xb7\xc2\xb0\xc2\xb1\xe2\x80\x94\xe2\x80\x93\xe2\x88\x92\xe2\x80\xa2\xe2\x80\xa6");

    EXPECT_EQ (juce::String (""), uncovered (fonts.grotesk (14.0f, false, 0.0f), latin));
    EXPECT_EQ (juce::String (""), uncovered (fonts.grotesk (14.0f, true, 0.0f), latin));
}

namespace
{
    juce::Image drawn (const juce::Font& font, const juce::String& text)
    {
        juce::Image image (juce::Image::RGB, 240, 40, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        g.setColour (juce::Colours::black);
        // Laid out afresh: the framework's cache of laid-out lines would take two fonts of the
        // same name and size for one.
        juce::GlyphArrangement line;
        line.addLineOfText (font, text, 4.0f, 28.0f);
        line.draw (g);
        return image;
    }

    int inkPixels (const juce::Image& image)
    {
        int ink = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getBrightness() < 0.5f)
                    ++ink;

        return ink;
    }

    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }
}

// A full-width digit typed into a value box is drawn, in Noto Sans JP at the grotesque's size;
// what the grotesque has itself is drawn exactly as before.
TEST_F (EmbeddedFonts, GroteskDrawsWhatItLacksFromNotoSansJpAndItsOwnCharactersUnchanged)
{
    const auto plainGrotesk = juce::Typeface::createSystemTypefaceFor (KvFontData::SpaceGroteskMedium_ttf,
                                                                       (size_t) KvFontData::SpaceGroteskMedium_ttfSize);
    const auto plain = juce::Font (plainGrotesk).withHeight (14.5f);
    const auto withFallback = fonts.grotesk (14.5f, false, 0.0f);

    const auto latin = juce::String::fromUTF8 ("Decay 2.40 s  -12.5 dB  OFF \xc2\xb7 30 %");
    EXPECT_TRUE (samePixels (drawn (plain, latin), drawn (withFallback, latin)));
    EXPECT_FLOAT_EQ (plain.getStringWidthFloat (latin), withFallback.getStringWidthFloat (latin));

    const auto fullWidth = juce::String::fromUTF8 ("\xef\xbc\x91\xef\xbc\x92\xef\xbc\x8e\xef\xbc\x95");   // full-width 12.5
    EXPECT_GT (inkPixels (drawn (withFallback, fullWidth)), 40);

    // The borrowed glyphs stand on the same em as the grotesque's own: Noto Sans JP, whose height
    // unit is a larger share of its em, drawn at the height that gives it the grotesque's em.
    const auto sameEm = fonts.files[kvui::Fonts::sansRegular].heightInEms() / fonts.files[kvui::Fonts::groteskMedium].heightInEms();
    const auto sans = fonts.sans (14.5f * sameEm, false, 0.0f);
    EXPECT_NEAR (sans.getStringWidthFloat (fullWidth), withFallback.getStringWidthFloat (fullWidth), 0.01f);

    juce::GlyphArrangement borrowed, own;
    borrowed.addLineOfText (withFallback, fullWidth, 0.0f, 0.0f);
    own.addLineOfText (sans, fullWidth, 0.0f, 0.0f);
    juce::Path borrowedInk, ownInk;
    borrowed.createPath (borrowedInk);
    own.createPath (ownInk);
    EXPECT_TRUE (ownInk.getBounds().expanded (0.01f).contains (borrowedInk.getBounds()));
    EXPECT_TRUE (borrowedInk.getBounds().expanded (0.01f).contains (ownInk.getBounds()));

    // Mixed: the grotesque's own digit keeps its place after the borrowed ones.
    const auto mixed = juce::String::fromUTF8 ("\xef\xbc\x91\xef\xbc\x92" "5");
    EXPECT_NEAR (withFallback.getStringWidthFloat (mixed),
                 sans.getStringWidthFloat (fullWidth.substring (0, 2)) + plain.getStringWidthFloat ("5"), 0.01f);
}
