/*
 * Scrolls one page inside a viewport. The host works out the page's size from the content size and
 * the viewport's own, again whenever either is set, while the page fills itself, lets the owner's
 * painter draw on top, and adds the focus ring after its children.
 */
#include "ScrollHost.h"

#include "Colours.h"
#include "ComponentProperties.h"

namespace kvui
{

ScrollPage::ScrollPage()
{
    setOpaque (true);
    setFlatBackground (*this, Colours::cream);
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
}

ScrollPage::~ScrollPage() = default;

void ScrollPage::paint (juce::Graphics& g)
{
    // The page is declared opaque, so this fill has to cover all of it before the painter runs.
    g.fillAll (Colours::cream);

    if (painter)
        painter (g);
}

void ScrollPage::paintOverChildren (juce::Graphics& g)
{
    focusRing.paint (g);
}

//==============================================================================
ScrollHost::ScrollHost()
{
    page.setOpaque (true);
    // False keeps ownership here: the page is a member and the viewport must not delete it.
    viewport.setViewedComponent (&page, false);
    // Wheel scrolling stays vertical even while the page fits and no bar is shown.
    viewport.setScrollBarsShown (true, true, true, false);
    viewport.setScrollBarThickness (scrollBarThickness);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::never);
    addAndMakeVisible (viewport);
}

ScrollHost::~ScrollHost()
{
    viewport.setViewedComponent (nullptr, false);
}

void ScrollHost::setContentSize (int width, int height)
{
    contentSize = { juce::jmax (1, width), juce::jmax (1, height) };
    resized();
}

void ScrollHost::resized()
{
    viewport.setBounds (getLocalBounds());

    const auto cw = contentSize.width;
    const auto ch = contentSize.height;
    const auto vw = viewport.getWidth();
    const auto vh = viewport.getHeight();

    // Content 800 by 600 in a 900 by 500 viewport scrolls vertically, so the page becomes 890 wide
    // and 600 high.
    const auto width = juce::jmax (cw, ch > vh ? vw - scrollBarThickness : vw);
    const auto height = juce::jmax (ch, cw > vw ? vh - scrollBarThickness : vh);

    page.setSize (width, height);
}

} // namespace kvui
