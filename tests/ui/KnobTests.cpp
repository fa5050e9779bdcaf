#include "ControlTestSupport.h"
#include "ui/Colours.h"
#include "ui/Hints.h"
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

//==============================================================================
namespace
{
    using KP = juce::KeyPress;

    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
}

// On a focused knob each key press is one step and one host gesture: 1 % of the travel for the
// arrows, 0.1 % with Shift, 10 % for the page keys, the ends for Home and End, the default for Delete.
TEST_F (KnobTest, KeysStepTheTravelEachAsOneGesture)
{
    struct Case { const char* id; float start; KP key; float expected; };

    auto& decay = parameter ("masterReverbTime");
    const auto decayAt = [&decay] (float travel) { return std::round (decay.convertFrom0to1 (travel) * 100.0f) / 100.0f; };

    const Case cases[] =
    {
        { "dryWet", 50.0f, KP (KP::upKey), 51.0f },
        { "dryWet", 50.0f, KP (KP::rightKey), 51.0f },
        { "dryWet", 50.0f, KP (KP::downKey), 49.0f },
        { "dryWet", 50.0f, KP (KP::leftKey), 49.0f },
        { "dryWet", 50.0f, KP (KP::upKey, shift, 0), 50.1f },
        { "dryWet", 50.0f, KP (KP::downKey, shift, 0), 49.9f },
        { "dryWet", 50.0f, KP (KP::pageUpKey), 60.0f },
        { "dryWet", 50.0f, KP (KP::pageDownKey), 40.0f },
        { "dryWet", 95.0f, KP (KP::pageUpKey), 100.0f },
        { "dryWet", 50.0f, KP (KP::homeKey), 0.0f },
        { "dryWet", 50.0f, KP (KP::endKey), 100.0f },
        { "dryWet", 50.0f, KP (KP::deleteKey), 35.0f },
        { "dryWet", 50.0f, KP (KP::backspaceKey), 35.0f },
        // Skewed: steps of the travel, not of the value.
        { "masterReverbTime", 2.5f, KP (KP::upKey), decayAt (0.51f) },
        { "masterReverbTime", 2.5f, KP (KP::pageDownKey), decayAt (0.4f) },
        // A tenth of a percent is less than the room size's step: the step still moves by one.
        { "roomSize", 1.0f, KP (KP::upKey, shift, 0), 1.01f },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (c.id);
        kvui::Knob focused (state, c.id, "Keys", {});
        p.setValueNotifyingHost (p.convertTo0to1 (c.start));
        ASSERT_NEAR (p.convertFrom0to1 (p.getValue()), c.start, 1.0e-4f);

        kvtest::GestureCounter gestures (p);
        EXPECT_TRUE (focused.slider.keyPressed (c.key)) << c.id << " " << c.key.getTextDescription();
        EXPECT_NEAR (p.convertFrom0to1 (p.getValue()), c.expected, 1.0e-3f) << c.id << " " << c.key.getTextDescription();
        EXPECT_EQ (1, gestures.begins) << c.id << " " << c.key.getTextDescription();
        EXPECT_EQ (1, gestures.ends) << c.id << " " << c.key.getTextDescription();
    }

    // At the end nothing moves and nothing is sent; keys with Ctrl and Tab are not the knob's.
    mix.setValueNotifyingHost (1.0f);
    kvtest::GestureCounter gestures (mix);
    EXPECT_TRUE (knob.slider.keyPressed (KP (KP::endKey)));
    EXPECT_FALSE (knob.slider.keyPressed (KP (KP::upKey, ctrl, 0)));
    EXPECT_FALSE (knob.slider.keyPressed (KP (KP::tabKey)));
    EXPECT_EQ (0, gestures.begins);
    EXPECT_FLOAT_EQ (1.0f, mix.getValue());

    // A disabled knob takes no keys.
    knob.slider.setEnabled (false);
    EXPECT_FALSE (knob.slider.keyPressed (KP (KP::homeKey)));
    EXPECT_FLOAT_EQ (1.0f, mix.getValue());
}

TEST_F (KnobTest, TakesTheKeyboardOnAClickForItsKeys)
{
    EXPECT_TRUE (knob.slider.getWantsKeyboardFocus());
    EXPECT_TRUE (knob.slider.getMouseClickGrabsKeyboardFocus());
}

//==============================================================================
namespace
{
    /** A host that offers a menu of its own for a parameter, as a VST3 host's context menu does. */
    struct HostWithMenu : juce::AudioProcessorEditorHostContext
    {
        struct Menu : juce::HostProvidedContextMenu
        {
            explicit Menu (HostWithMenu& h) : host (h) {}

            juce::PopupMenu getEquivalentPopupMenu() const override
            {
                juce::PopupMenu menu;
                // As a real host's items, they hold what they act on: the menu object goes first.
                menu.addItem ("Show Automation", [shown = &host.automationShown] { ++*shown; });
                menu.addItem ("Learn MIDI", [] {});
                return menu;
            }

            void showNativeMenu (juce::Point<int>) const override {}

            HostWithMenu& host;
        };

        std::unique_ptr<juce::HostProvidedContextMenu> getContextMenuForParameter (const juce::AudioProcessorParameter* p) const override
        {
            asked = p;
            return std::make_unique<Menu> (const_cast<HostWithMenu&> (*this));
        }

        mutable const juce::AudioProcessorParameter* asked = nullptr;
        int automationShown = 0;
    };

    struct PlainEditor : juce::AudioProcessorEditor
    {
        explicit PlainEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) {}
    };

    juce::StringArray itemTexts (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (it.getItem().isSeparator ? juce::String ("--") : it.getItem().text);

        return texts;
    }

    void choose (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == text && it.getItem().action != nullptr)
                it.getItem().action();
    }
}

// Right-click: type a value, back to the default (one gesture), and the host's own items for the
// parameter where the host has a menu; the press itself moves nothing.
TEST_F (KnobTest, RightClickOffersTypingTheDefaultAndTheHostsOwnMenu)
{
    const juce::StringArray ours { juce::String::fromUTF8 ("Type a value\xe2\x80\xa6"), "Reset to default" };
    EXPECT_EQ (itemTexts (knob.createContextMenu()), ours);

    PlainEditor editor (processor);
    HostWithMenu host;
    editor.setHostContext (&host);
    editor.addAndMakeVisible (knob);

    auto menu = knob.createContextMenu();
    EXPECT_EQ (itemTexts (menu), juce::StringArray (ours[0], ours[1], "--", "Show Automation", "Learn MIDI"));
    EXPECT_EQ (host.asked, &mix);

    choose (menu, "Show Automation");
    EXPECT_EQ (1, host.automationShown);

    mix.setValueNotifyingHost (0.9f);
    kvtest::GestureCounter gestures (mix);
    choose (menu, "Reset to default");
    EXPECT_NEAR (35.0f, mix.convertFrom0to1 (mix.getValue()), 1.0e-4f);
    EXPECT_EQ (1, gestures.begins);
    EXPECT_EQ (1, gestures.ends);

    // The guide's language names our items.
    kvui::guideJapanese() = true;
    EXPECT_EQ (itemTexts (knob.createContextMenu()).joinIntoString ("|"),
               juce::String::fromUTF8 ("値を入力…|初期値に戻す|--|Show Automation|Learn MIDI"));
    kvui::guideJapanese() = false;

    // A right-click drag opens the menu instead of turning the knob.
    int menusOpened = 0;
    knob.slider.onContextMenu = [&menusOpened] (const juce::MouseEvent&) { ++menusOpened; };
    mix.setValueNotifyingHost (0.5f);
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    drag (0.0f, -100.0f, right);
    release();
    EXPECT_EQ (1, menusOpened);
    EXPECT_FLOAT_EQ (0.5f, mix.getValue());

    editor.removeChildComponent (&knob);
    editor.setHostContext (nullptr);
}
