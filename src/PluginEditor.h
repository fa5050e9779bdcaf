#pragma once

#include "PluginProcessor.h"
#include "editor/MeterSnapshot.h"
#include "editor/PageLayout.h"
#include "editor/PagePainter.h"
#include "editor/UiScale.h"
#include "ui/BarMeter.h"
#include "ui/BrandPanel.h"
#include "ui/ChoiceSegment.h"
#include "ui/HintBar.h"
#include "ui/Knob.h"
#include "ui/LookAndFeel.h"
#include "ui/Readout.h"
#include "ui/ScopedLookAndFeel.h"
#include "ui/ScrollHost.h"
#include "ui/Toggle.h"
#include "ui/TopBar.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

/** The plug-in window: a scrolling cream page with the global controls, the zone wet meters and
    the clarity guard in its compact form, plus the zone detail, room, ducker and LFE sections
    in its expanded form.
*/
class KorvaneNimbrelEditor : public juce::AudioProcessorEditor,
                             private juce::Timer,
                             private kvedit::UiScaleSetting::Listener
{
public:
    explicit KorvaneNimbrelEditor (KorvaneNimbrelProcessor&);
    ~KorvaneNimbrelEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Switches between the compact and the expanded page and sizes the window for it. */
    void setExpanded (bool shouldBeExpanded);
    bool isExpanded() const noexcept                   { return expanded; }

    /** Shows a zone's detail, expanding the window when it is compact. */
    void selectZone (int zone);
    int getSelectedZone() const noexcept               { return selectedZone; }

    /** Places the zone knobs and shows and enables those of the selected zone. */
    void layoutZone();

    /** Puts the hint for an identifier into the hint bar; unknown identifiers show the idle text. */
    void showHint (const juce::String& hintId);

    /** Gives a control its hint identifier and lets the editor hear the mouse over it. */
    void attachHint (juce::Component&, const juce::String& hintId);

    /** Rewrites every hinted control's tooltip in the guide's current language. */
    void refreshHintTooltips();

    void mouseEnter (const juce::MouseEvent&) override;

    /** A click on the brand panel or a right-click on the page's background opens the scale menu. */
    void mouseDown (const juce::MouseEvent&) override;

    /** Sets the user's window scale (75 to 200 %) for every window of the plug-in and stores it. */
    void setUiScale (int percent);
    int getUiScale() const noexcept                    { return uiScalePercent; }

    /** The window scale menu, the current scale ticked; an item's result is its percentage. */
    juce::PopupMenu createUiScaleMenu() const;

    /** A host's content scale. In a plug-in it takes the place of the desktop's scale, which the
        editor otherwise applies itself; the user's scale multiplies it.
    */
    void setScaleFactor (float newScale) override;

    /** Copies the published meter values and brings readouts, meters, status and buttons up to date. */
    void refreshMeters();

    /** One zone's knobs in row order, and the left/right pre-delay link (Surround only). */
    struct ZoneControls
    {
        std::vector<std::unique_ptr<kvui::Knob>> knobs;
        std::unique_ptr<kvui::Toggle> link;
    };

private:
    void timerCallback() override;

    // The constructor's steps, band by band.
    void buildTopBar();
    void buildSpaceBand();
    void buildZoneSelectBand();
    void buildBinauralGuardBand();
    void buildExpandedBands();
    void buildZones();
    void attachHints();
    void buildPage();
    void applyFocusOrder();

    std::array<juce::Component*, 11> expandedOnlyControls() noexcept;
    kvedit::PageView pageView() const;
    void paintPage (juce::Graphics&);
    void showLayoutTexts();

    void uiScaleChanged (int percent) override;
    void applyUiScale (int percent);
    float pageScale() const noexcept;
    void followDesktopScale();
    void sizeWindowForPage();
    void keepStandaloneWindowOnScreen();
    void resetMeters();

    KorvaneNimbrelProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;

    kvui::LookAndFeel lookAndFeel;
    kvui::ScopedLookAndFeel editorLookAndFeel;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    kvui::BrandPanel brandPanel;
    kvui::TopBar topBar;
    kvui::ScrollHost scrollHost;
    kvui::HintBar hintBar;

    int contentWidth = 0, contentHeight = 0;
    kvedit::PageLayout layout;
    juce::String currentHintId;

    juce::ComboBox presetBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> presetAttachment;
    kvui::Toggle bypassToggle;

    kvui::Knob preDelayKnob, decayKnob, mixKnob;
    std::array<kvui::BarMeter, 4> zoneMeters;
    std::array<juce::TextButton, 4> zoneButtons;
    kvui::Toggle binauralToggle, zoneLinkToggle;
    juce::TextButton resetButton { "RESET METERS" };
    kvui::Readout c80Readout;
    kvui::BarMeter guardMeter;
    kvui::Toggle guardToggle;
    kvui::Knob guardThresholdKnob, maxDuckKnob;
    std::array<ZoneControls, 4> zones;
    kvui::Knob roomSizeKnob, erCrossfeedKnob, lateCrossfeedKnob, outputKnob;
    kvui::Toggle duckerToggle;
    kvui::Knob duckerThresholdKnob, duckerDepthKnob, duckerReleaseKnob;
    kvui::ChoiceSegment lfeSegment;

    bool expanded = false;
    int selectedZone = 0;
    int uiScalePercent = 100;
    float hostScale = 1.0f;         // a host's content scale, 1 when it passes none
    kvedit::MeterSnapshot snapshot;
    std::array<kvedit::LiveBox, 13> shownLiveBoxes;     // what the page's live texts showed at the last tick
    int textsLayoutIndex = kvedit::MeterSnapshot().layoutIndex;    // the layout the zone texts name

    // Read on every refresh for the top bar status.
    std::atomic<float>* bypassValue;
    std::atomic<float>* binauralPreviewValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneNimbrelEditor)
};
