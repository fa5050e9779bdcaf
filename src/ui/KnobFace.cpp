#include "KnobFace.h"

namespace kvui::knobs
{

namespace
{
    // Shades of the cap and the arc: the accent's hue, a restrained saturation, fixed lightness.
    struct Shades
    {
        juce::Colour highlight, light, midLight, mid, edge, arcOn, arcOff, pointer;
    };

    Shades makeShades (juce::Colour accent)
    {
        const auto hue = accent.getHue();
        const auto k = 0.4f * accent.getSaturation();

        const auto shade = [hue, k] (float saturationFloor, float lightness)
        {
            return juce::Colour::fromHSL (hue, juce::jlimit (saturationFloor, 0.24f, k), lightness, 1.0f);
        };

        return { shade (0.15f, 0.963f), shade (0.15f, 0.857f), shade (0.16f, 0.804f), shade (0.125f, 0.70f),
                 shade (0.12f, 0.649f), shade (0.12f, 0.549f), shade (0.125f, 0.735f), shade (0.11f, 0.29f) };
    }

    juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
    {
        return { centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius };
    }

    void strokeArc (juce::Graphics& g, juce::Point<float> c, float radius, float from, float to,
                    float thickness, juce::PathStrokeType::EndCapStyle ends)
    {
        juce::Path arc;
        arc.addCentredArc (c.x, c.y, radius, radius, 0.0f, from, to, true);
        g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, ends));
    }
}

void knurledDome (juce::Graphics& g, juce::Rectangle<float> area, float sliderPos,
                  float startAngle, float endAngle, juce::Colour accent, bool enabled)
{
    const auto s = juce::jlimit (0.4f, 1.0f, juce::jmin (area.getWidth(), area.getHeight()) * 0.5f / 27.5f);
    const auto R = 17.9f * s;
    const auto r = 13.9f * s;
    const auto c = area.getCentre();
    const auto a = startAngle + sliderPos * (endAngle - startAngle);
    const auto shades = makeShades (accent);

    // Drop shadow: translucent layers that add up towards the middle, a little below the knob.
    g.setColour (juce::Colour (0x0417140Fu));
    for (auto f : { 1.32f, 1.10f, 0.88f, 0.66f, 0.44f, 0.22f })
        g.fillEllipse (circle (c.translated (0.0f, 1.7f * s), R + f * s));

    // Dome body, lit from the upper left; it stays neutral whatever the accent.
    {
        juce::ColourGradient body (juce::Colour (0xFFE5E2DAu), c.x - 0.72f * R, c.y - 0.72f * R,
                                   juce::Colour (0xFFB5B1A7u), c.x + 0.85f * R, c.y + 0.85f * R, false);
        body.addColour (0.55, juce::Colour (0xFFCCC8BEu));
        g.setGradientFill (body);
        g.fillEllipse (circle (c, R));
    }

    // Knurl: alternating dark and light ridges around the rim.
    for (int i = 0; i < 56; ++i)
    {
        const auto theta = juce::MathConstants<float>::twoPi * (float) i / 56.0f;
        const auto direction = juce::Point<float> (std::cos (theta), std::sin (theta));
        g.setColour (juce::Colour ((i % 2) == 0 ? 0x24B0ACA2u : 0x2EEDEAE1u));
        g.drawLine (juce::Line<float> (c + direction * (13.622f * s), c + direction * (17.721f * s)), 0.9f * s);
    }

    g.setColour (juce::Colour (0x66F7F4EBu));
    strokeArc (g, c, 0.955f * R, 3.25f, 5.95f, s, juce::PathStrokeType::butt);

    // The groove the cap sits in, darker on the side away from the light.
    g.setColour (juce::Colour (0x1F8E897Eu));
    g.drawEllipse (circle (c, 1.05f * r), 1.3f * s);

    g.setColour (juce::Colour (0x1F9A958Au));
    strokeArc (g, c, 1.08f * r, 0.1f, 3.04f, 1.6f * s, juce::PathStrokeType::butt);

    // Cap.
    const auto p = juce::Point<float> (c.x - 0.40f * r, c.y - 0.48f * r);
    {
        juce::ColourGradient cap (shades.highlight, p, shades.edge, p + juce::Point<float> (1.62f * r, 1.62f * r), true);
        cap.addColour (0.34, shades.light);
        cap.addColour (0.66, shades.midLight);
        cap.addColour (0.90, shades.mid);
        g.setGradientFill (cap);
        g.fillEllipse (circle (c, r));
    }
    {
        juce::ColourGradient sheen (shades.highlight.withAlpha ((juce::uint8) 0x2E), p,
                                    shades.highlight.withAlpha ((juce::uint8) 0), p + juce::Point<float> (0.46f * r, 0.46f * r),
                                    true);
        g.setGradientFill (sheen);
        g.fillEllipse (circle (c, r));
    }

    g.setColour (shades.highlight.withAlpha ((juce::uint8) 0x42));
    strokeArc (g, c, 0.92f * r, 3.25f, 5.95f, s, juce::PathStrokeType::butt);

    g.setColour (shades.edge.withAlpha ((juce::uint8) 0x59));
    g.drawEllipse (circle (c, r), 0.8f * s);

    // Value arc in the ring outside the dome.
    if (a > startAngle + 0.001f)
    {
        g.setColour (enabled ? shades.arcOn : shades.arcOff);
        strokeArc (g, c, 21.0f * s, startAngle, a, 2.7f * s, juce::PathStrokeType::rounded);
    }

    const auto pointer = juce::Point<float> (std::sin (a), -std::cos (a));
    g.setColour (enabled ? shades.pointer : juce::Colour (0xFF8F8A7Eu));
    g.drawLine (juce::Line<float> (c + pointer * (2.2f * s), c + pointer * (11.4f * s)), 2.6f * s);

    g.setColour (juce::Colour (0x549F9A8Du));
    g.drawEllipse (circle (c, R), 0.7f * s);
}

} // namespace kvui::knobs
