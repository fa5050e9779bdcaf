// The whole plug-in window in the states a user meets: each zone open on 7.1.4, the layouts
// that lack zones, the clarity guard at work, bypass with the binaural fold-down, the Japanese
// guide. The "window" section is the pair of pictures the README shows, at the 200 % window
// scale; "scale" shows the other scales a user can choose.

#include "Gallery.h"

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "editor/WindowSize.h"
#include "ui/Hints.h"

#include <array>
#include <optional>

namespace
{
    using gallery::Gallery;

    /** What the audio thread would be publishing while a programme plays. */
    struct Meters
    {
        int layout = 5;                  // 7.1.4
        int channels = 12;
        std::array<float, 4> shares { 38.0f, 24.0f, 17.0f, 21.0f };
        float c80 = 6.8f;
        float reduction = 0.0f;
        bool engaged = false;
        bool binaural = false;
    };

    /** A processor with its editor open, as a host shows it on a screen that fits the whole page. */
    class Window
    {
    public:
        Window (bool expanded, const Meters& meters, int uiScalePercent = 100)
        {
            auto& values = const_cast<kvnb::MeterValues&> (processor.getMeterValues());
            values.layoutIndex.store (meters.layout);
            values.channelCount.store (meters.channels);
            values.sampleRate.store (48000.0f);

            for (size_t z = 0; z < 4; ++z)
                values.zoneSharePercent[z].store (meters.shares[z]);

            values.c80Db.store (meters.c80);
            values.clarityReductionDb.store (meters.reduction);
            values.clarityEngaged.store (meters.engaged);
            values.binauralActive.store (meters.binaural);

            processor.setUiExpanded (expanded);
            editor.reset (dynamic_cast<KorvaneNimbrelEditor*> (processor.createEditorIfNeeded()));
            jassert (editor != nullptr);
            editor->setUiScale (uiScalePercent);
            refresh();
        }

        ~Window()
        {
            processor.editorBeingDeleted (editor.get());
        }

        void setParameter (const char* id, float plainValue)
        {
            auto* p = processor.getParameters().getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
        }

        /** The editor's timer tick, as if it had just run. */
        void refresh()   { editor->refreshMeters(); }

        void shoot (Gallery& g, const juce::String& name)
        {
            shootAt (g, name, g.scale);
        }

        /** One image pixel per screen pixel of a screen that many times as dense. */
        void shootAt (Gallery& g, const juce::String& name, float deviceScale)
        {
            g.save (name, editor->createComponentSnapshot (editor->getLocalBounds(), true, deviceScale));
        }

        KorvaneNimbrelEditor& operator*()   { return *editor; }
        KorvaneNimbrelEditor* operator->()  { return editor.get(); }

    private:
        // A screen that fits the expanded page at twice its size.
        kvedit::ScopedUserAreaOverride screen { [] { return std::optional<juce::Rectangle<int>> ({ 0, 0, 3840, 2160 }); } };
        KorvaneNimbrelProcessor processor;
        std::unique_ptr<KorvaneNimbrelEditor> editor;
    };

    const char* const zoneNames[] = { "front", "surround", "rear", "height" };

    void editorStates (Gallery& g)
    {
        // Each zone opened on 7.1.4; the compact page keeps the last zone's button lit.
        for (int zone = 0; zone < 4; ++zone)
        {
            Window expanded (true, {});
            expanded->selectZone (zone);
            expanded.shoot (g, juce::String ("expanded-7.1.4-") + zoneNames[zone]);

            Window compact (true, {});
            compact->selectZone (zone);
            compact->setExpanded (false);
            compact.shoot (g, juce::String ("compact-7.1.4-") + zoneNames[zone]);
        }

        // 5.1 has no Rear and no Height: their rows fade and their buttons go dead.
        Meters surround51;
        surround51.layout = 2;
        surround51.channels = 6;
        surround51.shares = { 58.0f, 42.0f, 0.0f, 0.0f };

        for (const auto expandedForm : { false, true })
        {
            Window w (expandedForm, surround51);
            w.shoot (g, expandedForm ? "expanded-5.1" : "compact-5.1");
        }

        // 7.1.2 has its height pair overhead: the Height texts name it.
        Meters surround712;
        surround712.layout = 4;
        surround712.channels = 10;
        {
            Window w (true, surround712);
            w->selectZone (3);
            w.shoot (g, "expanded-7.1.2-height");
        }
        {
            Window w (false, surround712);
            w.shoot (g, "compact-7.1.2");
        }

        // The guard at work: the status pill, the compact duck line, the expanded state line.
        Meters guarded;
        guarded.c80 = 1.9f;
        guarded.reduction = -4.6f;
        guarded.engaged = true;

        for (const auto expandedForm : { false, true })
        {
            Window w (expandedForm, guarded);
            w.shoot (g, expandedForm ? "guard-engaged-expanded" : "guard-engaged-compact");
        }

        // Bypassed with the binaural preview on: the status pill hides, the status line says L/R.
        Meters folded;
        folded.binaural = true;
        {
            Window w (false, folded);
            w.setParameter ("bypass", 1.0f);
            w.setParameter ("binauralPreview", 1.0f);
            w.refresh();
            w.shoot (g, "bypass-binaural");
        }

        // The guide in Japanese with the Mix knob's hint showing.
        auto& japanese = kvui::guideJapanese();
        const auto wasJapanese = japanese;
        japanese = true;
        {
            Window w (false, {});
            w->showHint ("dryWet");
            w.shoot (g, "japanese-hint");
        }
        japanese = wasJapanese;
    }

    const gallery::Section editorSection ("editor", editorStates);

    //==============================================================================
    // The README's pictures: the window with the scale setting at 200 %, one image pixel per
    // screen pixel, as on a dense screen (whatever --scale says).
    void readmeWindows (Gallery& g)
    {
        for (const auto expandedForm : { false, true })
        {
            Window w (expandedForm, {}, 200);
            w.shootAt (g, expandedForm ? "expanded" : "compact", 1.0f);
        }
    }

    const gallery::Section windowSection ("window", readmeWindows);

    // The other scales a user can choose, drawn afresh at each (one image pixel per screen pixel).
    void scaledWindows (Gallery& g)
    {
        for (const auto percent : { 75, 125, 150 })
        {
            Window compact (false, {}, percent);
            compact.shootAt (g, "compact-" + juce::String (percent), 1.0f);
        }

        Window expanded (true, {}, 150);
        expanded->selectZone (1);
        expanded.shootAt (g, "expanded-150-surround", 1.0f);
    }

    const gallery::Section scaleSection ("scale", scaledWindows);
}
