#include "ControlTestSupport.h"
#include "ui/Colours.h"
#include "ui/Knob.h"
#include "ui/LookAndFeel.h"
#include "ui/ScopedLookAndFeel.h"
#include "TypedValueCases.h"

#include <algorithm>
#include <cmath>

namespace
{
    using kvtest::mouseEvent;

    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto shiftLeft = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

    class KnobTest : public kvtest::ControlTest
    {
    protected:
        KnobTest()
        {
            knob.setSize (104, 116);
            mix.setValueNotifyingHost (0.0f);
        }

        /** Presses at the knob's centre and drags by (dx, dy) in equal steps, holding the modifiers. */
        void drag (float dx, float dy, juce::ModifierKeys mods, int steps = 10)
        {
            auto& s = knob.slider;
            const juce::Point<float> start (52.0f, 48.0f);
            s.mouseDown (mouseEvent (s, start, start, mods));
            continueDrag (start, dx, dy, mods, steps);
        }

        void continueDrag (juce::Point<float> from, float dx, float dy, juce::ModifierKeys mods, int steps = 10)
        {
            for (int i = 1; i <= steps; ++i)
            {
                const auto p = from + juce::Point<float> (dx, dy) * ((float) i / (float) steps);
                knob.slider.mouseDrag (mouseEvent (knob.slider, p, { 52.0f, 48.0f }, mods));
                last = p;
            }
        }

        void release()
        {
            knob.slider.mouseUp (mouseEvent (knob.slider, last, { 52.0f, 48.0f }, {}));
        }

        juce::RangedAudioParameter& mix = parameter ("dryWet");
        kvui::Knob knob { state, "dryWet", "Mix", {} };
        juce::Point<float> last;
    };
}

TEST_F (KnobTest, TakesRangeTextAndTooltipFromTheParameter)
{
    EXPECT_EQ (juce::String ("Mix"), knob.caption);
    ASSERT_NE (nullptr, knob.attachment);
    EXPECT_EQ (&knob, knob.slider.getParentComponent());
    EXPECT_DOUBLE_EQ (0.0, knob.slider.getMinimum());
    EXPECT_DOUBLE_EQ (100.0, knob.slider.getMaximum());

    mix.setValueNotifyingHost (mix.convertTo0to1 (37.5f));
    EXPECT_EQ (mix.getCurrentValueAsText(), knob.slider.getTextFromValue (knob.slider.getValue()));
    EXPECT_EQ (juce::String ("37.5 %"), knob.slider.getTextFromValue (knob.slider.getValue()));

    EXPECT_EQ (juce::String ("Dry/Wet  |  Shift+drag: fine   Click value: type   Double-click: default"),
               knob.slider.getTooltip());
}

TEST_F (KnobTest, LaysOutTheSliderAboveTheCaptionWithAFullWidthValueBox)
{
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 104, 97), knob.slider.getBounds());
    EXPECT_EQ (juce::Slider::TextBoxBelow, knob.slider.getTextBoxPosition());
    EXPECT_EQ (104, knob.slider.getTextBoxWidth());
    EXPECT_EQ (21, knob.slider.getTextBoxHeight());
    EXPECT_TRUE (knob.slider.isTextBoxEditable());

    knob.setSize (10, 12);   // smaller than the caption strip
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 10, 0), knob.slider.getBounds());
}

TEST_F (KnobTest, A220PixelDragCoversTheRangeAndShiftMakesItSixTimesFiner)
{
    kvtest::GestureCounter gestures (mix);

    drag (0.0f, -220.0f, left);
    release();
    EXPECT_NEAR (100.0, knob.slider.getValue(), 1.0e-9);
    EXPECT_NEAR (100.0f, mix.convertFrom0to1 (mix.getValue()), 1.0e-4f);
    EXPECT_EQ (1, gestures.begins);
    EXPECT_EQ (1, gestures.ends);

    mix.setValueNotifyingHost (0.0f);
    drag (0.0f, -220.0f, shiftLeft);
    release();
    EXPECT_NEAR (100.0 / 6.0, knob.slider.getValue(), 0.05);   // the parameter's 0.1 steps

    // Rightwards counts like upwards.
    mix.setValueNotifyingHost (0.0f);
    drag (110.0f, 0.0f, left);
    release();
    EXPECT_NEAR (50.0, knob.slider.getValue(), 1.0e-9);
}

TEST_F (KnobTest, ShiftPressedMidDragChangesTheRateWithoutAJump)
{
    drag (0.0f, -110.0f, left);
    EXPECT_NEAR (50.0, knob.slider.getValue(), 1.0e-9);

    // The first Shift event must not rescale the 110 pixels already travelled.
    continueDrag (last, 0.0f, -1.0f, shiftLeft, 1);
    EXPECT_NEAR (50.0, knob.slider.getValue(), 0.15);

    continueDrag (last, 0.0f, -131.0f, shiftLeft);
    EXPECT_NEAR (60.0, knob.slider.getValue(), 0.05);

    // Releasing Shift goes back to the coarse rate from where the value is.
    continueDrag (last, 0.0f, 22.0f, left);
    EXPECT_NEAR (50.0, knob.slider.getValue(), 0.05);
    release();
}

TEST_F (KnobTest, DoubleClickAndAltClickRestoreTheDefaultAsOneGesture)
{
    const auto defaultValue = mix.convertFrom0to1 (mix.getDefaultValue());
    ASSERT_GT (defaultValue, 1.0f);

    kvtest::GestureCounter gestures (mix);
    auto& s = knob.slider;
    const juce::Point<float> centre (52.0f, 48.0f);

    s.mouseDoubleClick (mouseEvent (s, centre, centre, left, 2));
    EXPECT_NEAR (defaultValue, mix.convertFrom0to1 (mix.getValue()), 1.0e-4f);
    EXPECT_EQ (1, gestures.begins);
    EXPECT_EQ (1, gestures.ends);

    mix.setValueNotifyingHost (0.0f);
    const auto altLeft = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    s.mouseDown (mouseEvent (s, centre, centre, altLeft));
    s.mouseUp (mouseEvent (s, centre, centre, {}));
    EXPECT_NEAR (defaultValue, mix.convertFrom0to1 (mix.getValue()), 1.0e-4f);
}

// What a user types into a knob's value box and confirms lands as the parameter's own reader
// takes it, as one gesture; text that names no value leaves it, and the box shows the value again.
TEST_F (KnobTest, TypedValuesGoThroughTheParametersOwnReader)
{
    for (const auto& c : kvtest::kTypedValueCases)
    {
        auto& p = parameter (c.parameterId);

        if (dynamic_cast<juce::AudioParameterFloat*> (&p) == nullptr)
            continue;

        kvui::Knob typedInto (state, c.parameterId, "Typed", {});
        typedInto.setSize (104, 116);
        p.setValueNotifyingHost (p.convertTo0to1 (c.start));

        auto* valueBox = kvtest::childOfType<juce::Label> (typedInto.slider);
        ASSERT_NE (nullptr, valueBox);

        const auto text = juce::String::fromUTF8 (c.typedUtf8);
        kvtest::GestureCounter gestures (p);
        valueBox->setText (text, juce::sendNotificationSync);   // what Return in the box's editor does

        const auto value = p.convertFrom0to1 (p.getValue());
        EXPECT_NEAR (value, c.expected, 1.0e-4f * std::max (1.0f, std::abs (c.expected)))
            << c.parameterId << " from " << c.start << ": \"" << text << "\"";
        EXPECT_EQ (p.getCurrentValueAsText(), valueBox->getText()) << text;
        EXPECT_EQ (gestures.begins, c.expected != c.start ? 1 : 0) << text;
        EXPECT_EQ (gestures.ends, gestures.begins) << text;
    }
}

// The box and the editor it opens for typing draw in the box's font: full-width digits typed on a
// Japanese keyboard show, borrowed from Noto Sans JP.
TEST_F (KnobTest, TheValueBoxDrawsFullWidthDigits)
{
    kvui::LookAndFeel kit (kvui::Colours::reverb, kvui::Colours::cream);
    juce::Component page;
    const kvui::ScopedLookAndFeel scope (page, kit);
    page.setSize (104, 116);
    page.addAndMakeVisible (knob);

    auto* valueBox = kvtest::childOfType<juce::Label> (knob.slider);
    ASSERT_NE (nullptr, valueBox);

    const auto inkOf = [valueBox] (const char* utf8)
    {
        valueBox->setText (juce::String::fromUTF8 (utf8), juce::dontSendNotification);
        const auto image = valueBox->createComponentSnapshot (valueBox->getLocalBounds(), false);
        int ink = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0x80 && image.getPixelAt (x, y).getBrightness() < 0.4f)
                    ++ink;

        return ink;
    };

    const auto five = inkOf ("5");
    EXPECT_GT (five, 10);
    EXPECT_GT (inkOf ("\xef\xbc\x91\xef\xbc\x92" "5"), five + 20);   // full-width 1 and 2, then 5

    page.removeChildComponent (&knob);
}

TEST_F (KnobTest, TheWheelIsIgnored)
{
    const auto before = knob.slider.getValue();
    juce::MouseWheelDetails wheel { 0.0f, 1.0f, false, false, false };
    knob.slider.mouseWheelMove (mouseEvent (knob.slider, { 52.0f, 48.0f }, { 52.0f, 48.0f }, {}), wheel);
    EXPECT_DOUBLE_EQ (before, knob.slider.getValue());
}

TEST_F (KnobTest, ADisabledKnobIgnoresDrags)
{
    knob.slider.setEnabled (false);
    drag (0.0f, -220.0f, left);
    release();
    EXPECT_DOUBLE_EQ (0.0, knob.slider.getValue());
}

TEST_F (KnobTest, AMissingParameterLeavesAPlainSliderWithTheTolerantParser)
{
#if JUCE_DEBUG
    GTEST_SKIP() << "a debug build asserts on an unknown identifier; the fallback is the release build's";
#endif

    kvui::Knob orphan (state, "noSuchParameter", "Orphan", "ms");

    EXPECT_EQ (nullptr, orphan.attachment);
    EXPECT_DOUBLE_EQ (0.0, orphan.slider.getMinimum());
    EXPECT_DOUBLE_EQ (10.0, orphan.slider.getMaximum());
    EXPECT_FALSE (orphan.slider.isDoubleClickReturnEnabled());
    EXPECT_TRUE (orphan.slider.getTooltip().isEmpty());
    EXPECT_EQ (juce::String (" ms"), orphan.slider.getTextValueSuffix());
    EXPECT_DOUBLE_EQ (10.0, orphan.slider.getValueFromText ("1e3"));
    EXPECT_DOUBLE_EQ (2.5, orphan.slider.getValueFromText ("2,5 ms"));
}

TEST_F (KnobTest, TheValueBoxFollowsTheLookAndFeelOfTheParentItJoins)
{
    // Built and sized before it has a parent, as the editor builds its knobs.
    kvui::LookAndFeel kit (kvui::Colours::reverb, kvui::Colours::cream);
    juce::Component page;
    const kvui::ScopedLookAndFeel scope (page, kit);

    const auto valueBoxTextColour = [this]
    {
        for (auto* child : knob.slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label->findColour (juce::Label::textColourId);

        return juce::Colour();
    };

    ASSERT_NE (kvui::Colours::ink, valueBoxTextColour());

    page.addAndMakeVisible (knob);
    EXPECT_EQ (kvui::Colours::ink, valueBoxTextColour());

    page.removeChildComponent (&knob);
}
