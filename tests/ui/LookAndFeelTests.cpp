/*
 * Checks colours and geometry of toggle buttons and knob faces by drawing them into off-screen
 * images and reading single pixels. The button tests set a role property and a toggle state,
 * render the fixture's button, then probe a point in the fill and one on the outline. The knob
 * tests paint a face onto cream and probe the arc and the pointer. The probe points are tied to
 * the sizes the fixtures use, so both have to change together.
 */
#include "KitTestSupport.h"
#include "ui/KnobFace.h"

using kvtest::pixelIs;
namespace Colours = kvui::Colours;

namespace
{
    class ButtonLook : public kvtest::KitTest
    {
    protected:
        ButtonLook()
        {
            button.setBounds (0, 0, 120, 30);
        }

        juce::ToggleButton button { "BYPASS" };
    };

    // Inside the outline, away from the text.
    constexpr int fillX = 5, fillY = 5;
    // On the 1.4-pixel outline, at mid-height of the left edge.
    constexpr int outlineX = 1, outlineY = 15;
}

TEST_F (ButtonLook, RoleComesFromTheComponentPropertyAndDefaultsToInk)
{
    EXPECT_EQ (juce::String ("ink"), kvui::LookAndFeel::roleOf (button));

    // An unknown name such as "shouty" comes back unchanged: roleOf reports the property as it
    // stands, and the fallback to ink happens in the drawing.
    for (auto* role : { "ink", "accent", "danger", "shouty" })
    {
        kvui::setRole (button, role);
        EXPECT_EQ (juce::String (role), kvui::LookAndFeel::roleOf (button));
    }
}

TEST_F (ButtonLook, OnlyAccentAndDangerLightInTheAccent)
{
    struct Case { const char* role; juce::Colour fill; };
    const Case cases[] = {
        { nullptr, Colours::ink },
        { "ink", Colours::ink },
        { "shouty", Colours::ink },
        { "accent", Colours::reverb },
        { "danger", Colours::reverb },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.role != nullptr ? c.role : "(no role)");
        // Removes the role left by the previous case, so a null role means an absent property
        // wherever it stands in the table.
        button.getProperties().clear();

        if (c.role != nullptr)
            kvui::setRole (button, c.role);

        button.setToggleState (true, juce::dontSendNotification);
        const auto on = render (button);
        EXPECT_TRUE (pixelIs (on, fillX, fillY, c.fill));
        EXPECT_TRUE (pixelIs (on, outlineX, outlineY, c.fill));

        // Switched off, every role is a cream box with an ink outline.
        button.setToggleState (false, juce::dontSendNotification);
        const auto off = render (button);
        EXPECT_TRUE (pixelIs (off, fillX, fillY, Colours::cream));
        EXPECT_TRUE (pixelIs (off, outlineX, outlineY, Colours::ink));
    }
}

TEST_F (ButtonLook, LitDangerToggleWritesItsTextInTheTextOnAccentColour)
{
    kvui::setRole (button, kvui::roles::danger);
    button.setToggleState (true, juce::dontSendNotification);
    const auto on = render (button);

    // The text is the only thing inside the box that is not the accent fill.
    const auto textPixels = kvtest::countInRow (on, 15, 4, 116, Colours::cream, 40);
    // The span from x = 4 to 116 leaves out the outline. A tolerance of 40 lets blended glyph
    // edges count as cream, while the ink check below is tight at 10.
    EXPECT_GT (textPixels, 4);
    EXPECT_EQ (0, kvtest::countInRow (on, 15, 4, 116, Colours::ink, 10));
}

TEST_F (ButtonLook, DisabledButtonsAreVisiblyPalerYetReadableAlsoUnderADisabledParent)
{
    juce::Component parent;
    parent.setBounds (0, 0, 120, 30);
    parent.addAndMakeVisible (button);

    const auto textArea = juce::Rectangle<int> (4, 4, 112, 22);

    button.setToggleState (false, juce::dontSendNotification);
    const auto enabledText = kvtest::darkestIn (render (button), textArea);

    for (const auto disableParent : { false, true })
    {
        SCOPED_TRACE (disableParent ? "parent disabled" : "button disabled");
        // The first pass disables the button itself, the second leaves it enabled under a disabled
        // parent. JUCE's isEnabled() is false in both, so both have to meet the same limits.
        button.setEnabled (disableParent);
        parent.setEnabled (! disableParent);

        button.setToggleState (false, juce::dontSendNotification);
        const auto off = render (button);
        const auto outline = off.getPixelAt (outlineX, outlineY);
        const auto text = kvtest::darkestIn (off, textArea);
        EXPECT_TRUE (pixelIs (off, fillX, fillY, Colours::cream));

        // At least 3:1 against the page, and as far again from the enabled button's ink.
        EXPECT_GE (kvtest::contrastRatio (outline, Colours::cream), 3.0);
        EXPECT_GE (kvtest::contrastRatio (text, Colours::cream), 3.0);
        EXPECT_GE (kvtest::contrastRatio (text, enabledText), 3.0);
        EXPECT_GE (kvtest::contrastRatio (outline, Colours::ink), 3.0);

        kvui::setRole (button, kvui::roles::danger);
        button.setToggleState (true, juce::dontSendNotification);
        const auto on = render (button);
        // A lit but disabled button swaps the accent fill for hair, so its text is measured
        // against hair and its outline still against the page.
        EXPECT_TRUE (pixelIs (on, fillX, fillY, Colours::hair));
        EXPECT_GE (kvtest::contrastRatio (on.getPixelAt (outlineX, outlineY), Colours::cream), 3.0);
        EXPECT_GE (kvtest::contrastRatio (kvtest::darkestIn (on, textArea), Colours::hair), 3.0);
        button.getProperties().clear();
    }
}

TEST_F (ButtonLook, HoverTintsOnlyAButtonThatIsOff)
{
    // Calls paintButton directly, so hover and press are plain flags and no mouse is involved. The
    // image has the button's own size, which keeps fillX and fillY inside the fill.
    const auto paint = [this] (bool highlighted, bool down)
    {
        juce::Image image (juce::Image::ARGB, 120, 30, true);
        juce::Graphics g (image);
        lookAndFeel.paintButton (g, button, highlighted, down);
        return image.getPixelAt (fillX, fillY);
    };

    button.setToggleState (false, juce::dontSendNotification);
    const auto idle = paint (false, false);
    const auto hovered = paint (true, false);
    const auto pressed = paint (false, true);

    // The tint leans towards the accent's blue, pressing more than hovering.
    EXPECT_LT (hovered.getRed(), idle.getRed());
    EXPECT_LT (pressed.getRed(), hovered.getRed());

    button.setToggleState (true, juce::dontSendNotification);
    // Exact equality, without a tolerance: neither flag may change the fill once the button is
    // lit.
    EXPECT_EQ (paint (false, false), paint (true, false));
    EXPECT_EQ (paint (false, false), paint (false, true));
}

//==============================================================================
namespace
{
    class KnobLook : public kvtest::KitTest
    {
    protected:
        // JUCE measures arc angles clockwise from twelve o'clock: 1.25 pi is 225 degrees, lower
        // left, and 2.75 pi is 495, or 135 on the next turn, lower right. The sweep is 270
        // degrees, and position 0.5 lands on 2 pi, straight up.
        static constexpr float start = 1.25f * juce::MathConstants<float>::pi;
        static constexpr float end = 2.75f * juce::MathConstants<float>::pi;

        // A 55-pixel face draws at scale 1: the value arc has radius 21 about the centre.
        juce::Image face (float position, bool enabled)
        {
            juce::Image image (juce::Image::ARGB, 55, 55, true);
            juce::Graphics g (image);
            g.fillAll (Colours::cream);
            kvui::knobs::knurledDome (g, { 0.0f, 0.0f, 55.0f, 55.0f }, position, start, end, Colours::reverb, enabled,
                                      Colours::cream);
            return image;
        }

        static constexpr int cx = 27, cy = 27;
    };
}

TEST_F (KnobLook, ValueArcSweepsClockwiseFromTheStartAngle)
{
    // Twelve o'clock lies at the middle of the sweep; lower left at the start, lower right at the end.
    const juce::Point<int> top (cx, cy - 21), lowerRight (cx + 15, cy + 15);

    // lowerRight is offset by (15, 15), about 21.2 pixels from the centre, so it lies on the
    // radius-21 arc at its 135-degree end.
    const auto atMinimum = face (0.0f, true);
    EXPECT_TRUE (pixelIs (atMinimum, top.x, top.y, Colours::cream));
    EXPECT_TRUE (pixelIs (atMinimum, lowerRight.x, lowerRight.y, Colours::cream));

    const auto halfway = face (0.5f, true);
    EXPECT_FALSE (pixelIs (halfway, top.x, top.y, Colours::cream, 30));
    EXPECT_TRUE (pixelIs (halfway, lowerRight.x, lowerRight.y, Colours::cream));

    const auto atMaximum = face (1.0f, true);
    EXPECT_FALSE (pixelIs (atMaximum, lowerRight.x, lowerRight.y, Colours::cream, 30));
}

TEST_F (KnobLook, PointerFollowsTheValueAndGreysOutWhenDisabled)
{
    const auto halfway = face (0.5f, true);
    // At 0.5 the pointer aims straight up, so the pixel 8 above the centre lies on it and the one
    // 8 below shows bare cap.
    const auto above = halfway.getPixelAt (cx, cy - 8);
    const auto below = halfway.getPixelAt (cx, cy + 8);
    // The pointer is the darkest mark on the cap.
    EXPECT_LT (above.getBrightness() + 0.3f, below.getBrightness());

    const auto disabled = face (0.5f, false);
    EXPECT_TRUE (pixelIs (disabled, cx, cy - 8, juce::Colour (0xFF8F8A7Eu), 20));
    EXPECT_GT (disabled.getPixelAt (cx, cy - 21).getBrightness(), halfway.getPixelAt (cx, cy - 21).getBrightness());
}
