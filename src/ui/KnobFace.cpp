#include "KnobFace.h"

#include <cmath>
#include <vector>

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

    // The face's proportions at a scale s, which follows the area's shorter side.
    struct Geometry
    {
        float s, R, r;
    };

    Geometry geometryFor (juce::Rectangle<float> area)
    {
        const auto s = juce::jlimit (0.4f, 1.0f, juce::jmin (area.getWidth(), area.getHeight()) * 0.5f / 27.5f);
        return { s, 17.9f * s, 13.9f * s };
    }

    void strokeArc (juce::Graphics& g, juce::Point<float> c, float radius, float from, float to,
                    float thickness, juce::PathStrokeType::EndCapStyle ends)
    {
        juce::Path arc;
        arc.addCentredArc (c.x, c.y, radius, radius, 0.0f, from, to, true);
        g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, ends));
    }

    //==============================================================================
    // Drop shadow: translucent layers that add up towards the middle, a little below the knob.
    void paintShadow (juce::Graphics& g, juce::Point<float> c, Geometry geometry)
    {
        g.setColour (juce::Colour (0x0417140Fu));
        for (auto f : { 1.32f, 1.10f, 0.88f, 0.66f, 0.44f, 0.22f })
            g.fillEllipse (circle (c.translated (0.0f, 1.7f * geometry.s), geometry.R + f * geometry.s));
    }

    // The body, the knurl, the groove and the cap with their highlights: none of it depends on
    // the value, and the arc and the pointer cross none of it.
    void paintDome (juce::Graphics& g, juce::Point<float> c, Geometry geometry, const Shades& shades)
    {
        const auto [s, R, r] = geometry;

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
    }

    void paintOutline (juce::Graphics& g, juce::Point<float> c, Geometry geometry)
    {
        g.setColour (juce::Colour (0x549F9A8Du));
        g.drawEllipse (circle (c, geometry.R), 0.7f * geometry.s);
    }

    void paintValue (juce::Graphics& g, juce::Point<float> c, float s, float startAngle, float a,
                     const Shades& shades, bool enabled)
    {
        // Value arc in the ring outside the dome.
        if (a > startAngle + 0.001f)
        {
            g.setColour (enabled ? shades.arcOn : shades.arcOff);
            strokeArc (g, c, 21.0f * s, startAngle, a, 2.7f * s, juce::PathStrokeType::rounded);
        }

        const auto pointer = juce::Point<float> (std::sin (a), -std::cos (a));
        g.setColour (enabled ? shades.pointer : juce::Colour (0xFF8F8A7Eu));
        g.drawLine (juce::Line<float> (c + pointer * (2.2f * s), c + pointer * (11.4f * s)), 2.6f * s);
    }

    //==============================================================================
    /** Rendered domes, keyed by everything that changes their pixels: the scale, the accent, the
        device pixels per unit and where the centre falls within a device pixel (antialiasing
        depends on it). The enabled state changes only the arc and the pointer, so it is no key.

        The shadow and the dome's outline stay out of the image and are drawn onto the page each
        time: the shadow's layers are so faint (alpha 4 of 255) that stacked on a transparent image
        they lose their colour to 8-bit rounding, and the outline, laid over the dome's
        half-covered edge pixels, would round differently blended once than blended in turn.

        A few knob sizes and one accent make a handful of entries; past the limit the oldest goes.
        Message thread only, like all painting.
    */
    class DomeCache
    {
    public:
        struct Key
        {
            float s;
            juce::uint32 accent;
            float pixelScale;
            float phaseX, phaseY;

            bool operator== (const Key& other) const noexcept
            {
                return s == other.s && accent == other.accent && pixelScale == other.pixelScale
                    && phaseX == other.phaseX && phaseY == other.phaseY;
            }
        };

        struct Entry
        {
            Key key;
            juce::Image image;
            juce::Point<int> offset;    // the image's origin relative to the centre's device pixel
        };

        /** The entry for the key; a missing one is rendered for a dome centred at c, whose
            device position is the whole pixel plus the key's phase.
        */
        const Entry& get (const Key& key, juce::Point<float> c, juce::Point<float> wholePixel,
                          Geometry geometry, const Shades& shades)
        {
            for (auto& e : entries)
                if (e.key == key)
                    return e;

            if (entries.size() >= maximumEntries)
                entries.erase (entries.begin());

            entries.push_back (render (key, c, wholePixel, geometry, shades));
            return entries.back();
        }

        size_t size() const noexcept   { return entries.size(); }

    private:
        static constexpr size_t maximumEntries = 48;

        static Entry render (const Key& key, juce::Point<float> c, juce::Point<float> wholePixel,
                             Geometry geometry, const Shades& shades)
        {
            // The dome ends at R; two pixels more for its antialiased edge.
            const auto k = key.pixelScale;
            const auto extent = geometry.R * k + 2.0f;
            const auto centre = juce::Point<float> (key.phaseX, key.phaseY);
            const auto left = (int) std::floor (centre.x - extent);
            const auto top = (int) std::floor (centre.y - extent);
            const auto size = (int) std::ceil (2.0f * extent) + 2;

            // Drawn from the caller's own coordinates, shifted by whole pixels only, the paths land on
            // the same sub-pixel positions as when drawn straight onto the page.
            juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
            {
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (k).translated (-wholePixel.x - (float) left,
                                                                             -wholePixel.y - (float) top));
                paintDome (g, c, geometry, shades);
            }

            return { key, image, { left, top } };
        }

        std::vector<Entry> entries;
    };

    DomeCache& domeCache()
    {
        static DomeCache cache;
        return cache;
    }

    // Pixel scales at which a component's origin lands on whole device pixels and the image goes
    // down as a plain blit; at others the face is drawn directly.
    bool blitsExactly (float pixelScale)
    {
        return pixelScale == 1.0f || pixelScale == 2.0f || pixelScale == 4.0f;
    }
}

void knurledDome (juce::Graphics& g, juce::Rectangle<float> area, float sliderPos,
                  float startAngle, float endAngle, juce::Colour accent, bool enabled)
{
    const auto geometry = geometryFor (area);
    const auto c = area.getCentre();
    const auto a = startAngle + sliderPos * (endAngle - startAngle);
    const auto shades = makeShades (accent);
    const auto k = g.getInternalContext().getPhysicalPixelScaleFactor();

    paintShadow (g, c, geometry);

    if (! blitsExactly (k))
    {
        paintDome (g, c, geometry, shades);
        paintOutline (g, c, geometry);
        paintValue (g, c, geometry.s, startAngle, a, shades, enabled);
        return;
    }

    // The centre in device pixels, split into a whole pixel and the phase within it.
    const auto device = c * k;
    const auto whole = juce::Point<float> (std::floor (device.x), std::floor (device.y));
    const auto phase = device - whole;
    const auto& dome = domeCache().get ({ geometry.s, accent.getARGB(), k, phase.x, phase.y }, c, whole, geometry, shades);
    const auto origin = (whole.toInt() + dome.offset).toFloat();

    g.setOpacity (1.0f);
    g.drawImageTransformed (dome.image, juce::AffineTransform::translation (origin).scaled (1.0f / k));
    paintOutline (g, c, geometry);
    paintValue (g, c, geometry.s, startAngle, a, shades, enabled);
}

void knurledDomeUncached (juce::Graphics& g, juce::Rectangle<float> area, float sliderPos,
                          float startAngle, float endAngle, juce::Colour accent, bool enabled)
{
    const auto geometry = geometryFor (area);
    const auto c = area.getCentre();
    const auto shades = makeShades (accent);

    paintShadow (g, c, geometry);
    paintDome (g, c, geometry, shades);
    paintOutline (g, c, geometry);
    paintValue (g, c, geometry.s, startAngle, startAngle + sliderPos * (endAngle - startAngle), shades, enabled);
}

size_t cachedDomeCount()
{
    return domeCache().size();
}

} // namespace kvui::knobs
