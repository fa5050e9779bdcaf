#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvui
{

/** The strip above the page: the preset box at the left, the A/B pair and COPY, DETAIL and the
    bypass control at the right, and a status between them, shown as an accent pill while active.

    The bar owns its four buttons; the preset box and the bypass control belong to the owner, which
    hands them over (sets the pointers, adds them as children) and calls resized().
*/
class TopBar : public juce::Component
{
public:
    TopBar();
    ~TopBar() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextButton aButton { "A" };
    juce::TextButton bButton { "B" };
    juce::TextButton copyButton { "COPY" };
    juce::TextButton detailButton { "DETAIL" };

    juce::ComboBox* presetBox = nullptr;
    juce::Component* bypassControl = nullptr;

    juce::String statusText;
    bool statusActive = false;

    /** Where the status goes; computed by resized(). */
    juce::Rectangle<int> statusArea;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBar)
};

} // namespace kvui
