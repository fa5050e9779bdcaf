// The knob face reuses a rendered dome and draws the value live; the picture must stay what
// drawing every layer gives.

#include "KitTestSupport.h"
#include "ui/KnobFace.h"

namespace
{
    constexpr float start = 1.25f * juce::MathConstants<float>::pi;
    constexpr float end = 2.75f * juce::MathConstants<float>::pi;

    struct Face
    {
        juce::Rectangle<float> area;
        float pixelScale;
        float position;
        bool enabled;
        juce::Colour accent;
        bool halo;      // the hover halo the look and feel puts under the face
    };

    using Painter = void (*) (juce::Graphics&, juce::Rectangle<float>, float, float, float, juce::Colour, bool);

    juce::Image paint (const Face& face, Painter painter)
    {
        const auto w = (int) std::ceil ((face.area.getRight() + 4.0f) * face.pixelScale);
        const auto h = (int) std::ceil ((face.area.getBottom() + 4.0f) * face.pixelScale);
        juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (face.pixelScale));
        g.fillAll (kvui::Colours::cream);

        if (face.halo)
        {
            g.setColour (face.accent.withAlpha ((juce::uint8) 0x12));
            g.fillEllipse (face.area);
        }

        painter (g, face.area, face.position, start, end, face.accent, face.enabled);
        return image;
    }

    /** The largest difference of any channel, over the pixels nearer to or farther from the
        centre than the given radii (device pixels).
    */
    int largestDifference (const juce::Image& a, const juce::Image& b, juce::Point<float> centre,
                           float fromRadius, float toRadius)
    {
        int largest = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto d = centre.getDistanceFrom ({ (float) x + 0.5f, (float) y + 0.5f });

                if (d < fromRadius || d >= toRadius)
                    continue;

                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);

                for (const auto difference : { (int) p.getRed() - (int) q.getRed(), (int) p.getGreen() - (int) q.getGreen(),
                                               (int) p.getBlue() - (int) q.getBlue(), (int) p.getAlpha() - (int) q.getAlpha() })
                    largest = juce::jmax (largest, std::abs (difference));
            }

        return largest;
    }

    constexpr float everywhere = 1.0e6f;
}

TEST (KnobFaceCache, CachedFaceMatchesTheFaceDrawnLayerByLayer)
{
    const auto reverb = kvui::Colours::reverb;
    const auto grey = juce::Colour (0xFF808080u);

    // The editor's knob face area (104 x 97 less the value box, inset by 2), odd sizes whose centre
    // falls between pixels, the minimum scale, the high-density scale and one the cache leaves alone.
    const Face faces[] = {
        { { 2.0f, 2.0f, 100.0f, 72.0f }, 1.0f, 0.0f, true, reverb, false },
        { { 2.0f, 2.0f, 100.0f, 72.0f }, 1.0f, 0.37f, true, reverb, false },
        { { 2.0f, 2.0f, 100.0f, 72.0f }, 1.0f, 1.0f, false, reverb, false },
        { { 2.0f, 2.0f, 100.0f, 72.0f }, 1.0f, 0.62f, true, reverb, true },
        { { 2.0f, 2.0f, 100.0f, 72.0f }, 2.0f, 0.62f, true, reverb, false },
        { { 2.0f, 2.0f, 100.0f, 72.0f }, 2.0f, 0.2f, false, reverb, true },
        { { 3.0f, 5.0f, 41.0f, 37.0f }, 1.0f, 0.5f, true, reverb, false },
        { { 3.0f, 5.0f, 41.0f, 37.0f }, 2.0f, 0.9f, true, grey, false },
        { { 1.0f, 1.0f, 16.0f, 16.0f }, 1.0f, 0.5f, true, reverb, false },
        { { 2.0f, 2.0f, 100.0f, 72.0f }, 1.5f, 0.5f, true, reverb, false },
    };

    for (const auto& face : faces)
    {
        SCOPED_TRACE (face.area.toString() + " at scale " + juce::String (face.pixelScale)
                      + ", position " + juce::String (face.position) + (face.enabled ? "" : ", disabled")
                      + (face.halo ? ", hovered" : ""));

        const auto direct = paint (face, kvui::knobs::knurledDomeUncached);
        const auto cached = paint (face, kvui::knobs::knurledDome);
        // Painted again, with the dome from the cache alone.
        const auto again = paint (face, kvui::knobs::knurledDome);

        // The dome's radius in device pixels: 17.9 at the face's scale.
        const auto centre = face.area.getCentre() * face.pixelScale;
        const auto s = juce::jlimit (0.4f, 1.0f, juce::jmin (face.area.getWidth(), face.area.getHeight()) * 0.5f / 27.5f);
        const auto R = 17.9f * s * face.pixelScale;

        // Inside the dome and around it within a level (scaled, the gradients' arithmetic sees the
        // image's offset); on the dome's antialiased edge, where its stored half-covered pixels
        // meet the page, within two: today's face differs as much from itself drawn further along.
        EXPECT_LE (largestDifference (direct, cached, centre, 0.0f, R - 1.5f), 1);
        EXPECT_LE (largestDifference (direct, cached, centre, R - 1.5f, R + 1.5f), 2);
        EXPECT_LE (largestDifference (direct, cached, centre, R + 1.5f, everywhere), 1);
        EXPECT_EQ (0, largestDifference (cached, again, centre, 0.0f, everywhere));
    }
}

TEST (KnobFaceCache, OneDomeServesEveryValueOfAKnob)
{
    const auto domesFor = [] (juce::Colour accent, std::initializer_list<float> positions)
    {
        const auto before = kvui::knobs::cachedDomeCount();

        for (const auto position : positions)
            for (const auto enabled : { true, false })
                paint ({ { 2.0f, 2.0f, 97.0f, 71.0f }, 1.0f, position, enabled, accent, false }, kvui::knobs::knurledDome);

        return kvui::knobs::cachedDomeCount() - before;
    };

    EXPECT_EQ (1u, domesFor (juce::Colour (0xFF7A3B2Eu), { 0.0f, 0.25f, 0.5f, 1.0f }));
    EXPECT_EQ (0u, domesFor (juce::Colour (0xFF7A3B2Eu), { 0.8f }));
    EXPECT_EQ (1u, domesFor (juce::Colour (0xFF2E7A3Bu), { 0.8f }));
}
