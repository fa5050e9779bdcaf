/*
 * Lays out a row of controls with a status text in the space left over. The preset box and bypass
 * control are handed in by the owner and may be absent; swapping either one reparents it and lays
 * the row out again. The status area worked out in resized is what paint later draws into, as a
 * filled pill when active and as plain muted text otherwise.
 */
#include "TopBar.h"

#include "Colours.h"
#include "ComponentProperties.h"
#include "Fonts.h"
#include "KeyboardFocus.h"
#include "LookAndFeel.h"
#include "Typography.h"

namespace kvui
{

TopBar::TopBar()
{
    // A and B are lit by the owner from the active slot, never by their own click.
    setRole (aButton, roles::ink);
    setRole (bButton, roles::ink);

    for (auto* button : { &aButton, &bButton, &copyButton, &detailButton })
    {
        focusFromKeyboardOnly (*button);
        addAndMakeVisible (button);
    }
}

TopBar::~TopBar() = default;

// Either side may be null. The old component is detached only if it is still a child here, as it
// may have been moved to another parent meanwhile, and it is not deleted.
void TopBar::replaceChild (juce::Component* old, juce::Component* replacement)
{
    if (old != nullptr && old->getParentComponent() == this)
        removeChildComponent (old);

    if (replacement != nullptr)
        addAndMakeVisible (replacement);
}

void TopBar::setPresetBox (juce::ComboBox* box)
{
    if (box == presetBox)
        return;

    replaceChild (presetBox, box);
    presetBox = box;
    resized();
}

void TopBar::setBypassControl (juce::Component* control)
{
    if (control == bypassControl)
        return;

    replaceChild (bypassControl, control);
    bypassControl = control;
    // Called directly because the bar's own bounds haven't changed, yet the new child needs its
    // place.
    resized();
}

void TopBar::setStatus (const juce::String& text, bool active)
{
    if (text != statusText || active != statusActive)
    {
        statusText = text;
        statusActive = active;
        repaint();
    }
}

void TopBar::setLitSlot (int slot)
{
    // No notification, so lighting a slot doesn't look like a click to listeners. Any slot other
    // than 0 or 1 leaves both unlit.
    aButton.setToggleState (slot == 0, juce::dontSendNotification);
    bButton.setToggleState (slot == 1, juce::dontSendNotification);
}

void TopBar::resized()
{
    // Each control cuts its width off what remains, so the order of these calls is the order on
    // screen. With a preset box, A starts at 240, B at 273 and the copy button at 314; without one
    // they all move 230 to the left.
    auto area = getLocalBounds();

    if (presetBox != nullptr)
        presetBox->setBounds (area.removeFromLeft (230));

    area.removeFromLeft (10);
    aButton.setBounds (area.removeFromLeft (34));
    // B shares its left border line with A.
    bButton.setBounds (area.removeFromLeft (34).translated (-1, 0));

    area.removeFromLeft (6);
    copyButton.setBounds (area.removeFromLeft (58));

    detailButton.setBounds (area.removeFromRight (92));
    area.removeFromRight (8);

    if (bypassControl != nullptr)
        bypassControl->setBounds (area.removeFromRight (86));

    statusArea = area.reduced (12, 0);
}

void TopBar::paint (juce::Graphics& g)
{
    if (statusText.isEmpty())
        return;

    const auto font = Fonts::get().sans (11.5f, statusActive, 0.1f);
    g.setFont (font);

    if (statusActive)
    {
        auto* lf = LookAndFeel::of (*this);
        // Ten pixels of padding on either side of the text.
        const auto pw = measureText (font, statusText) + 20.0f;
        const auto area = statusArea.toFloat();
        const juce::Rectangle<float> pill (area.getRight() - pw, area.getY(), pw, area.getHeight());

        if (lf != nullptr)
        {
            g.setColour (lf->accent);
            g.fillRect (pill);
            g.setColour (lf->accentText);
        }

        g.drawText (statusText, pill, juce::Justification::centred, false);
    }
    else
    {
        g.setColour (Colours::mute);
        g.drawText (statusText, statusArea, juce::Justification::centredRight, true);
    }
}

} // namespace kvui
