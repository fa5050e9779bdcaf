/*
 * Builds and runs the plug-in window. The constructor creates the controls band by band, moves
 * them onto one scrolling page, wires hints and keyboard order, then sizes the window from the
 * stored scale and the stored compact or expanded form. From then on a timer copies the
 * processor's published meter values into one snapshot, which the readouts, zone buttons, hints
 * and painted page read. Changes of form or scale meet in sizeWindowForPage, whose call to resized
 * places the controls, so the content size, the page layout and the scale have to be current
 * before it runs.
 */
#include "PluginEditor.h"

#include "LayoutChannelSets.h"
#include "Parameters.h"
#include "editor/DesktopScale.h"
#include "editor/HintTooltips.h"
#include "editor/MeterTexts.h"
#include "editor/PageLayout.h"
#include "editor/PagePainter.h"
#include "editor/WindowSize.h"
#include "editor/ZoneTexts.h"
#include "ui/Colours.h"
#include "ui/ComponentProperties.h"
#include "ui/Hints.h"
#include "ui/KeyboardFocus.h"

namespace
{
    // The status line sets it in capitals, so the plain names read as "STEREO", "7.1.4".
    juce::String layoutNameForStatus (int layoutIndex)
    {
        // Rejects negative indices as well as those at or past the end, so -1 or size() gives
        // "Unknown" instead of reading outside kAllLayouts.
        if (juce::isPositiveAndBelow (layoutIndex, (int) kvnb::kAllLayouts.size()))
            return kvnb::layoutName (kvnb::kAllLayouts[(size_t) layoutIndex]);

        return "Unknown";
    }
}

//==============================================================================
KorvaneNimbrelEditor::KorvaneNimbrelEditor (KorvaneNimbrelProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      parameters (p.getParameters()),
      lookAndFeel (kvui::Colours::reverb, kvui::Colours::cream),
      editorLookAndFeel (*this, lookAndFeel),
      brandPanel (kvui::reverbProduct()),
      contentWidth (1060),
      contentHeight (430),
      layout (kvedit::PageLayout::forContent (contentWidth, contentHeight)),
      bypassToggle (parameters, "bypass", "BYPASS", "danger"),
      preDelayKnob (parameters, "masterPreDelay", "Pre-Delay", {}),
      decayKnob (parameters, "masterReverbTime", "Decay", {}),
      mixKnob (parameters, "dryWet", "Mix", {}),
      binauralToggle (parameters, "binauralPreview", "BINAURAL PREVIEW", "accent"),
      zoneLinkToggle (parameters, "zoneLink", "ZONE LINK", "accent"),
      guardToggle (parameters, "clarityGuard", "CLARITY GUARD", "accent"),
      guardThresholdKnob (parameters, "clarityThreshold", "Guard Threshold", {}),
      maxDuckKnob (parameters, "clarityDuck", "Max Duck", {}),
      roomSizeKnob (parameters, "roomSize", "Room Size", {}),
      erCrossfeedKnob (parameters, "erCrossfeed", "ER Crossfeed", {}),
      lateCrossfeedKnob (parameters, "lateCrossfeed", "Late Crossfeed", {}),
      outputKnob (parameters, "outputTrim", "Output", {}),
      duckerToggle (parameters, "duckerOn", "DUCKER", "accent"),
      duckerThresholdKnob (parameters, "duckerThreshold", "Ducker Threshold", {}),
      duckerDepthKnob (parameters, "duckerDepth", "Ducker Depth", {}),
      duckerReleaseKnob (parameters, "duckerRelease", "Ducker Release", {}),
      lfeSegment (parameters, "lfeMode", {}),
      bypassValue (parameters.getRawParameterValue ("bypass")),
      binauralPreviewValue (parameters.getRawParameterValue ("binauralPreview"))
{
    // getRawParameterValue returns null for an identifier the tree doesn't know, and refreshMeters
    // dereferences both pointers on each tick, so a renamed parameter shows up here first in a
    // debug build.
    jassert (bypassValue != nullptr && binauralPreviewValue != nullptr);

    tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 250);

    addAndMakeVisible (brandPanel);
    addAndMakeVisible (topBar);
    addAndMakeVisible (hintBar);

    // The order of these steps matters. buildPage moves the children that exist when it runs, so
    // the bands come before it, and applyFocusOrder walks the zone knobs that buildZones, called
    // from buildExpandedBands, has created.
    buildTopBar();
    buildSpaceBand();
    buildZoneSelectBand();
    buildBinauralGuardBand();
    buildExpandedBands();
    attachHints();
    buildPage();
    applyFocusOrder();

    // The page is drawn at the user's scale through the scroll host's transform, which the
    // framework renders at the screen's resolution; a host's own content scale applies on top.
    followDesktopScale();

    auto& scaleSetting = kvedit::UiScaleSetting::get();
    scaleSetting.reload();
    scaleSetting.addListener (this);

    // This adds the corner resizer as a child of the editor. It comes after buildPage, which would
    // otherwise move the resizer onto the scrolling page together with the controls.
    setResizable (true, true);
    setOpaque (true);
    // Both calls size the window: the first with the content size set in the initialiser list, the
    // second again once the form the processor remembers is known. The scale goes first so that
    // setExpanded already works with the stored percentage.
    applyUiScale (scaleSetting.getPercent());
    setExpanded (processor.isUiExpanded());
    refreshHintTooltips();
    // 50 ms gives about 20 refreshes a second.
    startTimer (50);
}

void KorvaneNimbrelEditor::buildTopBar()
{
    // Preset box, the A/B pair, COPY, DETAIL and BYPASS.
    presetBox.addItemList (kvnb::presetChoices(), 1);
    presetBox.setTooltip ("Factory preset");
    // The attachment selects the parameter's current choice as soon as it is created, and works
    // out the item from the number of items in the box, so the list has to be filled first. Item
    // IDs start at 1 because a ComboBox keeps 0 for "nothing selected"; with five presets,
    // "Custom" is ID 6.
    presetAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (parameters, "preset", presetBox);
    topBar.setPresetBox (&presetBox);
    topBar.setBypassControl (&bypassToggle);

    topBar.aButton.setTooltip ("Recall the A setting");
    topBar.bButton.setTooltip ("Recall the B setting");
    topBar.copyButton.setTooltip ("Copy the selected setting to the other slot");
    topBar.detailButton.setTooltip ("Show or hide the detailed controls");

    // The slot lights up at once here; refreshMeters sets it again from the processor on each
    // tick, which also covers a slot changed by something other than these buttons.
    topBar.aButton.onClick = [this]
    {
        processor.selectABSlot (0);
        topBar.setLitSlot (0);
    };

    topBar.bButton.onClick = [this]
    {
        processor.selectABSlot (1);
        topBar.setLitSlot (1);
    };

    topBar.copyButton.onClick = [this] { processor.copyActiveABSlotToOther(); };
    topBar.detailButton.onClick = [this] { setExpanded (! expanded); };

    topBar.setLitSlot (processor.getActiveABSlot());
}

void KorvaneNimbrelEditor::buildSpaceBand()
{
    // The Space knobs, and beside them the zone wet meters, which show nothing (-1000) until the
    // first refresh.
    for (auto* knob : { &preDelayKnob, &decayKnob, &mixKnob })
        addAndMakeVisible (knob);

    // The meters are only configured here. buildZoneSelectBand adds them as children, each right
    // after its zone button.
    for (auto& meter : zoneMeters)
    {
        meter.setKind (kvui::BarMeter::level);
        meter.setRange (0.0f, 100.0f);
        meter.setBarColour (kvui::Colours::reverb);
        meter.setValue (-1000.0f);
    }
}

void KorvaneNimbrelEditor::buildZoneSelectBand()
{
    for (auto* c : std::initializer_list<juce::Component*> { &binauralToggle, &zoneLinkToggle, &resetButton })
        addAndMakeVisible (c);

    binauralToggle.setTooltip ("Binaural preview: the multichannel output is folded down to L/R only");
    resetButton.setTooltip ("Clear the peak holds and the C80 history. Processing is not affected.");
    resetButton.onClick = [this] { resetMeters(); };

    for (int i = 0; i < 4; ++i)
    {
        auto& button = zoneButtons[(size_t) i];
        // No meter values have been read yet, so the text is for the snapshot's default layout.
        // textsLayoutIndex starts from the same default, which lets the first refresh notice a
        // different layout and correct the text.
        button.setButtonText (kvedit::zoneButtonText (i, snapshot.layoutIndex));
        kvui::setRole (button, kvui::roles::accent);
        button.onClick = [this, i] { selectZone (i); };
        addAndMakeVisible (button);
        addAndMakeVisible (zoneMeters[(size_t) i]);
    }
}

void KorvaneNimbrelEditor::buildBinauralGuardBand()
{
    c80Readout.setCaption ("Clarity  C80");
    c80Readout.setValue ("-", {});
    c80Readout.setValueSize (34.0f);

    guardMeter.setKind (kvui::BarMeter::gainReduction);
    // The range runs downwards, from no reduction at 0 to full deflection at -12 dB; refreshMeters
    // clamps to the same limits, so the two must change together.
    guardMeter.setRange (0.0f, -12.0f);
    guardMeter.setValue (-1000.0f);

    guardToggle.setTooltip ("Ducks 200-800 Hz of the Surround and Height reverb while C80 is under the threshold");

    for (auto* c : std::initializer_list<juce::Component*> { &c80Readout, &guardToggle, &guardMeter })
        addAndMakeVisible (c);
}

void KorvaneNimbrelEditor::buildExpandedBands()
{
    // addChildComponent leaves these hidden, unlike addAndMakeVisible; setExpanded decides when
    // they show.
    for (auto* c : expandedOnlyControls())
        addChildComponent (c);

    buildZones();
}

void KorvaneNimbrelEditor::attachHints()
{
    attachHint (brandPanel, "act:scale");
    brandPanel.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    attachHint (presetBox, "act:preset");
    attachHint (bypassToggle, "act:bypass");
    attachHint (topBar.aButton, "act:a");
    attachHint (topBar.bButton, "act:b");
    attachHint (topBar.copyButton, "act:copy");
    attachHint (topBar.detailButton, "act:detail");
    attachHint (hintBar.languageButton, "act:lang");
    attachHint (hintBar.guideButton, "act:guide");
    attachHint (resetButton, "act:reset");
    attachHint (c80Readout, "clarityThreshold");
    attachHint (guardMeter, "clarityGuard");
    attachHint (preDelayKnob, "masterPreDelay");
    attachHint (decayKnob, "masterReverbTime");
    attachHint (mixKnob, "dryWet");
    attachHint (binauralToggle, "binauralPreview");
    attachHint (zoneLinkToggle, "zoneLink");
    attachHint (guardToggle, "clarityGuard");
    attachHint (guardThresholdKnob, "clarityThreshold");
    attachHint (maxDuckKnob, "clarityDuck");
    attachHint (roomSizeKnob, "roomSize");
    attachHint (erCrossfeedKnob, "erCrossfeed");
    attachHint (lateCrossfeedKnob, "lateCrossfeed");
    attachHint (outputKnob, "outputTrim");
    attachHint (duckerToggle, "duckerOn");
    attachHint (duckerThresholdKnob, "duckerThreshold");
    attachHint (duckerDepthKnob, "duckerDepth");
    attachHint (duckerReleaseKnob, "duckerRelease");
    attachHint (lfeSegment, "lfeMode");

    // Builds the identifiers "act:zone0" to "act:zone3", numbered like zoneButtons.
    for (int i = 0; i < 4; ++i)
        attachHint (zoneButtons[(size_t) i], "act:zone" + juce::String (i));
}

// Adding a component to a new parent takes it away from the old one, so the loop keeps taking
// child 0 until the editor has none left, which preserves their order. addChildComponent doesn't
// touch the visible flag, so controls that were added hidden stay hidden. scrollHost itself is
// added after the loop; otherwise it would be moved onto its own page.
void KorvaneNimbrelEditor::buildPage()
{
    // Everything built so far moves onto the scrolling page, in the order it was added.
    while (getNumChildComponents() > 0)
        scrollHost.page.addChildComponent (getChildComponent (0));

    scrollHost.page.painter = [this] (juce::Graphics& g) { paintPage (g); };
    // With false the editor hears the page's own background but not its children, which is what
    // lets mouseDown tell a click on the bare page from one on a control.
    scrollHost.page.addMouseListener (this, false);
    addAndMakeVisible (scrollHost);

    hintBar.idleEn = "Hover any control to read what it does.";
    hintBar.idleJa = juce::String::fromUTF8 ("各コントロールにマウスを重ねると説明が表示されます。");
    // A language switch changes three things: the tooltips, the hint on show, which is looked up
    // again from its remembered identifier, and the painted parts of the window.
    hintBar.onChange = [this]
    {
        refreshHintTooltips();
        showHint (currentHintId);
        repaint();
    };
}

void KorvaneNimbrelEditor::applyFocusOrder()
{
    // Tab reaches the page's own buttons, a click leaves the keyboard where it was (the kit's
    // buttons do the same); knobs take the keyboard on a click too, for their keys.
    for (auto& button : zoneButtons)
        kvui::focusFromKeyboardOnly (button);

    kvui::focusFromKeyboardOnly (resetButton);

    // Band by band as the page reads, the left block of a band before the right one; within the
    // top bar, the hint bar and the LFE segment their controls go left to right.
    std::vector<juce::Component*> order { &topBar, &preDelayKnob, &decayKnob, &mixKnob };

    for (auto& button : zoneButtons)
        order.push_back (&button);

    order.insert (order.end(), { &binauralToggle, &zoneLinkToggle, &resetButton, &guardToggle });

    // The zones' knobs go in the order buildZones made them, which is also their order on the row.
    // The link toggle exists only for a zone that has a link parameter, hence the null check.
    for (auto& zone : zones)
    {
        for (auto& knob : zone.knobs)
            order.push_back (knob.get());

        if (zone.link != nullptr)
            order.push_back (zone.link.get());
    }

    order.insert (order.end(), { &roomSizeKnob, &erCrossfeedKnob, &lateCrossfeedKnob, &outputKnob,
                                 &duckerToggle, &duckerThresholdKnob, &duckerDepthKnob, &duckerReleaseKnob,
                                 &guardThresholdKnob, &maxDuckKnob, &lfeSegment, &hintBar });
    kvui::setFocusOrder (order);
}

KorvaneNimbrelEditor::~KorvaneNimbrelEditor()
{
    // The setting is reached through a static accessor and shared between windows, so it can
    // outlive this one. A listener left behind would be called on a destroyed editor at the next
    // scale change.
    kvedit::UiScaleSetting::get().removeListener (this);

    // The scoped look and feel lets go of the editor after every child has gone.
    stopTimer();
}

// The controls, apart from the zones' own, that appear in the expanded form only.
// buildExpandedBands and setExpanded both go through this list. The array size must match the
// number of entries: a larger size would leave null pointers at the end, which setExpanded would
// dereference.
std::array<juce::Component*, 11> KorvaneNimbrelEditor::expandedOnlyControls() noexcept
{
    return { &guardThresholdKnob, &maxDuckKnob, &roomSizeKnob, &erCrossfeedKnob, &lateCrossfeedKnob, &outputKnob,
             &duckerToggle, &duckerThresholdKnob, &duckerDepthKnob, &duckerReleaseKnob, &lfeSegment };
}

void KorvaneNimbrelEditor::buildZones()
{
    for (int z = 0; z < 4; ++z)
    {
        const auto& ids = kvnb::kZoneParameterIds[z];
        auto& zone = zones[(size_t) z];

        // Creates a knob, hints it under its own parameter identifier and adds it hidden. Its
        // place in zone.knobs is its place on the row, because layoutZone passes that index to the
        // zone detail layout, so the order of the calls below is the order on screen.
        const auto addZoneKnob = [this, &zone] (const char* parameterId, const char* caption)
        {
            auto knob = std::make_unique<kvui::Knob> (parameters, parameterId, caption, juce::String());
            attachHint (*knob, parameterId);
            addChildComponent (*knob);
            zone.knobs.push_back (std::move (knob));
        };

        // A zone with separate sides gets two pre-delay knobs, which shifts the rest by one: ER
        // Level is knob 1 for Front but knob 2 for Surround.
        if (ids.preDelayRight != nullptr)
        {
            addZoneKnob (ids.preDelay, "Pre-Delay L");
            addZoneKnob (ids.preDelayRight, "Pre-Delay R");
        }
        else
        {
            addZoneKnob (ids.preDelay, "Pre-Delay");
        }

        addZoneKnob (ids.er, "ER Level");
        addZoneKnob (ids.late, "Late Level");
        addZoneKnob (ids.decay, "Reverb Time");
        addZoneKnob (ids.lowCut, "Low Cut");
        addZoneKnob (ids.highCut, "High Cut");

        if (ids.preDelayLink != nullptr)
        {
            zone.link = std::make_unique<kvui::Toggle> (parameters, ids.preDelayLink, "PRE-DELAY L/R LINK", "accent");
            attachHint (*zone.link, ids.preDelayLink);
            addChildComponent (*zone.link);
        }
    }
}

//==============================================================================
void KorvaneNimbrelEditor::paint (juce::Graphics& g)
{
    // setOpaque (true) promises that the editor covers its whole area, so the fill has to reach
    // every pixel, including those the page leaves free.
    g.fillAll (kvui::Colours::paper);
}

// Gathers what the painter and the live box comparison need. layout and meters are pointers to
// this editor's members, so a view is meant for immediate use: after the next refresh or resize it
// shows the new values.
kvedit::PageView KorvaneNimbrelEditor::pageView() const
{
    kvedit::PageView view;
    view.layout = &layout;
    view.expanded = expanded;
    view.selectedZone = selectedZone;
    view.meters = &snapshot;
    view.layoutName = layoutNameForStatus (snapshot.layoutIndex);
    return view;
}

void KorvaneNimbrelEditor::paintPage (juce::Graphics& g)
{
    kvedit::paintPage (g, pageView());
}

// The new form is stored in the processor, so an editor opened later starts in it. The method
// always resizes the window for the page, even when the form hasn't changed; the constructor
// relies on that for its first layout.
void KorvaneNimbrelEditor::setExpanded (bool shouldBeExpanded)
{
    expanded = shouldBeExpanded;
    processor.setUiExpanded (expanded);

    brandPanel.setCompact (! expanded);

    const juce::String detailText (expanded ? "COMPACT" : "DETAIL");

    if (topBar.detailButton.getButtonText() != detailText)
        topBar.detailButton.setButtonText (detailText);

    // This shows the knobs of all four zones for a moment. sizeWindowForPage below calls resized,
    // and layoutZone there hides those of the zones that aren't selected.
    for (auto& zone : zones)
    {
        for (auto& knob : zone.knobs)
            knob->setVisible (expanded);

        if (zone.link != nullptr)
            zone.link->setVisible (expanded);
    }

    for (auto* c : expandedOnlyControls())
        c->setVisible (expanded);

    // Content size and layout have to be replaced before sizeWindowForPage, which sizes the window
    // from the first and, through resized, places the controls from the second.
    contentWidth = expanded ? kvedit::expandedContentWidth : kvedit::compactContentWidth;
    contentHeight = expanded ? kvedit::expandedContentHeight : kvedit::compactContentHeight;
    layout = kvedit::PageLayout::forContent (contentWidth, contentHeight);

    sizeWindowForPage();
    keepStandaloneWindowOnScreen();
}

void KorvaneNimbrelEditor::sizeWindowForPage()
{
    // A host that scales the editor itself shows it that much larger on the screen.
    auto screen = kvedit::primaryDisplayUserArea();

    // With a host scale of 1.5, a 1920 x 1080 area leaves 1280 x 720 of the editor's own units. A
    // scale of zero or below is skipped to keep the division valid.
    if (screen.has_value() && hostScale > 0.0f)
        screen = (screen->toFloat() / hostScale).toNearestInt();

    // The limits are in the window's own units, so they grow with the page, as far as the
    // screen has room for its smallest window.
    const auto scale = pageScale();
    const auto smallest = kvedit::smallestWindowFor (screen, scale);
    setResizeLimits (smallest.getWidth(), smallest.getHeight(),
                     juce::roundToInt (kvedit::maximumWindowWidth * scale), juce::roundToInt (kvedit::maximumWindowHeight * scale));

    const auto window = kvedit::windowSizeFor (contentWidth, contentHeight, screen, scale);
    setSize (window.getWidth(), window.getHeight());

    // setSize calls resized only when the size really changes. The form or the scale can change
    // while the window keeps its size, for instance when the screen limits it, and the controls
    // still have to move, so it is called explicitly.
    resized();
    repaint();
}

void KorvaneNimbrelEditor::keepStandaloneWindowOnScreen()
{
    // In a host the window is the host's to place; alone, a window that grew past the screen's
    // edge moves back inside it.
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return;

    auto* window = getTopLevelComponent();

    // While the constructor runs, the editor has no parent and is its own top level component, so
    // there is no window to move yet.
    if (window == this || ! window->isOnDesktop())
        return;

    // The frame stays at zero when the platform doesn't report one. Where it is known, it is added
    // so that the title bar and borders count as part of the window and end up on the screen too.
    auto frame = juce::BorderSize<int>();

    if (auto* peer = window->getPeer())
        if (const auto known = peer->getFrameSizeIfPresent())
            frame = *known;

    const auto bounds = frame.addedTo (window->getScreenBounds());

    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds))
    {
        const auto inside = bounds.constrainedWithin (display->userArea);

        // Only the shift is applied, never a new size. On a user area from 0 to 1920, a framed
        // window at x 1200 and 1000 wide ends at 2200; inside starts at 920, so the window moves
        // 280 to the left. One wider than the area is aligned with its left edge.
        if (inside != bounds)
            window->setTopLeftPosition (window->getPosition() + (inside.getPosition() - bounds.getPosition()));
    }
}

void KorvaneNimbrelEditor::setUiScale (int percent)
{
    // Every open window of the plug-in, this one among them, hears the change.
    kvedit::UiScaleSetting::get().setPercent (percent);
}

void KorvaneNimbrelEditor::uiScaleChanged (int percent)
{
    applyUiScale (percent);
    keepStandaloneWindowOnScreen();
}

// 150 gives 1.5. resized divides by this, so uiScalePercent must never be zero; it starts at 100
// and afterwards comes from nearestUiScalePercent.
float KorvaneNimbrelEditor::pageScale() const noexcept
{
    return (float) uiScalePercent / 100.0f;
}

void KorvaneNimbrelEditor::setScaleFactor (float newScale)
{
    hostScale = newScale;
    juce::AudioProcessorEditor::setScaleFactor (newScale);
    followDesktopScale();
}

void KorvaneNimbrelEditor::followDesktopScale()
{
    // The framework scales a Standalone's windows by the desktop's factor, but inside a plug-in
    // it leaves that to a host's content scale. Where the host passes none, the plug-in's windows
    // take the desktop's factor as the framework's global scale, which also gives the host the
    // window's size in the desktop's own units; a host's scale takes its place.
    if (processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        return;

    // A host scale of 1 counts as none, as it is also the starting value. With 1.5 from the host
    // the global factor goes back to 1, so the desktop's factor isn't applied on top. The global
    // factor belongs to the framework's Desktop object and affects all of its windows, not just
    // this editor.
    const auto hostScales = ! juce::approximatelyEqual (hostScale, 1.0f);
    juce::Desktop::getInstance().setGlobalScaleFactor (hostScales ? 1.0f : kvedit::desktopWindowScale());
}

void KorvaneNimbrelEditor::applyUiScale (int percent)
{
    // The percentage is set before the next two lines because both the transform and the window
    // size come from pageScale.
    uiScalePercent = kvedit::nearestUiScalePercent (percent);
    scrollHost.setTransform (juce::AffineTransform::scale (pageScale()));
    sizeWindowForPage();
}

juce::PopupMenu KorvaneNimbrelEditor::createUiScaleMenu() const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addSectionHeader (hintBar.japanese ? juce::String::fromUTF8 ("ウィンドウの表示倍率") : juce::String ("Window scale"));

    // The percentage doubles as the item's ID, so the menu's result can be passed straight to
    // setUiScale. IDs must not be zero, which PopupMenu returns when it is dismissed.
    for (auto percent : kvedit::kUiScalePercents)
        menu.addItem (percent, juce::String (percent) + " %", true, percent == uiScalePercent);

    return menu;
}

void KorvaneNimbrelEditor::mouseDown (const juce::MouseEvent& e)
{
    // The knobs keep their own right-click; only the brand panel and the bare page open this.
    const auto onBrand = e.eventComponent == &brandPanel;
    // The brand panel opens the menu on any button, the page only on a popup-menu click, so that
    // an ordinary click on the background does nothing.
    const auto onPage = e.eventComponent == &scrollHost.page && e.mods.isPopupMenu();

    if (! onBrand && ! onPage)
        return;

    // The menu is asynchronous and the host may close the editor while it is open. The safe
    // pointer turns null in that case and the callback does nothing.
    juce::Component::SafePointer<KorvaneNimbrelEditor> safeThis (this);

    createUiScaleMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (e.eventComponent).withMousePosition(),
                                       [safeThis] (int result)
                                       {
                                           if (safeThis != nullptr && result > 0)
                                               safeThis->setUiScale (result);
                                       });
}

void KorvaneNimbrelEditor::resized()
{
    // The scroll host covers the window in the page's own units, scaled up by its transform.
    const auto scale = pageScale();
    // Rounded up so that the scaled host reaches the window's edge. A 1000 pixel window at 150 %
    // needs 666.67 units: 667 covers 1000.5 pixels, while 666 would cover 999 and leave a strip
    // bare.
    scrollHost.setBounds (0, 0, (int) std::ceil ((float) getWidth() / scale), (int) std::ceil ((float) getHeight() / scale));
    scrollHost.setContentSize (contentWidth, contentHeight);

    const auto& l = layout;
    brandPanel.setBounds (l.brandPanel);
    topBar.setBounds (l.frame.topBar);
    hintBar.setBounds (l.frame.hintBar);

    preDelayKnob.setBounds (l.space.knobs[0]);
    decayKnob.setBounds (l.space.knobs[1]);
    mixKnob.setBounds (l.space.knobs[2]);

    for (size_t i = 0; i < 4; ++i)
    {
        zoneMeters[i].setBounds (l.zoneWet.meters[i]);
        zoneButtons[i].setBounds (l.zoneSelect.buttons[i]);
    }

    c80Readout.setBounds (l.binauralGuard.c80Readout);
    guardToggle.setBounds (l.binauralGuard.guardToggle);
    guardMeter.setBounds (l.binauralGuard.guardMeter);

    binauralToggle.setBounds (l.zoneSelect.binauralToggle);
    zoneLinkToggle.setBounds (l.zoneSelect.zoneLinkToggle);
    resetButton.setBounds (l.zoneSelect.resetButton);

    // Called before the compact form returns early, because there too the zone knobs have to be
    // hidden.
    layoutZone();

    // Compact leaves the hidden controls where they were.
    if (! expanded)
        return;

    roomSizeKnob.setBounds (l.room.knobs[0]);
    erCrossfeedKnob.setBounds (l.room.knobs[1]);
    lateCrossfeedKnob.setBounds (l.room.knobs[2]);
    outputKnob.setBounds (l.room.knobs[3]);
    duckerThresholdKnob.setBounds (l.ducker.knobs[0]);
    duckerDepthKnob.setBounds (l.ducker.knobs[1]);
    duckerReleaseKnob.setBounds (l.ducker.knobs[2]);
    guardThresholdKnob.setBounds (l.clarityGuard.knobs[0]);
    maxDuckKnob.setBounds (l.clarityGuard.knobs[1]);
    duckerToggle.setBounds (l.ducker.toggle);
    lfeSegment.setBounds (l.lfe.segment);

    layoutZone();
}

// The zones share one row: knobs with the same index get the same bounds in every zone, so
// visibility alone keeps them from lying on top of each other. A knob is enabled only if its zone
// is selected and the current layout has that zone.
void KorvaneNimbrelEditor::layoutZone()
{
    for (int i = 0; i < 4; ++i)
    {
        auto& zone = zones[(size_t) i];
        const auto selected = i == selectedZone;
        const auto present = kvedit::hasZone (snapshot.layoutIndex, i);

        for (size_t a = 0; a < zone.knobs.size(); ++a)
        {
            auto& knob = *zone.knobs[a];
            knob.setBounds (layout.zoneDetail.knob ((int) a));
            knob.setVisible (selected && expanded);
            knob.setEnabled (selected && present);
        }

        if (zone.link != nullptr)
        {
            zone.link->setBounds (layout.zoneDetail.linkToggle);
            // Zone 1 is Surround, the zone with separate left and right pre-delays.
            zone.link->setVisible (selected && expanded && i == 1);
        }
    }
}

void KorvaneNimbrelEditor::selectZone (int zone)
{
    // Out of range numbers go to the nearest zone, so -1 selects Front and 7 selects Height, and
    // selectedZone stays a valid index.
    selectedZone = juce::jlimit (0, 3, zone);

    for (int k = 0; k < 4; ++k)
        zoneButtons[(size_t) k].setToggleState (k == selectedZone, juce::dontSendNotification);

    // selectedZone is already set, so the layout that setExpanded triggers shows the right zone at
    // once. If the page was expanded already, the layoutZone call below does that work.
    if (! expanded)
        setExpanded (true);

    layoutZone();
    repaint();
}

//==============================================================================
void KorvaneNimbrelEditor::resetMeters()
{
    processor.resetMeters();
}

void KorvaneNimbrelEditor::refreshMeters()
{
    // Each value is loaded on its own, so one snapshot can combine values published at slightly
    // different moments. That is enough for a display.
    const auto& published = processor.getMeterValues();

    for (size_t i = 0; i < 4; ++i)
    {
        snapshot.zoneWet[i] = published.zoneSharePercent[i].load();

        zoneMeters[i].setValue (snapshot.zoneWet[i], 0.01f);
    }

    snapshot.c80 = published.c80Db.load();
    snapshot.guardReduction = published.clarityReductionDb.load();
    snapshot.guardEngaged = published.clarityEngaged.load();
    snapshot.binauralActive = published.binauralActive.load();
    snapshot.channelCount = published.channelCount.load();
    snapshot.sampleRate = published.sampleRate.load();
    // Clamped here, once, because this index then selects button texts, hint speakers and zone
    // availability throughout the editor.
    snapshot.layoutIndex = kvedit::clampLayoutIndex (published.layoutIndex.load());

    const auto c80 = kvedit::c80ReadoutText (snapshot.c80);

    c80Readout.setValue (c80.value, c80.unit);
    // A reduction of -15 dB is shown as a full -12. The snapshot keeps the unclamped value.
    guardMeter.setValue (juce::jlimit (-12.0f, 0.0f, snapshot.guardReduction), 0.01f);

    // Parameter values arrive as floats even for switches, so 0.5 separates off from on.
    const auto status = kvedit::topBarStatus (bypassValue->load() > 0.5f, processor.isHostBypassed(),
                                              binauralPreviewValue->load() > 0.5f, snapshot.guardEngaged);
    topBar.setStatus (status.text, status.active);
    topBar.setLitSlot (processor.getActiveABSlot());

    for (int i = 0; i < 4; ++i)
        zoneButtons[(size_t) i].setEnabled (kvedit::hasZone (snapshot.layoutIndex, i));

    // Tooltips and hints are rewritten only when the layout changes, not on every tick.
    if (snapshot.layoutIndex != textsLayoutIndex)
        showLayoutTexts();
}

// Remembers the layout first, so the next tick doesn't repeat the work. Only the Front button's
// text is renewed; the other three keep the one from buildZoneSelectBand.
void KorvaneNimbrelEditor::showLayoutTexts()
{
    // The painted captions follow on the page's next repaint; these texts live in components.
    textsLayoutIndex = snapshot.layoutIndex;

    const auto frontText = kvedit::zoneButtonText (0, textsLayoutIndex);

    if (zoneButtons[0].getButtonText() != frontText)
        zoneButtons[0].setButtonText (frontText);

    refreshHintTooltips();
    showHint (currentHintId);
}

// refreshMeters runs first so that the boxes are worked out from the new snapshot. Old and new
// boxes are compared by index, so liveBoxes has to return the same text at the same position each
// time.
void KorvaneNimbrelEditor::timerCallback()
{
    refreshMeters();

    // Only the painted texts that follow the meters and have changed, where they were and where
    // they are; the meters, readout and buttons repaint themselves when their values move.
    const auto boxes = kvedit::liveBoxes (pageView());
    const auto page = scrollHost.page.getLocalBounds();

    for (size_t i = 0; i < boxes.size(); ++i)
    {
        if (boxes[i] == shownLiveBoxes[i])
            continue;

        // Repainting the old area as well clears a text that has moved or become shorter. Areas
        // are cut to the page, and those wholly outside it are skipped.
        for (const auto& area : { shownLiveBoxes[i].area, boxes[i].area })
            if (const auto visible = area.getIntersection (page); ! visible.isEmpty())
                scrollHost.page.repaint (visible);
    }

    shownLiveBoxes = boxes;
}

//==============================================================================
void KorvaneNimbrelEditor::attachHint (juce::Component& component, const juce::String& hintId)
{
    kvui::setHintId (component, hintId);
    // With true the editor also hears the mouse over the component's children, so entering an
    // inner part of a knob still reaches mouseEnter, which then searches for the identifier from
    // there.
    component.addMouseListener (this, true);
}

void KorvaneNimbrelEditor::mouseEnter (const juce::MouseEvent& e)
{
    // No hint above the component: the bar keeps what it shows.
    const auto id = kvui::findHintId (e.eventComponent);

    if (id.isNotEmpty())
        showHint (id);
}

void KorvaneNimbrelEditor::showHint (const juce::String& hintId)
{
    // Kept so that a change of language or speaker layout can show the same hint again with new
    // text, without the mouse moving.
    currentHintId = hintId;

    juce::String en, ja;

    if (kvui::hintFor (hintId, kvedit::zoneSpeakersForHints (snapshot.layoutIndex), en, ja))
    {
        hintBar.hintEn = en;
        hintBar.hintJa = ja;
    }
    else
    {
        hintBar.hintEn = {};
        hintBar.hintJa = {};
    }

    hintBar.repaint();
}

void KorvaneNimbrelEditor::refreshHintTooltips()
{
    // Starts from the scrolling page, so it reaches controls only once buildPage has moved them
    // there.
    kvedit::applyHintTooltips (scrollHost.page, kvedit::zoneSpeakersForHints (snapshot.layoutIndex), hintBar.japanese);
}
