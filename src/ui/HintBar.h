#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kvui
{

/** The strip at the bottom of the page that explains the control under the mouse, with the guide's
    language switch and its on/off switch at the right.
*/
class HintBar : public juce::Component
{
public:
    HintBar();

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Where the text goes: from 14 px in to 22 px before the language button. */
    juce::Rectangle<int> getTextArea() const;

    /** The line the bar shows now, in its language and guide state. */
    juce::String getDisplayedText() const;

    /** Called after either button has changed the language or the guide state. */
    std::function<void()> onChange;

    juce::TextButton languageButton, guideButton;

    /** The current control's texts; the idle texts stand in while these are empty. */
    juce::String hintEn, hintJa, idleEn, idleJa;

    bool japanese = false;
    bool guideOn = true;

private:
    void switchLanguage();
    void switchGuide();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HintBar)
};

} // namespace kvui
