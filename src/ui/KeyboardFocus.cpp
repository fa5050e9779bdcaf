/*
 * Sets up keyboard access for a container of controls and draws a ring around the focused one.
 * FocusRing listens to the container's keys, to mouse presses in it and its children, and to focus
 * changes on the whole desktop: keys show the ring, the mouse hides it, and a focus change moves
 * it. Tab is handled here too, by finding the next control, focusing it and scrolling it into
 * view. The container must outlive the ring, whose destructor still calls it to remove the
 * listeners.
 */
#include "KeyboardFocus.h"

#include "Colours.h"
#include "LookAndFeel.h"

namespace kvui
{

// Numbers start at 1 because JUCE takes 0 as no explicit order. Null entries use up no number: a,
// null, b gives 1 and 2.
void setFocusOrder (const std::vector<juce::Component*>& controls)
{
    int order = 0;

    for (auto* c : controls)
        if (c != nullptr)
            c->setExplicitFocusOrder (++order);
}

// Tab can still reach the control, but a click leaves the focus where it was.
void focusFromKeyboardOnly (juce::Component& control)
{
    control.setWantsKeyboardFocus (true);
    control.setMouseClickGrabsKeyboardFocus (false);
}

//==============================================================================
FocusRing::FocusRing (juce::Component& owner) : container (owner)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
    container.addKeyListener (this);
    container.addMouseListener (this, true);
}

FocusRing::~FocusRing()
{
    container.removeMouseListener (this);
    container.removeKeyListener (this);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

juce::Component* FocusRing::focusedControl() const
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // isParentOf accepts any depth of nesting but not the container itself, so focus on the bare
    // container counts as no control.
    return focused != nullptr && container.isParentOf (focused) ? focused : nullptr;
}

juce::Rectangle<int> FocusRing::ringBounds() const
{
    auto* focused = focusedControl();

    if (! shown || focused == nullptr || ! focused->isShowing())
        return {};

    return container.getLocalArea (focused, focused->getLocalBounds()).expanded (outset);
}

void FocusRing::paint (juce::Graphics& g)
{
    const auto ring = ringBounds();

    if (ring.isEmpty())
        return;

    auto* kit = LookAndFeel::of (container);
    g.setColour (kit != nullptr ? kit->accent : Colours::reverb);
    g.drawRect (ring.toFloat(), thickness);
}

void FocusRing::repaintRing()
{
    // Where it was and where it goes now.
    container.repaint (lastRing);
    // lastRing is what the next call will erase, so it must be updated between the two repaints;
    // otherwise the old ring would stay on screen.
    lastRing = ringBounds();
    container.repaint (lastRing);
}

void FocusRing::show (bool shouldShow)
{
    if (shown != shouldShow)
    {
        shown = shouldShow;
        repaintRing();
    }
}

// Keys reach the container's listeners after the focused control has passed them on.
bool FocusRing::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Tab with Command (Ctrl outside macOS) or Alt is left for others to handle.
    if (key.getKeyCode() != juce::KeyPress::tabKey || key.getModifiers().isCommandDown() || key.getModifiers().isAltDown())
        return false;

    return moveFocus (! key.getModifiers().isShiftDown());
}

bool FocusRing::keyStateChanged (bool isKeyDown, juce::Component*)
{
    if (isKeyDown)
        show (true);

    // The key is only observed, so it has to go on to the other listeners.
    return false;
}

void FocusRing::mouseDown (const juce::MouseEvent&)
{
    show (false);
}

void FocusRing::globalFocusChanged (juce::Component*)
{
    repaintRing();
}

bool FocusRing::moveFocus (bool forwards)
{
    const auto controls = juce::KeyboardFocusTraverser().getAllComponents (&container);

    if (controls.empty())
        return false;

    // From inside a control (a value box being typed into) Tab goes on from the control.
    auto current = controls.end();

    for (auto* c = focusedControl(); c != nullptr && c != &container && current == controls.end(); c = c->getParentComponent())
        current = std::find (controls.begin(), controls.end(), c);
    auto* next = controls.front();

    if (current != controls.end())
    {
        const auto index = (size_t) std::distance (controls.begin(), current);
        // Adding size - 1 steps back without going below zero in unsigned arithmetic. With 5
        // controls, back from index 0 is (0 + 4) % 5 = 4, and forward from 4 is 5 % 5 = 0.
        next = controls[(index + (forwards ? 1 : controls.size() - 1)) % controls.size()];
    }
    else if (! forwards)
    {
        next = controls.back();
    }

    next->grabKeyboardFocus();
    // Needs the focus already moved, since it scrolls to whatever has it now.
    scrollToFocusedControl();
    show (true);
    // show() repaints just when visibility changes, so a ring already shown is refreshed here at
    // its new place.
    repaintRing();
    return true;
}

void FocusRing::scrollToFocusedControl()
{
    auto* viewport = container.findParentComponentOfClass<juce::Viewport>();
    auto* focused = focusedControl();

    if (viewport == nullptr || focused == nullptr || viewport->getViewedComponent() != &container)
        return;

    const auto wanted = container.getLocalArea (focused, focused->getLocalBounds()).expanded (outset + 2);
    const auto visible = viewport->getViewArea();
    auto position = visible.getPosition();

    // Moves the view no further than needed: a view from 100 to 300 and a wanted bottom of 340
    // give y = 140. The left and top checks come second, so an area larger than the view is shown
    // from its start.
    if (wanted.getRight() > visible.getRight())    position.x = wanted.getRight() - visible.getWidth();
    if (wanted.getX() < position.x)                position.x = wanted.getX();
    if (wanted.getBottom() > visible.getBottom())  position.y = wanted.getBottom() - visible.getHeight();
    if (wanted.getY() < position.y)                position.y = wanted.getY();

    if (position != visible.getPosition())
        viewport->setViewPosition (position);
}

} // namespace kvui
