/*
 * Draws one line of guide text beside two buttons that change its language and visibility. The
 * text is worked out afresh on each paint from the guide state, the language and the hint or idle
 * strings, so whoever assigns those public strings has to repaint the bar as well. The language is
 * copied from the process-wide flag at construction and written back on a switch, while the on/off
 * state belongs to this bar alone.
 */
#include "HintBar.h"
#include "Colours.h"
#include "ComponentProperties.h"
#include "Fonts.h"
#include "Hints.h"
#include "KeyboardFocus.h"
#include "LookAndFeel.h"

namespace kvui
{

namespace
{
    constexpr int textInset = 14;
    // Must follow the sizes in resized(): 8 margin + 92 + 6 + 44 + 22 = 172. In a 600 px bar the
    // language button starts at 450 and the text ends at 428.
    constexpr int buttonsWidth = 172;   // both buttons, their gap and the 22 px before them
}

HintBar::HintBar()
    : japanese (guideJapanese())
{
    languageButton.setButtonText (japanese ? "JP" : "EN");
    setRole (languageButton, roles::ink);
    languageButton.setTooltip ("Switch the guide and the tooltips between English and Japanese.");
    languageButton.onClick = [this] { switchLanguage(); };

    guideButton.setButtonText ("GUIDE ON");
    setRole (guideButton, roles::ink);
    guideButton.setTooltip ("Show or hide the control guide.");
    guideButton.onClick = [this] { switchGuide(); };

    focusFromKeyboardOnly (languageButton);
    focusFromKeyboardOnly (guideButton);
    addAndMakeVisible (languageButton);
    addAndMakeVisible (guideButton);
}

juce::Rectangle<int> HintBar::getTextArea() const
{
    // Clamped twice so that a bar narrower than the inset and the buttons gives an empty area, not
    // a negative width.
    return { textInset, 0, juce::jmax (0, juce::jmax (0, getWidth() - textInset) - buttonsWidth), getHeight() };
}

juce::String HintBar::getDisplayedText() const
{
    if (! guideOn)
        return japanese ? juce::String::fromUTF8 ("説明はオフです。[GUIDE ON] で表示します。")
                        : juce::String ("Control guide is off. Press GUIDE ON to show descriptions.");

    if (japanese)
        return hintJa.isNotEmpty() ? hintJa : idleJa;

    return hintEn.isNotEmpty() ? hintEn : idleEn;
}

void HintBar::paint (juce::Graphics& g)
{
    g.setColour (Colours::ink.withAlpha ((juce::uint8) 0x0D));
    g.fillRect (getLocalBounds());

    auto* kit = dynamic_cast<LookAndFeel*> (&getLookAndFeel());
    g.setColour (kit != nullptr ? kit->accent : Colours::ink);
    g.fillRect (0, 0, 3, getHeight());

    g.setColour (guideOn ? Colours::ink : Colours::mute);
    g.setFont (Fonts::get().sans (11.5f, false, 0.0f));
    g.drawText (getDisplayedText(), getTextArea(), juce::Justification::centredLeft, true);
}

void HintBar::resized()
{
    auto inner = getLocalBounds().reduced (8, 4);
    guideButton.setBounds (inner.removeFromRight (92));
    inner.removeFromRight (6);
    languageButton.setBounds (inner.removeFromRight (44));
}

void HintBar::switchLanguage()
{
    japanese = ! japanese;
    // Bars built later start in this language; those already built keep their own copy.
    guideJapanese() = japanese;

    // The button names the language in use.
    languageButton.setButtonText (japanese ? "JP" : "EN");
    repaint();

    // Called last, so the callback finds the new language, flag and button text in place.
    if (onChange)
        onChange();
}

void HintBar::switchGuide()
{
    guideOn = ! guideOn;
    guideButton.setButtonText (guideOn ? "GUIDE ON" : "GUIDE OFF");
    repaint();

    if (onChange)
        onChange();
}

} // namespace kvui
