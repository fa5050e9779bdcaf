// On a flat page the knob face reuses its rendered static layers and draws the value live; the
// picture must stay what drawing every layer gives.

#include "KitTestSupport.h"
#include "ui/KnobFace.h"
#include "ui/ScrollHost.h"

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
        juce::Colour page = kvui::Colours::cream;
    };

    enum class Drawing { layerByLayer, cachedWherePossible };

    juce::Image paint (const Face& face, Drawing drawing)
    {
        const auto w = (int) std::ceil ((face.area.getRight() + 4.0f) * face.pixelScale);
        const auto h = (int) std::ceil ((face.area.getBottom() + 4.0f) * face.pixelScale);
        juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (face.pixelScale));
        g.fillAll (face.page);

        if (face.halo)
        {
            g.setColour (face.accent.withAlpha ((juce::uint8) 0x12));
            g.fillEllipse (face.area);
        }

        // Under the halo the page is not flat, so the face is told nothing about it.
        if (drawing == Drawing::layerByLayer)
            kvui::knobs::knurledDomeUncached (g, face.area, face.position, start, end, face.accent, face.enabled);
        else
            kvui::knobs::knurledDome (g, face.area, face.position, start, end, face.accent, face.enabled,
                                      face.halo ? std::nullopt : std::optional<juce::Colour> (face.page));

        return image;
    }

    /** The largest difference of any channel over the whole image. */
    int largestDifference (const juce::Image& a, const juce::Image& b)
    {
        int largest = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);

                for (const auto difference : { (int) p.getRed() - (int) q.getRed(), (int) p.getGreen() - (int) q.getGreen(),
                                               (int) p.getBlue() - (int) q.getBlue(), (int) p.getAlpha() - (int) q.getAlpha() })
                    largest = juce::jmax (largest, std::abs (difference));
            }

        return largest;
    }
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
        { { 2.0f, 2.0f, 100.0f, 72.0f }, 1.0f, 0.3f, true, reverb, false, kvui::Colours::paper },
        { { 2.25f, 2.75f, 100.0f, 72.0f }, 2.0f, 0.7f, true, grey, false, kvui::Colours::paper },
    };

    for (const auto& face : faces)
    {
        SCOPED_TRACE (face.area.toString() + " at scale " + juce::String (face.pixelScale)
                      + ", position " + juce::String (face.position) + (face.enabled ? "" : ", disabled")
                      + (face.halo ? ", hovered" : ""));

        const auto direct = paint (face, Drawing::layerByLayer);
        const auto cached = paint (face, Drawing::cachedWherePossible);
        // Painted again, with the static layers from the cache alone.
        const auto again = paint (face, Drawing::cachedWherePossible);

        // Scaled, the gradients' arithmetic sees the stored image's offset: a level at most.
        EXPECT_LE (largestDifference (direct, cached), 1);
        EXPECT_EQ (0, largestDifference (cached, again));
    }
}

TEST (KnobFaceCache, OneDomeServesEveryValueOfAKnob)
{
    const auto domesFor = [] (juce::Colour accent, std::initializer_list<float> positions)
    {
        const auto before = kvui::knobs::cachedDomeCount();

        for (const auto position : positions)
            for (const auto enabled : { true, false })
                paint ({ { 2.0f, 2.0f, 97.0f, 71.0f }, 1.0f, position, enabled, accent, false }, Drawing::cachedWherePossible);

        return kvui::knobs::cachedDomeCount() - before;
    };

    EXPECT_EQ (1u, domesFor (juce::Colour (0xFF7A3B2Eu), { 0.0f, 0.25f, 0.5f, 1.0f }));
    EXPECT_EQ (0u, domesFor (juce::Colour (0xFF7A3B2Eu), { 0.8f }));
    EXPECT_EQ (1u, domesFor (juce::Colour (0xFF2E7A3Bu), { 0.8f }));
}

TEST (KnobFaceCache, FacesStoreOnlyOnAFlatOpaquePage)
{
    const auto stored = [] (std::optional<juce::Colour> page, juce::Rectangle<float> area)
    {
        const auto before = kvui::knobs::cachedDomeCount();
        juce::Image image (juce::Image::ARGB, 120, 90, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        kvui::knobs::knurledDome (g, area, 0.5f, start, end, juce::Colour (0xFF3B2E7Au), true, page);
        return kvui::knobs::cachedDomeCount() - before;
    };

    const juce::Rectangle<float> editorFace (2.0f, 2.0f, 100.0f, 72.0f);
    EXPECT_EQ (0u, stored (std::nullopt, editorFace));
    EXPECT_EQ (0u, stored (kvui::Colours::cream.withAlpha (0.5f), editorFace));
    // Overdrawn beyond a small area, the face would cover pixels nobody said were flat.
    EXPECT_EQ (0u, stored (kvui::Colours::cream, { 1.0f, 1.0f, 16.0f, 16.0f }));
    EXPECT_EQ (1u, stored (kvui::Colours::cream, editorFace));
}

TEST (KnobFaceCache, KnobsOnTheScrollingPageDrawFromTheCacheAndElsewhereLive)
{
    // An accent of its own, so the face this test stores is new to the process-wide cache.
    kvui::LookAndFeel look (juce::Colour (0xFF7A2E5Au), kvui::Colours::cream);

    const auto storedFor = [&look] (juce::Component& parent)
    {
        juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        slider.setBounds (0, 0, 104, 76);
        parent.setBounds (0, 0, 120, 90);
        parent.addAndMakeVisible (slider);

        const kvui::ScopedLookAndFeel scope (parent, look);
        const auto before = kvui::knobs::cachedDomeCount();
        parent.createComponentSnapshot (parent.getLocalBounds(), true, 1.0f);
        parent.removeChildComponent (&slider);
        return kvui::knobs::cachedDomeCount() - before;
    };

    juce::Component plain;
    EXPECT_EQ (0u, storedFor (plain));

    kvui::ScrollPage page;
    EXPECT_EQ (1u, storedFor (page));
}
