#pragma once

#include "FontFile.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace kvui
{

/** The four embedded typefaces, parsed once per process and shared by every font the kit builds:
    a Japanese-capable sans serif for running text and a geometric grotesque for labels and numbers.
*/
class Fonts
{
public:
    enum Index
    {
        sansRegular = 0,
        sansBold = 1,
        groteskMedium = 2,
        groteskBold = 3
    };

    /** The process-wide instance, created on first use. */
    static Fonts& get();

    /** Noto Sans JP, bold or regular, at a height with an extra kerning factor. */
    juce::Font sans (float height, bool bold, float kerning) const;

    /** Space Grotesk, bold or medium, at a height with an extra kerning factor. A character the
        grotesque lacks, such as a full-width digit typed into a value box, is drawn in Noto Sans JP
        of the same weight. */
    juce::Font grotesk (float height, bool bold, float kerning) const;

    /** What each embedded file maps, in Index order. */
    const std::array<FontFile, 4> files;

    /** In Index order. */
    std::array<juce::Typeface::Ptr, 4> typefaces;

private:
    Fonts();

    JUCE_DECLARE_NON_COPYABLE (Fonts)
};

} // namespace kvui
