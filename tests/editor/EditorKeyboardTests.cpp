#include "EditorTestSupport.h"
#include "../support/BareDisplay.h"
#include "ui/Colours.h"
#include "ui/Knob.h"
#include "ui/ScrollHost.h"

namespace
{
    // Keyboard focus needs a window on a screen; the atoms a bare X server lacks come first.
    const bool canOpenWindows = kvtest::internWindowManagerAtoms();

    using KP = juce::KeyPress;

    class EditorKeyboard : public kvtest::EditorTest
    {
    protected:
        void SetUp() override
        {
            if (! canOpenWindows)
                GTEST_SKIP() << "no display to open the window on";
        }

        /** The editor in a window on a 7.1.4 bed, so every zone can take the focus. */
        KorvaneNimbrelEditor& openInWindow (bool expanded)
        {
            processor.setUiExpanded (expanded);
            auto& e = openEditor();
            published().layoutIndex = 5;
            e.refreshMeters();   // as the editor's next tick would
            e.addToDesktop (0);
            e.setVisible (true);
            return e;
        }

        /** Gives the page the keyboard focus; true once the X server has given it to the window,
            which it can do only when the window is on the screen. */
        bool focusPage()
        {
            return kvtest::runUntil ([this]
            {
                page().grabKeyboardFocus();
                return page().hasKeyboardFocus (true);
            });
        }

        kvui::ScrollPage& page()   { return *all<kvui::ScrollPage> (*editor).getFirst(); }

        /** A key as the window hands it on: to the focused control's key state and key press
            handlers first, then to each of its parents and their key listeners. */
        bool press (const KP& key)
        {
            auto* focused = juce::Component::getCurrentlyFocusedComponent();

            for (auto* c = focused; c != nullptr; c = c->getParentComponent())
                if (c->keyStateChanged (true) || (c == &page() && page().focusRing.keyStateChanged (true, c)))
                    break;

            for (auto* c = focused; c != nullptr; c = c->getParentComponent())
                if ((c == &page() && page().focusRing.keyPressed (key, c)) || c->keyPressed (key))
                    return true;

            return false;
        }

        static juce::String hintOfFocused()
        {
            return kvui::findHintId (juce::Component::getCurrentlyFocusedComponent());
        }

        /** Tabs on until the control with that hint has the focus, at most once round the page. */
        void tabTo (const juce::String& hintId)
        {
            for (int i = 0; i < 80 && hintOfFocused() != hintId; ++i)
                press (KP (KP::tabKey));

            ASSERT_EQ (hintId, hintOfFocused());
        }

        /** The ring's stroke around a control, in page coordinates: four points, one on each side. */
        std::array<juce::Point<int>, 4> ringPoints (juce::Component& control)
        {
            const auto r = page().getLocalArea (&control, control.getLocalBounds()).expanded (kvui::FocusRing::outset);
            return { juce::Point<int> (r.getCentreX(), r.getY()), { r.getCentreX(), r.getBottom() - 1 },
                     { r.getX(), r.getCentreY() }, { r.getRight() - 1, r.getCentreY() } };
        }

        int ringPointsInAccent (juce::Component& control)
        {
            const auto image = page().createComponentSnapshot (page().getLocalBounds(), true, 1.0f);
            int lit = 0;

            for (auto p : ringPoints (control))
                if (image.getPixelAt (p.x, p.y) == kvui::Colours::reverb)
                    ++lit;

            return lit;
        }

        void mousePressOnPage()
        {
            const auto now = juce::Time::getCurrentTime();
            const juce::MouseEvent e { juce::Desktop::getInstance().getMainMouseSource(), { 250.0f, 340.0f },
                                       juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                       juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                       juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                       juce::MouseInputSource::defaultTiltY, &page(), &page(), now, { 250.0f, 340.0f }, now, 1, false };
            page().focusRing.mouseDown (e);
        }
    };
}

// Band by band as the page reads, the left block of a band before the right one, and round again.
TEST_F (EditorKeyboard, TabFollowsTheReadingOrderOfThePageAndComesRound)
{
    auto& e = openInWindow (true);
    e.selectZone (1);
    ASSERT_TRUE (focusPage());

    const juce::StringArray expected {
        "act:preset", "act:a", "act:b", "act:copy", "act:bypass", "act:detail",
        "masterPreDelay", "masterReverbTime", "dryWet",
        "act:zone0", "act:zone1", "act:zone2", "act:zone3", "binauralPreview", "zoneLink", "act:reset",
        "clarityGuard",
        "surroundPreDelayL", "surroundPreDelayR", "surroundEr", "surroundLate", "surroundDecay", "surroundLowCut",
        "surroundHighCut", "surroundPreDelayLink",
        "roomSize", "erCrossfeed", "lateCrossfeed", "outputTrim",
        "duckerOn", "duckerThreshold", "duckerDepth", "duckerRelease",
        "clarityThreshold", "clarityDuck",
        "lfeMode", "lfeMode",
        "act:lang", "act:guide" };

    juce::StringArray visited;

    for (int i = 0; i < expected.size(); ++i)
    {
        EXPECT_TRUE (press (KP (KP::tabKey)));
        visited.add (hintOfFocused());
    }

    EXPECT_EQ (expected.joinIntoString (" "), visited.joinIntoString (" "));

    press (KP (KP::tabKey));
    EXPECT_EQ (juce::String ("act:preset"), hintOfFocused());

    press (KP (KP::tabKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ (juce::String ("act:guide"), hintOfFocused());

    // The compact page leaves out what it hides.
    e.setExpanded (false);
    tabTo ("act:reset");
    press (KP (KP::tabKey));
    EXPECT_EQ (juce::String ("clarityGuard"), hintOfFocused());
    press (KP (KP::tabKey));
    EXPECT_EQ (juce::String ("act:lang"), hintOfFocused());
}

// A two-pixel ring in the accent colour around the focused control while the keyboard is in use;
// a mouse press hides it, the next key shows it again.
TEST_F (EditorKeyboard, TheFocusRingShowsInTheAccentWhileTheKeyboardIsInUse)
{
    openInWindow (false);
    auto* mix = find<kvui::Knob> (*editor, "dryWet");
    ASSERT_NE (nullptr, mix);
    EXPECT_EQ (0, ringPointsInAccent (mix->slider));

    ASSERT_TRUE (focusPage());
    tabTo ("dryWet");
    EXPECT_EQ (&mix->slider, juce::Component::getCurrentlyFocusedComponent());
    EXPECT_EQ (4, ringPointsInAccent (mix->slider));

    // One pixel further out is the page again.
    const auto image = page().createComponentSnapshot (page().getLocalBounds(), true, 1.0f);
    const auto outside = page().getLocalArea (&mix->slider, mix->slider.getLocalBounds()).expanded (kvui::FocusRing::outset + 1);
    EXPECT_EQ (kvui::Colours::cream, image.getPixelAt (outside.getCentreX(), outside.getY()));

    mousePressOnPage();
    EXPECT_EQ (0, ringPointsInAccent (mix->slider));

    const auto before = parameterValue ("dryWet");
    EXPECT_TRUE (press (KP (KP::upKey)));
    EXPECT_NEAR (parameterValue ("dryWet"), before + 1.0f, 1.0e-3f);
    EXPECT_EQ (4, ringPointsInAccent (mix->slider));

    // Return opens the value box for typing; Return there applies the text, as the parameter reads it.
    EXPECT_TRUE (press (KP (KP::returnKey)));
    auto* valueBox = all<juce::Label> (mix->slider).getFirst();
    ASSERT_NE (nullptr, valueBox);
    ASSERT_NE (nullptr, valueBox->getCurrentTextEditor());
    valueBox->getCurrentTextEditor()->setText (juce::String::fromUTF8 ("\xef\xbc\x92\xef\xbc\x95,5 %"));   // full-width 25, a comma
    valueBox->getCurrentTextEditor()->keyPressed (KP (KP::returnKey));
    ASSERT_TRUE (kvtest::runUntil ([valueBox] { return valueBox->getCurrentTextEditor() == nullptr; }))
        << "the box never closed: the editor posts its Return";
    EXPECT_NEAR (parameterValue ("dryWet"), 25.5f, 1.0e-3f);
    mix->slider.grabKeyboardFocus();

    // The next control takes the ring; the knob's own pixels are its own again.
    press (KP (KP::tabKey));
    EXPECT_EQ (0, ringPointsInAccent (mix->slider));
    EXPECT_EQ (4, ringPointsInAccent (*juce::Component::getCurrentlyFocusedComponent()));
}

// Return presses the button the ring is on, as a click does: a zone button opens its zone's
// detail, and the focus stays on it. A click on a button leaves the keyboard where it was, so
// Return never presses a button the user did not reach from the keyboard.
TEST_F (EditorKeyboard, ReturnPressesOnlyTheButtonReachedFromTheKeyboard)
{
    auto& e = openInWindow (false);

    for (auto* button : all<juce::Button> (e))
    {
        EXPECT_TRUE (button->getWantsKeyboardFocus()) << button->getButtonText();
        EXPECT_FALSE (button->getMouseClickGrabsKeyboardFocus()) << button->getButtonText();
    }

    ASSERT_TRUE (focusPage());
    tabTo ("act:zone2");
    EXPECT_TRUE (press (KP (KP::returnKey)));
    EXPECT_TRUE (kvtest::runUntil ([&e] { return e.getSelectedZone() == 2; })) << "the button posts its click; it never came";

    EXPECT_TRUE (e.isExpanded());
    EXPECT_EQ (juce::String ("act:zone2"), hintOfFocused());
    EXPECT_EQ (4, ringPointsInAccent (*juce::Component::getCurrentlyFocusedComponent()));
}
