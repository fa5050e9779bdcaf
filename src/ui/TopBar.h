#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvui
{

/** The strip above the page: the preset box at the left, the A/B pair and COPY, DETAIL and the
    bypass control at the right, and a status between them, shown as an accent pill while active.

    The bar owns its four buttons; the preset box and the bypass control belong to the owner, which
    hands each over in one call. The status repaints only when its text or state changes.
*/
class TopBar : public juce::Component
{
public:
    TopBar();
    ~TopBar() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Takes the owner's preset box as a visible child at the bar's left end (null removes it). */
    void setPresetBox (juce::ComboBox*);

    /** Takes the owner's bypass control as a visible child left of DETAIL (null removes it). */
    void setBypassControl (juce::Component*);

    void setStatus (const juce::String& text, bool active);

    /** Lights A for slot 0 and B for slot 1, without a click notification. */
    void setLitSlot (int slot);

    juce::ComboBox* getPresetBox() const noexcept          { return presetBox; }
    juce::Component* getBypassControl() const noexcept     { return bypassControl; }
    const juce::String& getStatusText() const noexcept     { return statusText; }
    bool isStatusActive() const noexcept                   { return statusActive; }

    /** Where the status goes; computed by resized(). */
    juce::Rectangle<int> getStatusArea() const noexcept    { return statusArea; }

    juce::TextButton aButton { "A" };
    juce::TextButton bButton { "B" };
    juce::TextButton copyButton { "COPY" };
    juce::TextButton detailButton { "DETAIL" };

private:
    void replaceChild (juce::Component* old, juce::Component* replacement);

    juce::ComboBox* presetBox = nullptr;
    juce::Component* bypassControl = nullptr;
    juce::String statusText;
    bool statusActive = false;
    juce::Rectangle<int> statusArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBar)
};

} // namespace kvui
