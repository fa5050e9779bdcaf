#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace kvui
{

/** Sets the order Tab walks the controls in: the order given, before any control not listed.
    Each control is numbered among its own siblings; a control's children follow it in theirs.
*/
void setFocusOrder (const std::vector<juce::Component*>& controls);

/** Lets Tab reach a button while a click leaves the keyboard focus where it was. Return then only
    ever presses a button the user moved to from the keyboard, with its ring showing, and a click
    never takes the keyboard from the control that had it.
*/
void focusFromKeyboardOnly (juce::Component&);

/** The ring around the control of a container that has the keyboard focus, in the accent colour.
    As with the platform's own controls it shows only while the user works from the keyboard: a key
    pressed in the container shows it, a mouse button pressed in it hides it again.

    The container paints it from paintOverChildren; the ring hears the container's keys and mouse
    itself. Tab and Shift-Tab move the focus through the container's controls in their focus order,
    round at the ends, scrolling a viewport that shows the container to the control.
*/
class FocusRing : public juce::KeyListener,
                  public juce::MouseListener,
                  private juce::FocusChangeListener
{
public:
    explicit FocusRing (juce::Component& container);
    ~FocusRing() override;

    /** Draws the ring, when shown, around the focused control, in the container's coordinates. */
    void paint (juce::Graphics&);

    /** Moves the focus to the next or previous control and shows the ring; false when the
        container has no control to focus. */
    bool moveFocus (bool forwards);

    bool isShown() const noexcept   { return shown; }

    /** What the ring hears of the container: Tab moves the focus, any key shows the ring, a
        mouse button hides it. */
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    bool keyStateChanged (bool isKeyDown, juce::Component*) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** The control inside the container that has the keyboard focus, or null. */
    juce::Component* focusedControl() const;

    /** Where the ring goes around a control's bounds: this far outside them, this thick. */
    static constexpr int outset = 3;
    static constexpr float thickness = 2.0f;

private:
    void globalFocusChanged (juce::Component*) override;

    void show (bool shouldShow);
    void scrollToFocusedControl();
    void repaintRing();
    juce::Rectangle<int> ringBounds() const;

    juce::Component& container;
    bool shown = false;
    juce::Rectangle<int> lastRing;

    JUCE_DECLARE_NON_COPYABLE (FocusRing)
};

} // namespace kvui
