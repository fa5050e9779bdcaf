/*
 * Paints the brand column from a Product, which carries the colours, texts and a function that
 * draws the mark. The panel keeps its own copy, so later changes to the caller's Product do not
 * reach it. The compact flag only moves and shrinks the text; whether the mark appears depends on
 * the panel's height alone.
 */
#include "BrandPanel.h"

#include "Colours.h"
#include "Fonts.h"

namespace kvui
{

Product reverbProduct()
{
    return { Colours::reverb, Colours::cream, "Nimbrel", "Reverb",
             juce::String::fromUTF8 ("Zone reverb \xc2\xb7 7.1.4 \xc2\xb7 binaural"),
             drawReverbMark };
}

void drawReverbMark (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    // Horizontal positions follow the area's width, while the dot, the line thicknesses and the
    // reflection heights are fixed pixels. A much smaller area would therefore crowd them.
    const auto x = area.getX();
    const auto mw = area.getWidth();
    const auto yb = area.getY() + 0.55f * area.getHeight();

    g.setColour (colour);
    g.fillEllipse (x + 4.0f - 4.5f, yb - 4.5f, 9.0f, 9.0f);
    g.fillRect (juce::Rectangle<float> (x + 12.0f, yb - 0.9f, 0.88f * mw, 1.8f));

    // Each reflection comes back 0.78 times as strong as the one before.
    auto halfHeight = 9.0f;

    for (int k = 0; k < 7; ++k)
    {
        // Drawn before the height shrinks, so the first line has the full 9 px on each side of the
        // floor and the seventh about 2. In an 80 px wide area they start 17.6 to 70.4 px from its
        // left.
        g.fillRect (juce::Rectangle<float> (x + (0.22f + 0.11f * (float) k) * mw, yb - halfHeight, 1.6f, 2.0f * halfHeight));
        halfHeight *= 0.78f;
    }
}

BrandPanel::BrandPanel (const Product& productToShow)
    : product (productToShow)
{
}

BrandPanel::~BrandPanel() = default;

void BrandPanel::setCompact (bool shouldBeCompact)
{
    if (shouldBeCompact != compact)
    {
        compact = shouldBeCompact;
        repaint();
    }
}

void BrandPanel::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    const auto C = product.accentText;
    const auto& fonts = Fonts::get();
    const auto left = juce::Justification::centredLeft;

    g.fillAll (product.accent);

    g.setColour (C.withAlpha ((juce::uint8) 0xD9));
    g.fillRect (juce::Rectangle<float> (W - 30.0f, 20.0f, 1.4f, H - 40.0f));

    // The maker's name runs down the right edge, reading from the top.
    {
        juce::Graphics::ScopedSaveState state (g);
        // After the quarter turn the text's x runs down and its y runs left, so the 200 x 13 box
        // covers W - 22 to W - 9 across and 22 to 222 down.
        g.addTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi).translated (W - 9.0f, 22.0f));
        g.setColour (C);
        g.setFont (fonts.sans (10.5f, false, 0.28f));
        g.drawText ("KORVANE PLUGINS", juce::Rectangle<float> (0.0f, 0.0f, 200.0f, 13.0f), left);
    }

    // Needed again: leaving the block restored the translucent colour of the vertical rule.
    g.setColour (C);
    g.setFont (fonts.grotesk (compact ? 25.0f : 29.0f, true, 0.06f));
    g.drawText ("KORVANE", juce::Rectangle<float> (22.0f, compact ? 20.0f : 26.0f, W - 52.0f, 34.0f), left);

    g.setFont (fonts.sans (10.5f, false, 0.26f));
    g.drawText ("SPATIAL AUDIO TOOLS", juce::Rectangle<float> (22.0f, compact ? 52.0f : 62.0f, W - 62.0f, 12.0f), left);

    g.fillRect (juce::Rectangle<float> (22.0f, compact ? 74.0f : 86.0f, W - 62.0f, 1.5f));

    const auto top = compact ? 92.0f : 112.0f;
    const auto size = compact ? 27.0f : 34.0f;
    auto lines = 1.0f;

    g.setFont (fonts.sans (size, true, 0.0f));
    g.drawText (product.nameLine1, juce::Rectangle<float> (22.0f, top, W - 42.0f, 1.2f * size), left);

    if (product.nameLine2.isNotEmpty())
    {
        g.drawText (product.nameLine2, juce::Rectangle<float> (22.0f, top + 1.12f * size, W - 42.0f, 1.2f * size), left);
        lines = 2.0f;
    }

    g.setFont (fonts.sans (10.5f, false, 0.12f));
    // The offset grows with the number of name lines: in compact form, two lines put it at 92 +
    // 1.12 * 27 * 2 + 10 = 162.48, one line at 132.24.
    g.drawText (product.subtitle.toUpperCase(),
                juce::Rectangle<float> (22.0f, top + 1.12f * size * lines + 10.0f, W - 52.0f, 14.0f), left);

    // An empty std::function throws when called, hence the first test.
    if (product.mark && getHeight() >= minimumHeightForMark)
        product.mark (g, { 22.0f, H - 150.0f, 80.0f, 80.0f }, C);
}

} // namespace kvui
