// Each timer tick repaints only what the meters can change. The window must still show what a
// full repaint shows, whatever the meters, the layout or the guard do between ticks.

#include "EditorTestSupport.h"

namespace
{
    /** Stands in for the window: collects what the editor and its children ask to repaint. A
        top-level component hands every repaint to its cached image first; painting the whole
        component ignores the image.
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

    class IdleRepaint : public kvtest::EditorTest
    {
    protected:
        // A screen that shows the whole expanded page.
        IdleRepaint()   { userArea = juce::Rectangle<int> (0, 0, 2560, 1440); }

        void TearDown() override
        {
            if (editor != nullptr)
                editor->setCachedComponentImage (nullptr);

            EditorTest::TearDown();
        }

        void open (bool expanded, int zone)
        {
            processor.setUiExpanded (expanded);
            auto& e = openEditor();
            e.setVisible (true);
            e.selectZone (zone);

            dirty = new DirtyRegion();
            dirty->bounds = e.getLocalBounds();
            e.setCachedComponentImage (dirty);

            window = juce::Image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true, juce::SoftwareImageType());
            paint (window, e.getLocalBounds());
            dirty->region.clear();
        }

        void paint (juce::Image& image, const juce::RectangleList<int>& region)
        {
            juce::Graphics g (image);
            g.reduceClipRegion (region);
            editor->paintEntireComponent (g, true);
        }

        /** Whether the timer has ticked since the values were published: the zone meters show them. */
        bool ticked()
        {
            juce::Array<float> shown;

            for (auto* meter : all<kvui::BarMeter> (*editor))
                if (meter->getKind() == kvui::BarMeter::level)   // the zone wet meters, in zone order
                    shown.add (meter->getValue());

            for (int zone = 0; zone < 4; ++zone)
                if (shown[zone] != published().zoneSharePercent[(size_t) zone].load())
                    return false;

            return true;
        }

        /** Waits for the timer's tick, then paints only what it marked dirty, as the window would;
            false if the tick never came. */
        bool tickAndRepaint()
        {
            if (! kvtest::runUntil ([this] { return ticked(); }))
                return false;

            repaintDirty();
            return true;
        }

        void repaintDirty()
        {
            paint (window, dirty->region);
            dirty->region.clear();
        }

        /** Where the window differs from the whole editor painted afresh. */
        juce::Rectangle<int> staleArea()
        {
            juce::Image fresh (juce::Image::ARGB, window.getWidth(), window.getHeight(), true, juce::SoftwareImageType());
            paint (fresh, fresh.getBounds());
            juce::Rectangle<int> stale;

            for (int y = 0; y < window.getHeight(); ++y)
                for (int x = 0; x < window.getWidth(); ++x)
                    if (window.getPixelAt (x, y) != fresh.getPixelAt (x, y))
                        stale = stale.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                                : stale.getUnion ({ x, y, 1, 1 });

            return stale;
        }

        struct Meters
        {
            int layout, channels;
            float sampleRate, share, c80, reduction;
            bool engaged, binaural;
        };

        void publish (const Meters& m)
        {
            auto& values = published();
            values.layoutIndex.store (m.layout);
            values.channelCount.store (m.channels);
            values.sampleRate.store (m.sampleRate);

            for (size_t z = 0; z < 4; ++z)
                values.zoneSharePercent[z].store (m.share + 7.3f * (float) z);

            values.c80Db.store (m.c80);
            values.clarityReductionDb.store (m.reduction);
            values.clarityEngaged.store (m.engaged);
            values.binauralActive.store (m.binaural);
        }

        DirtyRegion* dirty = nullptr;     // owned by the editor
        juce::Image window;
    };
}

TEST_F (IdleRepaint, TheWindowShowsWhatAFullRepaintShowsAfterEveryTick)
{
    // Layouts that add and remove zones, a guard that engages and lets go, a binaural fold-down,
    // shares that cross whole percents, C80 in and out of reading.
    const Meters steps[] = {
        { 5, 12, 48000.0f, 12.4f, 36.0f, 0.0f, false, false },
        { 5, 12, 48000.0f, 12.6f, 8.25f, -2.5f, true, false },
        { 2, 6, 44100.0f, 40.0f, 3.0f, -7.75f, true, false },
        { 4, 10, 96000.0f, 61.5f, 14.0f, -0.5f, false, true },
        { 6, 3, 48000.0f, 99.6f, 34.95f, -13.0f, true, true },
        { 1, 2, 48000.0f, 0.0f, 35.0f, 0.0f, false, false },
    };

    struct Form { bool expanded; int zone; };

    for (const auto form : { Form { true, 1 }, Form { true, 3 }, Form { false, 0 } })
    {
        SCOPED_TRACE (juce::String (form.expanded ? "expanded" : "compact") + ", zone " + juce::String (form.zone));
        open (form.expanded, form.zone);

        for (const auto& step : steps)
        {
            SCOPED_TRACE ("layout " + juce::String (step.layout) + ", share " + juce::String (step.share));
            publish (step);
            ASSERT_TRUE (tickAndRepaint()) << "the editor's timer never ticked";
            EXPECT_TRUE (staleArea().isEmpty()) << "stale pixels in " << staleArea().toString();
        }
    }
}

TEST_F (IdleRepaint, ATickWithMovingMetersLeavesTheKnobsAlone)
{
    open (true, 0);
    publish ({ 5, 12, 48000.0f, 20.0f, 9.0f, -3.0f, true, false });
    ASSERT_TRUE (tickAndRepaint());
    publish ({ 5, 12, 48000.0f, 30.0f, 11.0f, -4.0f, true, false });
    ASSERT_TRUE (kvtest::runUntil ([this] { return ticked(); }));

    // The Space knobs sit at (262 ... 598, 86 ... 202) on the page, the Room knobs right of 1082.
    const auto& region = dirty->region;
    EXPECT_FALSE (region.isEmpty());
    EXPECT_FALSE (region.intersects (juce::Rectangle<int> (262, 86, 336, 116)));
    EXPECT_FALSE (region.intersects (juce::Rectangle<int> (1082, 380, 220, 238)));

    // Meters that hold still repaint nothing at all, over several of the editor's 50 ms ticks.
    repaintDirty();
    ASSERT_TRUE (kvtest::runForTimerPeriods (50, 6));
    EXPECT_TRUE (dirty->region.isEmpty()) << dirty->region.getBounds().toString();
}
