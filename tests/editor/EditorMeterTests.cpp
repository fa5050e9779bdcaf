/*
 * Checks what the editor shows for given meter values, parameters and host bypass states. A
 * typical test writes values through published() or setParameter(), calls refreshMeters(), then
 * reads the components' text and values or samples pixels from a snapshot of the page. Text
 * painted straight onto the page can't be read back from pixels, so its wording is checked by
 * calling the kvedit text functions directly. The rectangles used for sampling and for finding
 * meters are fixed page coordinates, so moving something in the page layout means updating them
 * here.
 */
#include "EditorTestSupport.h"
#include "../ui/KitTestSupport.h"
#include "editor/MeterTexts.h"
#include "editor/PagePainter.h"
#include "editor/ZoneTexts.h"
#include "ui/BarMeter.h"
#include "ui/Colours.h"
#include "ui/Fonts.h"
#include "ui/Typography.h"
#include "ui/Readout.h"
#include "ui/Toggle.h"
#include "ui/TopBar.h"

#include <thread>

// The tests refresh the editor themselves, as its timer does on every tick, so what they publish
// shows at once on a loaded machine too.
namespace
{
    class EditorMeters : public kvtest::EditorTest
    {
    protected:
        // Taken at scale 1, so an image pixel has the same coordinates as the page and the
        // rectangles in the tests can be used unchanged.
        juce::Image page()
        {
            auto* p = all<kvui::ScrollPage> (*editor).getFirst();
            return p->createComponentSnapshot (p->getLocalBounds(), true, 1.0f).convertedToFormat (juce::Image::ARGB);
        }

        /** Pixels of the area tinted towards the reverb accent; ink, mute and cream are neutral greys. */
        static int accentPixels (const juce::Image& image, juce::Rectangle<int> area)
        {
            // A grey has equal red and blue and so a difference of 0, whatever its brightness. The
            // threshold of 20 also leaves out pixels with just a faint tint, such as the lightest
            // edges of antialiased text.
            int count = 0;

            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    if (const auto p = image.getPixelAt (x, y); (int) p.getBlue() - (int) p.getRed() > 20)
                        ++count;

            return count;
        }
    };
}

TEST_F (EditorMeters, C80ReadsWithOneDecimalBelow35AndAsNoReadingFrom35)
{
    auto& e = openEditor();
    auto* readout = all<kvui::Readout> (e).getFirst();
    ASSERT_NE (nullptr, readout);
    EXPECT_EQ (juce::String ("Clarity  C80"), readout->getCaption());

    struct Case { float c80; const char* value; const char* unit; };
    // The limit applies to the value itself and not to its rounded text: 34.95 still reads "35.0"
    // with its unit, while exactly 35 gives the dash and an empty unit. NaN has to end in the same
    // dash.
    const Case cases[] = {
        { 34.95f, "35.0", "dB" },
        { 35.0f, "\xe2\x80\x94", "" },
        { -2.04f, "-2.0", "dB" },
        { 36.0f, "\xe2\x80\x94", "" },
        { std::numeric_limits<float>::quiet_NaN(), "\xe2\x80\x94", "" },
    };

    // One editor serves all the rows, so -2.04 after 35 also proves that the unit comes back once
    // there is a reading again.
    for (const auto& c : cases)
    {
        published().c80Db = c.c80;
        e.refreshMeters();
        EXPECT_EQ (juce::String::fromUTF8 (c.value), readout->getValueText()) << c.c80;
        EXPECT_EQ (juce::String (c.unit), readout->getUnit()) << c.c80;
    }
}

TEST_F (EditorMeters, TopBarStatusHidesUnderBypassAndAnnouncesThePreviewFirst)
{
    auto& e = openEditor();
    auto* bar = all<kvui::TopBar> (e).getFirst();
    ASSERT_NE (nullptr, bar);

    struct Case { float bypass, binaural; bool guard; const char* text; bool active; };
    // The first row has all three conditions on and bypass wins with an empty text. Without bypass
    // the preview hides the guard, and the guard shows when it is alone. Each row sets all three
    // inputs, so no row depends on the one before.
    const Case cases[] = {
        { 1.0f, 1.0f, true, "", false },
        { 0.0f, 1.0f, true, "BINAURAL PREVIEW \xc2\xb7 L/R ONLY", true },
        { 0.0f, 0.0f, true, "CLARITY GUARD \xc2\xb7 ACTIVE", true },
        { 1.0f, 0.0f, true, "", false },
        { 0.0f, 0.0f, false, "", false },
    };

    for (const auto& c : cases)
    {
        setParameter ("bypass", c.bypass);
        setParameter ("binauralPreview", c.binaural);
        published().clarityEngaged = c.guard;
        e.refreshMeters();
        EXPECT_EQ (juce::String::fromUTF8 (c.text), bar->getStatusText()) << c.bypass << c.binaural << c.guard;
        EXPECT_EQ (c.active, bar->isStatusActive()) << c.bypass << c.binaural << c.guard;
    }
}

// A host's bypass shows in the editor by the next refresh: under VST3 it is the BYPASS button's own
// parameter, moved from the host's audio thread; under LV2 it arrives as bypassed blocks and is
// announced in the top bar, BYPASS staying with its parameter.
TEST_F (EditorMeters, AHostBypassShowsByTheNextTick)
{
    using W = juce::AudioProcessor::WrapperType;

    for (auto wrapper : { W::wrapperType_VST3, W::wrapperType_LV2 })
    {
        SCOPED_TRACE (juce::AudioProcessor::getWrapperTypeDescription (wrapper));
        // The processor takes its wrapper type from this setting while it is being constructed, so
        // it must be set before the declaration of host. It is put back straight afterwards so
        // that processors created later don't inherit it.
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
        KorvaneNimbrelProcessor host;
        juce::AudioProcessor::setTypeOfNextNewPlugin (W::wrapperType_Undefined);
        host.prepareToPlay (48000.0, 256);

        std::unique_ptr<juce::AudioProcessorEditor> window (host.createEditorIfNeeded());
        auto* e = dynamic_cast<KorvaneNimbrelEditor*> (window.get());
        ASSERT_NE (nullptr, e);
        auto* bypassButton = find<kvui::Toggle> (*e, "act:bypass");
        auto* bar = all<kvui::TopBar> (*e).getFirst();
        ASSERT_NE (nullptr, bypassButton);
        ASSERT_NE (nullptr, bar);

        // One block on the host's audio thread, as the host's switch stands.
        const auto hostBlock = [&host] (bool bypassed)
        {
            // A real second thread, because a parameter change made off the message thread reaches
            // the editor differently from one made on it.
            std::thread audio ([&]
            {
                juce::AudioBuffer<float> buffer (2, 256);
                buffer.clear();
                juce::MidiBuffer midi;

                // A processor that exposes a bypass parameter gets the switch as a parameter
                // change followed by an ordinary block. Without one, the bypass shows itself only
                // through the choice of process call.
                if (auto* hostBypass = host.getBypassParameter())
                {
                    hostBypass->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
                    host.processBlock (buffer, midi);
                }
                else if (bypassed)
                {
                    host.processBlockBypassed (buffer, midi);
                }
                else
                {
                    host.processBlock (buffer, midi);
                }
            });
            // The thread uses the caller's variables by reference, and the block has to be
            // complete before the next tick looks at its effect.
            audio.join();
        };

        // Posted messages go first, so that the refresh already sees the state they bring.
        const auto oneTick = [e]
        {
            EXPECT_TRUE (kvtest::deliverPostedMessages());   // what the host thread posted
            e->refreshMeters();
        };

        const auto lv2 = wrapper == W::wrapperType_LV2;

        // On and then off, so a state that sticks after the host releases its bypass fails too.
        for (auto bypassed : { true, false })
        {
            hostBlock (bypassed);
            oneTick();
            // With bypass on, VST3 expects the button down and the bar empty, and LV2 expects the
            // button up and the bar announcing it. With bypass off, both expect neither.
            EXPECT_EQ (bypassButton->getToggleState(), bypassed && ! lv2) << bypassed;
            EXPECT_EQ (bar->getStatusText(), bypassed && lv2 ? "BYPASSED BY HOST" : "") << bypassed;
            EXPECT_EQ (bar->isStatusActive(), bypassed && lv2) << bypassed;
        }

        // The processor must let go of its editor before window destroys it. As window is declared
        // after host, it is also destroyed first.
        host.editorBeingDeleted (window.get());
    }
}

TEST_F (EditorMeters, TheGuardDuckShowsUnderTheMeterWhenCompactAndInItsSectionWhenExpanded)
{
    userArea = juce::Rectangle<int> (0, 0, 2560, 1440);
    auto& e = openEditor();
    // guardState starts at y 730, below the compact page, so it is sampled only after setExpanded
    // (true). guardLine is sampled in both sizes.
    const juce::Rectangle<int> guardLine (882, 303, 150, 14), guardState (642, 730, 300, 16);

    e.refreshMeters();
    // A measured baseline, so the later comparisons don't assume that the idle line has no tinted
    // pixels at all.
    const auto idleCompact = accentPixels (page(), guardLine);

    published().clarityEngaged = true;
    published().clarityReductionDb = -4.5f;
    e.refreshMeters();
    EXPECT_GT (accentPixels (page(), guardLine), idleCompact + 60) << "compact: the reduction in the reverb colour";
    EXPECT_EQ (juce::String ("-4.5 dB duck"), kvedit::guardDuckText (-4.5f));

    e.setExpanded (true);
    e.refreshMeters();
    const auto engaged = page();
    EXPECT_LE (accentPixels (engaged, guardLine), idleCompact) << "expanded: back to the guard GR caption";
    EXPECT_GT (accentPixels (engaged, guardState), 60);
    EXPECT_EQ (juce::String ("GUARD ENGAGED  -4.5 dB"), kvedit::guardStateText (true, -4.5f));

    // The reduction stays at -4.5 dB on purpose: once the guard is disengaged, a leftover
    // reduction must neither colour the line nor appear in its text.
    published().clarityEngaged = false;
    e.refreshMeters();
    EXPECT_EQ (0, accentPixels (page(), guardState));
    EXPECT_EQ (juce::String ("GUARD IDLE"), kvedit::guardStateText (false, -4.5f));
}

TEST_F (EditorMeters, StatusLineNamesTheLayoutChannelsAndRate)
{
    // Left at its defaults, the snapshot has to read as 2 channels at 48 kHz without the preview.
    kvedit::MeterSnapshot s;
    EXPECT_EQ (juce::String::fromUTF8 ("Stereo  \xc2\xb7  2 ch  \xc2\xb7  48.0 kHz"), kvedit::statusLine (s, "Stereo"));

    s.channelCount = 12;
    s.sampleRate = 44100.0f;
    s.binauralActive = true;
    EXPECT_EQ (juce::String::fromUTF8 ("7.1.4  \xc2\xb7  12 ch  \xc2\xb7  44.1 kHz  \xc2\xb7  binaural preview: L/R only"),
               kvedit::statusLine (s, "7.1.4"));

    EXPECT_EQ (juce::String ("50%"), kvedit::wetPercentText (50.009f));
    // Layout indices run from 0 to 6, and anything outside goes to the nearer end: 42 becomes 6
    // and -3 becomes 0.
    EXPECT_EQ (6, kvedit::clampLayoutIndex (42));
    EXPECT_EQ (0, kvedit::clampLayoutIndex (-3));
}

TEST_F (EditorMeters, ZoneMetersIgnoreMovesOfAHundredthAndFollowLargerOnes)
{
    auto& e = openEditor();
    auto meters = all<kvui::BarMeter> (e);
    kvui::BarMeter* front = nullptr;

    // The meter is picked out by its exact bounds. If the layout moves it, front stays null and
    // the assertion below stops the test before it is used.
    for (auto* m : meters)
        if (m->getBounds() == juce::Rectangle<int> (758, 96, 214, 12))
            front = m;

    ASSERT_NE (nullptr, front);
    EXPECT_FLOAT_EQ (-1000.0f, front->getValue()) << "nothing shown before the first refresh";

    published().zoneSharePercent[0] = 50.0f;
    e.refreshMeters();
    EXPECT_FLOAT_EQ (50.0f, front->getValue());

    // A move of 0.009 must leave exactly 50.0 on the meter; the float comparison is tight enough
    // to notice 50.009. The next step, to 50.5, must get through.
    published().zoneSharePercent[0] = 50.009f;
    e.refreshMeters();
    EXPECT_FLOAT_EQ (50.0f, front->getValue());

    published().zoneSharePercent[0] = 50.5f;
    e.refreshMeters();
    EXPECT_FLOAT_EQ (50.5f, front->getValue());
}

TEST_F (EditorMeters, ZonesTheLayoutLacksAreDrawnFaintWhileTheirMetersKeepShowing)
{
    auto& e = openEditor();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::create5point1());
    layout.outputBuses.add (juce::AudioChannelSet::create5point1());
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.prepareToPlay (48000.0, 256);
    // Index 2 is the rear zone, which 5.1 lacks here, yet its published share must still reach the
    // meter.
    published().zoneSharePercent[2] = 40.0f;
    e.refreshMeters();

    const auto image = page();

    // Each wet row's caption at full cover: Rear and Height are paler than the live rows, yet
    // readable on the page.
    const auto captionColour = [&image] (int zone)
    {
        // The rows are 32 pixels apart, so zone 2's caption is sampled from y 162. The darkest
        // pixel stands for the text colour, since antialiased edges blend into the page.
        return kvtest::darkestIn (image, { 632, 98 + 32 * zone, 120, 20 });
    };

    const auto cream = kvui::Colours::cream;

    for (int zone : { 0, 1 })
        EXPECT_GE (kvtest::contrastRatio (captionColour (zone), cream), 10.0) << zone;

    // Two bounds hold the faint colour in between: far enough from the page to be read, and far
    // enough from a live caption to look different.
    for (int zone : { 2, 3 })
    {
        EXPECT_GE (kvtest::contrastRatio (captionColour (zone), cream), 3.0) << zone;
        EXPECT_GE (kvtest::contrastRatio (captionColour (zone), captionColour (0)), 3.0) << zone;
    }

    kvui::BarMeter* rearMeter = nullptr;

    // Two rows below the front meter: 96 + 2 * 32 = 160.
    for (auto* m : all<kvui::BarMeter> (e))
        if (m->getBounds() == juce::Rectangle<int> (758, 160, 214, 12))
            rearMeter = m;

    ASSERT_NE (nullptr, rearMeter);
    EXPECT_FLOAT_EQ (40.0f, rearMeter->getValue());
}

TEST (PageCaptions, LongCaptionsShrinkToTheirBoxInsteadOfLosingTheirEnd)
{
    // There is no editor fixture here, so the test starts JUCE itself before it uses fonts.
    juce::ScopedJuceInitialiser_GUI juceInit;
    const auto fullWidth = [] (const juce::String& text, float size)
    {
        return kvui::measureText (kvui::Fonts::get().sans (size, false, 0.14f), text.toUpperCase());
    };

    struct Case { juce::String text; float width, size; };
    const Case cases[] = {
        { kvedit::zoneWetCaption (3, 5), 126.0f, 10.5f },           // four height speakers
        { kvedit::zoneDetailCaption (true), 812.0f, 11.0f },
        { kvedit::fixedPageTexts()[12], 424.0f, 11.0f },           // the clarity guard's explanation
    };

    for (const auto& c : cases)
    {
        // A caption that already fits would pass the checks below without any shrinking, so each
        // case must first overflow its box.
        ASSERT_GT (fullWidth (c.text, c.size), c.width) << c.text << ": fits as it is, nothing to mend";
        const auto fitted = kvedit::captionSizeToFit (c.text, c.width, c.size);
        // Half a pixel of tolerance on the width. The lower bound on the size keeps a 10.5 caption
        // above 7.875, so shrinking without limit doesn't pass.
        EXPECT_LE (fullWidth (c.text, fitted), c.width + 0.5f) << c.text;
        EXPECT_GT (fitted, 0.75f * c.size) << c.text << ": still readable";
    }

    // Captions that fit keep their size.
    EXPECT_FLOAT_EQ (10.5f, kvedit::captionSizeToFit (kvedit::zoneWetCaption (2, 5), 126.0f, 10.5f));
}
