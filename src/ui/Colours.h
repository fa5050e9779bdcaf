#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kvui::Colours
{
    // The plug-in's palette: a warm page, near-black ink, hairline greys and one accent.
    inline const juce::Colour cream  { 0xFFF2EEE2 };  // page, button and box fills, text on dark fills
    inline const juce::Colour ink    { 0xFF23211E };  // text, outlines, rules, tooltip background
    inline const juce::Colour paper  { 0xFFE6E4DF };  // editor background behind the scrolling page
    inline const juce::Colour mute   { 0xFF3D3A35 };  // captions, text on disabled fills, guide-off text
    inline const juce::Colour hair   { 0xFFCFCBC2 };  // disabled lit fills, fine lines

    // What is there but does nothing here: disabled outlines and text, zones the layout lacks.
    // 3.3:1 paler than ink, 4.3:1 against the page: drawn as small text it stays above 3:1.
    inline const juce::Colour dim    { 0xFF737069 };
    inline const juce::Colour reverb { 0xFF2E4A62 };  // the accent: brand panel, lit buttons, knob shades
}
