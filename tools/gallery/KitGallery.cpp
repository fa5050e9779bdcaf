// The look and feel and the display widgets, in their states.

#include "Gallery.h"

#include "Parameters.h"
#include "ui/BarMeter.h"
#include "ui/BrandPanel.h"
#include "ui/Colours.h"
#include "ui/ComponentProperties.h"
#include "ui/Fonts.h"
#include "ui/Hints.h"
#include "ui/Readout.h"
#include "ui/TopBar.h"
#include "ui/Typography.h"

namespace
{
    using gallery::Gallery;
    namespace Colours = kvui::Colours;

    //==============================================================================
    struct FaceSlider : juce::Slider
    {
        // A bare rotary slider without text box, parameter or knob around it, so the shot shows
        // only what the look and feel draws for the face.
        explicit FaceSlider (double value, bool enabled = true)
            : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
        {
            // The angles run clockwise from twelve o'clock, from 225 to 495 degrees: a sweep of
            // 270 degrees with its gap at the bottom. A value of 0.5 lands on 360 degrees,
            // straight up. The final true stops a drag at either end instead of letting it wrap
            // round.
            setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
            setRange (0.0, 1.0);
            setValue (value, juce::dontSendNotification);
            setEnabled (enabled);
            // The knob's face area in the editor: 104 wide, 116 high less the value box.
            setSize (104, 97);
        }
    };

    void knobFaces (Gallery& g)
    {
        FaceSlider zero (0.0), half (0.5), full (1.0);
        g.shoot ("positions", { &zero, &half, &full });

        // Disabled through the constructor at the same three values, so this picture can be held
        // against the one before it.
        FaceSlider disabledZero (0.0, false), disabledHalf (0.5, false), disabledFull (1.0, false);
        g.shoot ("disabled", { &disabledZero, &disabledHalf, &disabledFull });

        // Only the first slider is the hover target. The second has the same value and stays at
        // rest beside it, so the halo is the only difference between them.
        FaceSlider hovered (0.5), beside (0.5);
        g.shoot ("hovered", { &hovered, &beside }, &hovered);

        // Small areas keep the minimum scale and overflow, larger ones stop growing at scale 1.
        FaceSlider tiny (0.7), large (0.7);
        // Replaces the size the constructor set. The page takes its height from the larger slider:
        // 160 plus two margins of 16 makes 192.
        tiny.setSize (20, 20);
        large.setSize (160, 160);
        g.shoot ("sizes", { &tiny, &large });
    }

    const gallery::Section knobFaceSection ("knob-face", knobFaces);

    //==============================================================================
    template <typename ButtonType>
    void buttonRow (Gallery& g, const juce::String& name, const char* role, const juce::String& text)
    {
        // One button for each state, all with the same text, because a single shot has to show the
        // states side by side.
        ButtonType off (text), on (text), hovered (text), pressed (text), disabledOff (text), disabledOn (text);

        for (auto* b : { &off, &on, &hovered, &pressed, &disabledOff, &disabledOn })
        {
            // A null role leaves the button without one, which is how the default look gets its
            // own row.
            if (role != nullptr)
                kvui::setRole (*b, role);

            b->setSize (120, 30);
        }

        // Set without notification, as only the drawn state matters here. TextButton takes a
        // toggle state as well, so the same code serves both button types.
        on.setToggleState (true, juce::dontSendNotification);
        disabledOn.setToggleState (true, juce::dontSendNotification);
        // Forces the over and down states directly on the button. Unlike the hovered knob face,
        // this row needs no window and no mouse, so it is also drawn where there is no display.
        hovered.setState (juce::Button::buttonOver);
        pressed.setState (juce::Button::buttonDown);
        disabledOff.setEnabled (false);
        disabledOn.setEnabled (false);

        // Left to right: off, on, off hovered, off pressed, disabled off, disabled on.
        g.shoot (name, { &off, &on, &hovered, &pressed, &disabledOff, &disabledOn });
    }

    void buttons (Gallery& g)
    {
        buttonRow<juce::TextButton> (g, "text-default", nullptr, "COPY");
        buttonRow<juce::TextButton> (g, "text-ink", "ink", "A");
        buttonRow<juce::TextButton> (g, "text-accent", "accent", "MUTE");
        buttonRow<juce::TextButton> (g, "text-danger", "danger", "RESET");

        buttonRow<juce::ToggleButton> (g, "toggle-ink", "ink", "GUIDE ON");
        buttonRow<juce::ToggleButton> (g, "toggle-accent", "accent", "ZONE LINK");
        buttonRow<juce::ToggleButton> (g, "toggle-danger", "danger", "BYPASS");

        // A button inside a disabled parent draws disabled too.
        juce::Component parent;
        // This button is never disabled itself: a JUCE component reports itself as disabled as
        // soon as its parent is. The parent is what gets shot, since shoot() expects components
        // without a parent and this one has one.
        juce::ToggleButton inside ("DUCKER");
        kvui::setRole (inside, kvui::roles::accent);
        inside.setToggleState (true, juce::dontSendNotification);
        parent.setSize (120, 30);
        inside.setSize (120, 30);
        parent.addAndMakeVisible (inside);
        parent.setEnabled (false);
        g.shoot ("toggle-in-disabled-parent", { &parent });
    }

    const gallery::Section buttonSection ("buttons", buttons);

    //==============================================================================
    struct Meter : kvui::BarMeter
    {
        // Gathers the setter calls so that a row of meters reads as a table: kind, start and end
        // of the range, value, colour and size. The default size suits the horizontal kinds; the
        // vertical ones pass their own.
        Meter (int meterKind, float start, float end, float v, juce::Colour c, int w = 240, int h = 12)
        {
            setKind (meterKind);
            setRange (start, end);
            setValue (v);
            setBarColour (c);
            setSize (w, h);
        }
    };

    void meters (Gallery& g)
    {
        // Passed as the bar colour wherever a meter is not given one of the kit's colours.
        const auto transparent = juce::Colours::transparentBlack;

        // The first value, -1000, lies far below the start of the range, so the row also covers a
        // reading outside it, next to the middle and the full end.
        Meter l0 (kvui::BarMeter::level, 0, 100, -1000, Colours::reverb),
              l50 (kvui::BarMeter::level, 0, 100, 50, Colours::reverb),
              l100 (kvui::BarMeter::level, 0, 100, 100, Colours::reverb);
        g.shoot ("level", { &l0, &l50, &l100 });

        // The marker is set apart from the value, at 80 against 62, so the two can be told from
        // each other.
        Meter marked (kvui::BarMeter::level, 0, 100, 62, transparent);
        marked.setMarkerShown (true);
        marked.setMarker (80);
        g.shoot ("level-marker-accent", { &marked });

        // The range runs downwards from 0 to -12, so its start is the larger number and -6 is the
        // halfway point. Here -1000 lies beyond the end of the range, whereas in the level row it
        // lies before the start.
        Meter gr0 (kvui::BarMeter::gainReduction, 0, -12, 0, transparent, 150),
              gr6 (kvui::BarMeter::gainReduction, 0, -12, -6, transparent, 150),
              gr12 (kvui::BarMeter::gainReduction, 0, -12, -12, transparent, 150),
              grStart (kvui::BarMeter::gainReduction, 0, -12, -1000, transparent, 150);
        g.shoot ("gain-reduction", { &gr0, &gr6, &gr12, &grStart });

        // This range has zero in its middle, not at one end. The value 5 is 17 of 24 units from
        // the start, about 71 % of the way along and to the positive side of zero.
        Meter centred (kvui::BarMeter::gainReduction, -12, 12, 5, Colours::ink, 150);
        g.shoot ("gain-reduction-centred-zero", { &centred });

        // Width and height swap roles here: 14 across and 120 tall. The last meter repeats the
        // value 40 with a marker at 75, so the marker's effect shows against the second one.
        Meter v0 (kvui::BarMeter::vertical, 0, 100, 0, Colours::reverb, 14, 120),
              v40 (kvui::BarMeter::vertical, 0, 100, 40, Colours::reverb, 14, 120),
              v100 (kvui::BarMeter::vertical, 0, 100, 100, Colours::reverb, 14, 120),
              vMarked (kvui::BarMeter::vertical, 0, 100, 40, transparent, 14, 120);
        vMarked.setMarkerShown (true);
        vMarked.setMarker (75);
        g.shoot ("vertical", { &v0, &v40, &v100, &vMarked });
    }

    const gallery::Section meterSection ("meters", meters);

    //==============================================================================
    struct Reading : kvui::Readout
    {
        // Fixes the caption, the value size and the component size, so the readings in a shot
        // differ only in value, unit, underline and detail.
        Reading (const juce::String& value, const juce::String& unitText, bool underlined,
                 const juce::String& detailText = {})
        {
            setCaption ("Clarity  C80");
            setValue (value, unitText);
            setUnderline (underlined);
            setDetail (detailText);
            setValueSize (34.0f);
            setSize (140, 76);
        }
    };

    void readouts (Gallery& g)
    {
        // The third reading is an em dash written as UTF-8 bytes, the text for a value that is not
        // there. It goes through fromUTF8 because a juce::String built from a plain literal
        // expects ASCII. An empty unit covers the layout without one.
        Reading withUnit ("12.5", "dB", false), underlined ("12.5", "dB", true),
                noReading (juce::String::fromUTF8 ("\xe2\x80\x94"), {}, false),
                plainUnderlined ("-3.0", {}, true),
                withDetail ("4.2", "dB", false, "500 Hz - 2 kHz");
        g.shoot ("states", { &withUnit, &underlined, &noReading, &plainUnderlined, &withDetail });
    }

    const gallery::Section readoutSection ("readout", readouts);

    //==============================================================================
    struct Bar : kvui::TopBar
    {
        // The preset box and the bypass button are members of this struct, so they exist by the
        // time the constructor body runs and their addresses can be handed to the base class. The
        // bar gets pointers only; the controls stay owned here.
        Bar()
        {
            setPresetBox (&presets);
            setBypassControl (&bypass);
            // Item ids start at 1 because a ComboBox keeps 0 for "nothing selected". The selection
            // below goes by index, so index 0 is the item with id 1.
            presets.addItemList (kvnb::presetChoices(), 1);
            presets.setSelectedItemIndex (0, juce::dontSendNotification);
            kvui::setRole (bypass, kvui::roles::danger);
            setLitSlot (0);
            // The editor's top bar: (262, 18, R - 52, 32) with R = 1060 - 236 on the compact page.
            setSize (772, 32);
        }

        juce::ComboBox presets;
        juce::ToggleButton bypass { "BYPASS" };
    };

    void topBars (Gallery& g)
    {
        Bar active;
        active.setStatus (juce::String::fromUTF8 ("CLARITY GUARD \xc2\xb7 ACTIVE"), true);
        g.shoot ("status-active", { &active });

        // Same text as the active bar and only the flag differs, so the pair shows what the flag
        // alone does.
        Bar inactive;
        inactive.setStatus (juce::String::fromUTF8 ("CLARITY GUARD \xc2\xb7 ACTIVE"), false);
        g.shoot ("status-inactive", { &inactive });

        // No status is ever set on this bar. The bypass state is put straight on the button, as no
        // parameter is attached to it here.
        Bar bypassed;
        bypassed.bypass.setToggleState (true, juce::dontSendNotification);
        bypassed.setLitSlot (1);
        bypassed.detailButton.setButtonText ("COMPACT");
        g.shoot ("bypassed-no-status", { &bypassed });

        // The plain base class, without Bar's constructor: neither a preset box nor a bypass
        // control has been handed over, and the bar has to lay itself out without them.
        kvui::TopBar bare;
        bare.setSize (600, 32);
        bare.setStatus ("BINAURAL PREVIEW", true);
        g.shoot ("without-preset-and-bypass", { &bare });
    }

    const gallery::Section topBarSection ("top-bar", topBars);

    //==============================================================================
    void brandPanels (Gallery& g)
    {
        // The panels share the width of 236 and differ in height. The page is as tall as the
        // largest, 852 plus two margins of 16, and the shorter ones are aligned to its top edge.
        kvui::BrandPanel compact (kvui::reverbProduct()), expanded (kvui::reverbProduct()),
                         shortPanel (kvui::reverbProduct());
        compact.setCompact (true);
        compact.setSize (236, 462);
        expanded.setSize (236, 852);
        shortPanel.setCompact (true);
        shortPanel.setSize (236, 360);
        g.shoot ("compact-expanded-short", { &compact, &expanded, &shortPanel });
    }

    const gallery::Section brandSection ("brand-panel", brandPanels);

    //==============================================================================
    struct Painted : juce::Component
    {
        // Wraps a drawing function in a component, so that pieces which are only paint calls can
        // go through shoot() like any widget. Nothing fills the background, so the page shows
        // through.
        Painted (int w, int h, std::function<void (juce::Graphics&, juce::Component&)> fn)
            : draw (std::move (fn))
        {
            setSize (w, h);
        }

        // Hands over the component as well, so the function can ask it for its size and its look
        // and feel. The latter comes from the page, and so is the gallery's own only while the
        // shot is being taken.
        void paint (juce::Graphics& g) override   { draw (g, *this); }

        std::function<void (juce::Graphics&, juce::Component&)> draw;
    };

    void typography (Gallery& g)
    {
        // The second header gets 180 of the 460 pixels on purpose, to show how a text too long for
        // its area is drawn.
        Painted headers (460, 60, [] (juce::Graphics& gr, juce::Component&)
        {
            kvui::drawSectionHeader (gr, "Zone wet contribution", { 0.0f, 0.0f, 460.0f, 16.0f });
            kvui::drawSectionHeader (gr, "A header longer than its area", { 0.0f, 22.0f, 180.0f, 16.0f });
            kvui::drawCaption (gr, juce::String::fromUTF8 ("direct / reverberant  \xc2\xb7  500 Hz - 2 kHz"),
                               { 0.0f, 44.0f, 340.0f, 15.0f }, juce::Justification::centredLeft, Colours::mute, 11.0f);
        });
        g.shoot ("header-caption", { &headers });

        // A guide text in both languages as the hint bar draws it: the embedded sans covers Japanese.
        juce::String en, ja;
        kvui::hintFor ("dryWet", en, ja);
        // Both texts are captured by value, so the function holds its own copies. The two rows of
        // 20 fill the height of 40 exactly.
        Painted japanese (520, 40, [en, ja] (juce::Graphics& gr, juce::Component&)
        {
            gr.setColour (Colours::ink);
            gr.setFont (kvui::Fonts::get().sans (11.5f, false, 0.0f));
            // The final true asks for an ellipsis where a text is wider than the 520 pixels.
            gr.drawText (en, juce::Rectangle<int> (0, 0, 520, 20), juce::Justification::centredLeft, true);
            gr.drawText (ja, juce::Rectangle<int> (0, 20, 520, 20), juce::Justification::centredLeft, true);
        });
        g.shoot ("japanese", { &japanese });
    }

    const gallery::Section typographySection ("typography", typography);

    //==============================================================================
    void lookAndFeelPieces (Gallery& g)
    {
        juce::ComboBox box;
        box.addItemList (kvnb::presetChoices(), 1);
        // Selects the second item, by index and not by id.
        box.setSelectedItemIndex (1, juce::dontSendNotification);
        box.setSize (230, 32);
        g.shoot ("combo-box", { &box });

        // The tooltip window's own painting call, at the size the look and feel gives the text.
        const auto tip = juce::String::fromUTF8 ("Balance between the dry input and the nimbrel, 0-100 %.  |  "
                                                 "Shift+drag: fine   Click value: type   Double-click: default");
        auto& laf = g.lookAndFeel;
        // The position and the 1400 by 900 area only satisfy the call; of the result just the
        // width and height are used, so the component fits the text as the look and feel wraps it.
        const auto tipBounds = laf.getTooltipBounds (tip, {}, { 0, 0, 1400, 900 });
        Painted tooltip (tipBounds.getWidth(), tipBounds.getHeight(), [tip] (juce::Graphics& gr, juce::Component& c)
        {
            c.getLookAndFeel().drawTooltip (gr, tip, c.getWidth(), c.getHeight());
        });
        g.shoot ("tooltip", { &tooltip });

        // Paints the menu's background and rows directly, because a real popup would open a window
        // of its own that the page snapshot can't contain.
        Painted menu (220, 90, [] (juce::Graphics& gr, juce::Component& c)
        {
            auto& lf = c.getLookAndFeel();
            lf.drawPopupMenuBackground (gr, c.getWidth(), c.getHeight());
            // Rows are 28 high and start one pixel in, at 1, 29 and 57, so the third ends at 85
            // inside the height of 90. The first row is ticked and the second highlighted, which
            // puts three different states in one picture. With fewer than three presets the loop
            // stops early.
            const auto names = kvnb::presetChoices();

            for (int i = 0; i < juce::jmin (3, names.size()); ++i)
                lf.drawPopupMenuItem (gr, { 1, 1 + 28 * i, c.getWidth() - 2, 28 }, false, true, i == 1, i == 0,
                                      false, names[i], {}, nullptr, nullptr);
        });
        g.shoot ("popup-menu", { &menu });
    }

    const gallery::Section lookAndFeelSection ("look-and-feel", lookAndFeelPieces);
}
