#pragma once

#include "KeyboardFocus.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kvui
{

/** The opaque page the editor's controls sit on; the owner's painter draws headers, rules and
    live values over the cream fill, and the page rings the control that has the keyboard focus.

    The page takes the keyboard focus itself when a click lands where no control takes it, so that
    Tab then starts from the first control.
*/
class ScrollPage : public juce::Component
{
public:
    ScrollPage();
    ~ScrollPage() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

    std::function<void (juce::Graphics&)> painter;

    FocusRing focusRing { *this };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScrollPage)
};

/** A viewport onto a page of a given content size. A page smaller than the window stretches to
    fill it; when one direction scrolls, the other leaves room for its 10-pixel scroll bar.
    setContentSize lays the page out at once, also when the host's bounds did not change.
*/
class ScrollHost : public juce::Component
{
public:
    static constexpr int scrollBarThickness = 10;

    ScrollHost();
    ~ScrollHost() override;

    void resized() override;

    struct Size
    {
        int width = 0;
        int height = 0;
    };

    /** Sets the size of the content (each side at least 1) and lays the page out. */
    void setContentSize (int width, int height);
    Size getContentSize() const noexcept   { return contentSize; }

    ScrollPage page;
    juce::Viewport viewport;

private:
    Size contentSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScrollHost)
};

} // namespace kvui
