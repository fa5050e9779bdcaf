// The display widgets repaint when what they show changes, and only then: the editor pushes
// values into them twenty times a second.

#include "KitTestSupport.h"
#include "ui/BarMeter.h"
#include "ui/BrandPanel.h"
#include "ui/Readout.h"
#include "ui/TopBar.h"

using kvtest::RepaintCounter;

TEST (DisplaySetters, ReadoutRepaintsOnlyForAChangedText)
{
    kvui::Readout readout;
    readout.setSize (140, 76);
    // Attached after the sizing, so that only the setters' repaints count. Each take() starts the
    // count afresh, which lets every expectation stand alone.
    RepaintCounter repaints (readout);

    readout.setValue ("12.5", "dB");
    EXPECT_EQ (1, repaints.take());
    readout.setValue ("12.5", "dB");
    EXPECT_EQ (0, repaints.take());

    // The unit alone changing is a change.
    readout.setValue ("12.5", {});
    EXPECT_EQ (1, repaints.take());
    EXPECT_EQ (juce::String ("12.5"), readout.getValueText());
    EXPECT_TRUE (readout.getUnit().isEmpty());

    readout.setCaption ("Clarity  C80");
    readout.setCaption ("Clarity  C80");
    readout.setDetail ("500 Hz - 2 kHz");
    readout.setDetail ("500 Hz - 2 kHz");
    readout.setUnderline (true);
    readout.setUnderline (true);
    readout.setValueSize (28.0f);
    readout.setValueSize (28.0f);
    // Four setters were each called twice with the same value: one repaint for each first call,
    // none for the repeats.
    EXPECT_EQ (4, repaints.take());
}

TEST (DisplaySetters, BarMeterIgnoresMovesWithinTheTolerance)
{
    kvui::BarMeter meter;
    meter.setSize (202, 12);
    // Gives the meter a known value far from the first step, before the counter is attached.
    meter.setValue (-1000.0f);
    RepaintCounter repaints (meter);

    // The flag taken stands for both the return value and a single repaint; shown is what the
    // meter holds afterwards. The steps share one meter, so each starts from the value the one
    // before it left, and their order matters.
    struct Step { float value, tolerance; bool taken; float shown; };
    const Step steps[] = {
        { 50.0f,        0.01f, true,  50.0f },
        { 50.009f,      0.01f, false, 50.0f },     // too small a move to be worth a repaint
        { 50.02f,       0.01f, true,  50.02f },
        { 50.02f,       0.0f,  false, 50.02f },
        { 50.021f,      0.0f,  true,  50.021f },
        { std::nanf (""), 0.0f, false, 50.021f },  // a value that is not a number keeps the last one
        { -1000.0f,     0.01f, true,  -1000.0f },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.value);
        EXPECT_EQ (step.taken, meter.setValue (step.value, step.tolerance));
        EXPECT_EQ (step.taken ? 1 : 0, repaints.take());
        EXPECT_EQ (step.shown, meter.getValue());
    }

    meter.setRange (0.0f, -12.0f);
    meter.setRange (0.0f, -12.0f);
    meter.setKind (kvui::BarMeter::gainReduction);
    meter.setKind (kvui::BarMeter::gainReduction);
    meter.setBarColour (kvui::Colours::reverb);
    meter.setBarColour (kvui::Colours::reverb);
    // Each of the three setters repaints for its first call only.
    EXPECT_EQ (3, repaints.take());

    // A hidden marker can move without a repaint; showing it repaints.
    meter.setMarker (-3.0f);
    EXPECT_EQ (0, repaints.take());
    meter.setMarkerShown (true);
    meter.setMarker (-6.0f);
    meter.setMarker (-6.0f);
    // One repaint for showing the marker and one for the move to -6; the repeated move adds none.
    EXPECT_EQ (2, repaints.take());
}

TEST (DisplaySetters, TopBarStatusRepaintsWhenTheTextOrTheStateChanges)
{
    kvui::TopBar bar;
    bar.setSize (1008, 32);
    RepaintCounter repaints (bar);
    const auto guard = juce::String::fromUTF8 ("CLARITY GUARD \xc2\xb7 ACTIVE");

    bar.setStatus (guard, true);
    bar.setStatus (guard, true);
    EXPECT_EQ (1, repaints.take());

    // The text is the same, so this repaint comes from the state alone.
    bar.setStatus (guard, false);
    EXPECT_EQ (1, repaints.take());
    EXPECT_FALSE (bar.isStatusActive());

    bar.setStatus ({}, false);
    bar.setStatus ({}, false);
    EXPECT_EQ (1, repaints.take());
    EXPECT_TRUE (bar.getStatusText().isEmpty());
}

TEST (DisplaySetters, TopBarLightsTheActiveSlotOnly)
{
    kvui::TopBar bar;

    // Returning to slot 1 shows that each call also puts out the other button; 7 names neither
    // slot, so both go dark.
    for (const auto slot : { 1, 0, 1, 7 })
    {
        SCOPED_TRACE (slot);
        bar.setLitSlot (slot);
        EXPECT_EQ (slot == 0, bar.aButton.getToggleState());
        EXPECT_EQ (slot == 1, bar.bButton.getToggleState());
    }
}

TEST (DisplaySetters, TopBarHandOverReplacesTheOwnersControls)
{
    kvui::TopBar bar;
    bar.setSize (1008, 32);
    // The controls belong to the test and the bar gets plain pointers to them, so it may detach
    // them but must not delete them.
    juce::ComboBox first, second;
    juce::ToggleButton bypass;

    bar.setPresetBox (&first);
    bar.setBypassControl (&bypass);
    bar.setPresetBox (&second);

    EXPECT_EQ (nullptr, first.getParentComponent());
    EXPECT_EQ (&bar, second.getParentComponent());
    // The preset box fills the full height at the left edge, 230 of the bar's 1008 pixels.
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 230, 32), second.getBounds());
    EXPECT_EQ (&second, bar.getPresetBox());

    // Taking the controls away gives their space back to the status.
    bar.setPresetBox (nullptr);
    bar.setBypassControl (nullptr);
    EXPECT_EQ (nullptr, bypass.getParentComponent());
    EXPECT_EQ (10, bar.aButton.getX());
    // The status ends at 154 + 742 = 896, which leaves 112 pixels to its right.
    EXPECT_EQ (juce::Rectangle<int> (154, 0, 742, 32), bar.getStatusArea());
}

TEST (DisplaySetters, BrandPanelRepaintsWhenTheFormChanges)
{
    kvui::BrandPanel panel (kvui::reverbProduct());
    panel.setSize (236, 462);
    RepaintCounter repaints (panel);

    // Setting the form it already has must not repaint, so two calls give one repaint.
    panel.setCompact (true);
    panel.setCompact (true);
    EXPECT_EQ (1, repaints.take());
    EXPECT_TRUE (panel.isCompact());

    panel.setCompact (false);
    EXPECT_EQ (1, repaints.take());
    EXPECT_EQ (juce::String ("Nimbrel"), panel.getProduct().nameLine1);
}
