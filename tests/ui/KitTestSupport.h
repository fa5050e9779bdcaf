#pragma once

#include "ui/Colours.h"
#include "ui/ComponentProperties.h"
#include "ui/LookAndFeel.h"
#include "ui/ScopedLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <cmath>

namespace kvtest
{

/** A message manager and the editor's look and feel, for drawing kit components into images. */
class KitTest : public ::testing::Test
{
protected:
    /** Draws the component (and its children) at 1:1 into an ARGB image, through the kit's look and feel. */
    juce::Image render (juce::Component& component)
    {
        const kvui::ScopedLookAndFeel scope (component, lookAndFeel);
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f)
                   .convertedToFormat (juce::Image::ARGB);
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
    kvui::LookAndFeel lookAndFeel { kvui::Colours::reverb, kvui::Colours::cream };
};

/** True when two colours differ by at most the tolerance in each channel. */
inline bool near (juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
}

inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected,
                                           int tolerance = 6)
{
    const auto actual = image.getPixelAt (x, y);

    if (near (actual, expected, tolerance))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is #"
                                         << actual.toDisplayString (false) << ", expected #"
                                         << expected.toDisplayString (false);
}

/** The contrast ratio between two colours as the web accessibility guidelines define it,
    1 (none) to 21 (black on white).
*/
inline double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto luminance = [] (juce::Colour c)
    {
        const auto linear = [] (juce::uint8 v)
        {
            const auto x = v / 255.0;
            return x <= 0.04045 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
        };

        return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    };

    const auto la = luminance (a), lb = luminance (b);
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

/** The darkest pixel of an area, which for text on a light ground is its colour at full cover. */
inline juce::Colour darkestIn (const juce::Image& image, juce::Rectangle<int> area)
{
    auto darkest = juce::Colours::white;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto p = image.getPixelAt (x, y); contrastRatio (p, juce::Colours::white) > contrastRatio (darkest, juce::Colours::white))
                darkest = p;

    return darkest;
}

/** How many pixels of row y, between x0 and x1 (exclusive), have the colour. */
inline int countInRow (const juce::Image& image, int y, int x0, int x1, juce::Colour colour, int tolerance = 6)
{
    int count = 0;

    for (int x = x0; x < x1; ++x)
        if (near (image.getPixelAt (x, y), colour, tolerance))
            ++count;

    return count;
}

/** Counts the repaints a component asks for, without a window: a visible component hands every
    repaint to its cached image first, so a stand-in image that only counts sees each one.
*/
class RepaintCounter
{
public:
    explicit RepaintCounter (juce::Component& c) : component (c)
    {
        component.setVisible (true);
        component.setCachedComponentImage (new Counting (count));
        count = 0;      // installing the image repaints once
    }

    ~RepaintCounter()   { component.setCachedComponentImage (nullptr); }

    /** Repaints asked for since the last call. */
    int take()          { return std::exchange (count, 0); }

private:
    struct Counting : juce::CachedComponentImage
    {
        explicit Counting (int& c) : counter (c) {}

        void paint (juce::Graphics&) override {}
        bool invalidateAll() override                              { ++counter; return false; }
        bool invalidate (const juce::Rectangle<int>&) override     { ++counter; return false; }
        void releaseResources() override {}

        int& counter;
    };

    juce::Component& component;
    int count = 0;
};

} // namespace kvtest
