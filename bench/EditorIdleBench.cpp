// The editor's idle cost on the message thread: one timer tick with moving meter values on the
// expanded 7.1.4 page, and the repaint of what that tick marked dirty, painted the way the window
// would paint it, at 1 and 2 device pixels per unit; and at the user's window scale of 200 % on a
// screen of one device pixel per unit, the same pixels reached through the page's transform.
//
//   build/bench/KorvaneNimbrelUiBench --benchmark_filter=EditorTick
//
// No display is needed: the window's repaint is done here, into an image as the framework's Linux
// window does (an image of the dirty area's bounds, clipped to the dirty rectangles).

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "editor/DesktopScale.h"
#include "editor/UiScale.h"
#include "editor/WindowSize.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
    /** Stands in for the window: collects what the editor and its children ask to repaint. A
        top-level component hands every repaint of itself or a child to its cached image, and
        painting the whole component ignores the image, so this changes nothing else.
    */
    struct DirtyRegion : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override                             { region.add (bounds); return false; }
        bool invalidate (const juce::Rectangle<int>& r) override  { region.add (r.getIntersection (bounds)); return false; }
        void releaseResources() override {}

        juce::Rectangle<int> bounds;
        juce::RectangleList<int> region;
    };

    class IdleEditor
    {
    public:
        explicit IdleEditor (int uiScalePercent = 100)
        {
            processor.setUiExpanded (true);
            editor.reset (processor.createEditorIfNeeded());
            dynamic_cast<KorvaneNimbrelEditor&> (*editor).setUiScale (uiScalePercent);
            editor->setVisible (true);

            dirty = new DirtyRegion();
            dirty->bounds = editor->getLocalBounds();
            editor->setCachedComponentImage (dirty);

            auto& values = published();
            values.layoutIndex.store (5);       // 7.1.4
            values.channelCount.store (12);
            values.sampleRate.store (48000.0f);

            // Settle the page once, so the ticks measured see only what the meters move.
            tick();
            dirty->region.clear();
        }

        ~IdleEditor()
        {
            editor->setCachedComponentImage (nullptr);
            processor.editorBeingDeleted (editor.get());
        }

        /** Moves the meters as a playing programme would, then runs one timer callback. */
        void tick()
        {
            auto& values = published();
            const auto t = 0.05 * (double) ++ticks;

            for (size_t z = 0; z < 4; ++z)
                values.zoneSharePercent[z].store ((float) (25.0 + 20.0 * std::sin (1.7 * t + (double) z)));

            const auto reduction = (float) (-3.0 - 3.0 * std::sin (0.9 * t));
            values.c80Db.store ((float) (8.0 + 6.0 * std::sin (0.6 * t)));
            values.clarityReductionDb.store (reduction);
            values.clarityEngaged.store (reduction < -2.0f);

            // The editor's timer callback is private; a C-style cast reaches the Timer base, and
            // through it the editor's own override, exactly as the message loop would call it.
            ((juce::Timer*) dynamic_cast<KorvaneNimbrelEditor*> (editor.get()))->timerCallback();
        }

        /** Paints what the last ticks marked dirty, as the window would, and forgets it. */
        int paintDirty (float scale)
        {
            const auto region = dirty->region;
            dirty->region.clear();

            if (region.isEmpty())
                return 0;

            juce::RectangleList<int> physical;

            for (auto r : region)
                physical.add ((r.toFloat() * scale).getSmallestIntegerContainer());

            const auto physicalArea = physical.getBounds();

            // The window keeps its back buffer between paints.
            if (bufferScale != scale)
            {
                buffer = juce::Image (juce::Image::ARGB, (int) std::ceil ((float) editor->getWidth() * scale),
                                      (int) std::ceil ((float) editor->getHeight() * scale), true, juce::SoftwareImageType());
                bufferScale = scale;
            }

            physical.offsetAll (-physicalArea.getX(), -physicalArea.getY());

            for (auto r : physical)
                buffer.clear (r);

            auto context = editor->getLookAndFeel().createGraphicsContext (buffer, -physicalArea.getPosition(), physical);
            context->addTransform (juce::AffineTransform::scale (scale));
            juce::Graphics g (*context);
            editor->paintEntireComponent (g, true);

            int pixels = 0;

            for (auto r : region)
                pixels += r.getWidth() * r.getHeight();

            return pixels;
        }

        juce::Component& component()   { return *editor; }

    private:
        kvnb::MeterValues& published()
        {
            return const_cast<kvnb::MeterValues&> (processor.getMeterValues());
        }

        // A screen large enough for the whole expanded page at twice its size, and a scale setting
        // of the benchmark's own.
        kvedit::ScopedUserAreaOverride screen { [] { return std::optional<juce::Rectangle<int>> ({ 0, 0, 3840, 2160 }); } };
        juce::TemporaryFile scaleFile;
        kvedit::ScopedUiScaleFile scaleSetting { scaleFile.getFile() };
        kvedit::ScopedDesktopScaleOverride desktop { [] { return 1.0f; } };
        KorvaneNimbrelProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        DirtyRegion* dirty = nullptr;   // owned by the editor
        juce::Image buffer;
        float bufferScale = 0.0f;
        int ticks = 0;
    };

    void EditorTick (benchmark::State& state)
    {
        const auto scale = (float) state.range (0);
        IdleEditor idle;
        double pixels = 0.0;

        for (auto _ : state)
        {
            idle.tick();
            pixels += idle.paintDirty (scale);
        }

        state.counters["windowW"] = idle.component().getWidth();
        state.counters["windowH"] = idle.component().getHeight();
        // Dirty area per tick, in units (not device pixels). At 20 ticks a second, each
        // millisecond per tick is 2 % of one core.
        state.counters["dirtyArea"] = pixels / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
    }

    // The window scale setting at 200 %, painted at one device pixel per screen pixel.
    void EditorTickAtUiScale (benchmark::State& state)
    {
        IdleEditor idle ((int) state.range (0));
        double pixels = 0.0;

        for (auto _ : state)
        {
            idle.tick();
            pixels += idle.paintDirty (1.0f);
        }

        state.counters["windowW"] = idle.component().getWidth();
        state.counters["windowH"] = idle.component().getHeight();
        state.counters["dirtyArea"] = pixels / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
    }

    // For comparison: the whole window painted once.
    void EditorWholeWindow (benchmark::State& state)
    {
        const auto scale = (float) state.range (0);
        IdleEditor idle;

        for (auto _ : state)
        {
            idle.component().repaint();
            idle.paintDirty (scale);
        }
    }
}

BENCHMARK (EditorTick)->Arg (1)->Arg (2)->ArgName ("scale")->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (EditorTickAtUiScale)->Arg (200)->ArgName ("percent")->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (EditorWholeWindow)->Arg (1)->Arg (2)->ArgName ("scale")->Unit (benchmark::kMillisecond)->MinTime (2.0);
