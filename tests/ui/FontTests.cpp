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
