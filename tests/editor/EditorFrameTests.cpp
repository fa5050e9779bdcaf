/*
 * Checks how large the editor window opens, how it switches between its compact and expanded
 * forms, and what the page holds and paints in each. The first test runs the size arithmetic
 * alone; the others open a real editor through the shared fixture and compare bounds, pixels or
 * control values. A test that needs a certain screen sets userArea before it opens the editor,
 * because the opening size depends on it. The form is kept in the processor, so it outlasts an
 * editor and travels with the saved state.
 */
#include "EditorTestSupport.h"
#include "ui/Colours.h"

namespace
{
    class EditorFrame : public kvtest::EditorTest {};

    // Drops the position, so components compare by size alone wherever they sit in their parents.
    juce::Rectangle<int> sizeOf (const juce::Component& c)    { return { c.getWidth(), c.getHeight() }; }
}

// The rows expect the content size times the scale, cut to the screen less 48 in width and 96 in
// height, then raised to the smallest window. So 1320 x 852 on 1280 x 800 gives 1232 x 704. The
// 807 x 395 screen leaves 759 x 299, one pixel short of the limits each way, and 760 x 300 wins.
TEST (WindowSizeRule, FollowsTheScreenItOpensOnAndTheScale)
{
    using Area = std::optional<juce::Rectangle<int>>;

    struct Case { int contentWidth, contentHeight; Area screen; float scale; int width, height, minWidth, minHeight; };

    // In the 200 % row on a screen, 2120 x 924 is cut to 1232 x 704, and the minimum of 1520 x 600
    // loses width only, since 600 still fits under 704. At 0.75 the height 462 comes to 346.5 and
    // is expected as 346, so a change in rounding shows here.
    const Case cases[] = {
        { 1320, 852, juce::Rectangle<int> (0, 0, 1280, 800), 1.0f, 1232, 704, 760, 300 },    // expanded page scrolls
        { 1060, 462, juce::Rectangle<int> (0, 0, 1280, 800), 1.0f, 1060, 462, 760, 300 },    // compact page fits
        { 1320, 852, juce::Rectangle<int> (0, 0, 2560, 1400), 1.0f, 1320, 852, 760, 300 },
        { 1320, 852, juce::Rectangle<int> (0, 0, 640, 360), 1.0f, 760, 300, 760, 300 },      // never below the resize limits
        { 1060, 462, juce::Rectangle<int> (100, 50, 807, 395), 1.0f, 760, 300, 760, 300 },
        { 1320, 852, std::nullopt, 1.0f, 1320, 852, 760, 300 },                               // no display known
        { 1320, 852, juce::Rectangle<int> (0, 0, 3840, 2160), 1.5f, 1980, 1278, 1140, 450 },
        { 1060, 462, juce::Rectangle<int> (0, 0, 1280, 800), 0.75f, 795, 346, 570, 225 },
        // At 200 % on a small screen the smallest window is what the screen has room for.
        { 1060, 462, juce::Rectangle<int> (0, 0, 1280, 800), 2.0f, 1232, 704, 1232, 600 },
        { 1060, 462, std::nullopt, 2.0f, 2120, 924, 1520, 600 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.contentWidth) + " at " + juce::String (c.scale) + " on " + (c.screen ? c.screen->toString() : "none"));
        const auto size = kvedit::windowSizeFor (c.contentWidth, c.contentHeight, c.screen, c.scale);
        // The limit takes no content size, so both forms share it on a given screen and scale.
        const auto smallest = kvedit::smallestWindowFor (c.screen, c.scale);
        EXPECT_EQ (juce::Rectangle<int> (c.width, c.height), size);
        EXPECT_EQ (juce::Rectangle<int> (c.minWidth, c.minHeight), smallest);
    }
}

TEST_F (EditorFrame, OpensCompactOrExpandedAsTheProcessorRemembers)
{
    struct Case { Area screen; bool expandedFlag; int width, height; const char* detailText; };

    // The button names the form a click leads to, so the compact page says DETAIL and the expanded
    // one COMPACT. The 700 x 350 screen leaves only 652 x 254, below both limits, hence 760 x 300.
    const Case cases[] = {
        { juce::Rectangle<int> (0, 0, 2560, 1440), false, 1060, 462, "DETAIL" },
        { juce::Rectangle<int> (0, 0, 2560, 1440), true, 1320, 852, "COMPACT" },
        { juce::Rectangle<int> (0, 0, 1280, 800), true, 1232, 704, "COMPACT" },
        { juce::Rectangle<int> (0, 0, 1280, 800), false, 1060, 462, "DETAIL" },
        { juce::Rectangle<int> (0, 0, 700, 350), true, 760, 300, "COMPACT" },
        { std::nullopt, true, 1320, 852, "COMPACT" },
    };

    for (const auto& c : cases)
    {
        // Screen and flag have to be in place before openEditor, since the size and form checked
        // are the ones the editor opens with.
        userArea = c.screen;
        processor.setUiExpanded (c.expandedFlag);
        auto& e = openEditor();

        EXPECT_EQ (juce::Rectangle<int> (c.width, c.height), sizeOf (e)) << c.width << "x" << c.height;
        EXPECT_EQ (c.expandedFlag, e.isExpanded());
        EXPECT_EQ (juce::String (c.detailText), button ("act:detail").getButtonText());
        EXPECT_TRUE (e.isResizable());
    }

    // The page keeps its own size while the window shows part of it.
    auto* page = all<kvui::ScrollPage> (*editor).getFirst();
    ASSERT_NE (nullptr, page);
    EXPECT_EQ (juce::Rectangle<int> (1320, 852), sizeOf (*page));

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (nullptr, constrainer);
    EXPECT_EQ (760, constrainer->getMinimumWidth());
    EXPECT_EQ (300, constrainer->getMinimumHeight());
    EXPECT_EQ (2400, constrainer->getMaximumWidth());
    EXPECT_EQ (1800, constrainer->getMaximumHeight());
}

TEST_F (EditorFrame, DetailTwiceReturnsToTheComputedSizeAfterADrag)
{
    auto& e = openEditor();
    auto& detail = button ("act:detail");
    auto* roomKnob = find<kvui::Knob> (e, "roomSize");
    ASSERT_NE (nullptr, roomKnob);

    // Stands in for a drag. The click must work out its size from the form and the screen and take
    // nothing from the 900 x 400 left here.
    e.setSize (900, 400);
    ASSERT_TRUE (kvtest::click (detail));
    EXPECT_TRUE (e.isExpanded());
    EXPECT_TRUE (processor.isUiExpanded());
    EXPECT_EQ (juce::Rectangle<int> (1232, 704), sizeOf (e));
    EXPECT_TRUE (roomKnob->isVisible());
    // A copy taken while the knob is shown, to compare with once the page has folded back.
    const auto roomBounds = roomKnob->getBounds();
    EXPECT_EQ (juce::Rectangle<int> (1082, 380, 104, 116), roomBounds);

    e.setSize (1500, 1000);
    ASSERT_TRUE (kvtest::click (detail));
    EXPECT_FALSE (e.isExpanded());
    EXPECT_FALSE (processor.isUiExpanded());
    EXPECT_EQ (juce::Rectangle<int> (1060, 462), sizeOf (e));
    EXPECT_EQ (juce::String ("DETAIL"), detail.getButtonText());

    // Hidden, the expanded controls keep where they were.
    EXPECT_FALSE (roomKnob->isVisible());
    EXPECT_EQ (roomBounds, roomKnob->getBounds());

    ASSERT_TRUE (kvtest::click (detail));
    EXPECT_EQ (juce::Rectangle<int> (1232, 704), sizeOf (e));
}

TEST_F (EditorFrame, TheFormSurvivesReopeningAndASavedProject)
{
    openEditor();
    ASSERT_TRUE (kvtest::click (button ("act:detail")));
    closeEditor();

    // The first editor is gone, so the form can only have come from the processor.
    EXPECT_TRUE (openEditor().isExpanded());

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    closeEditor();

    // This processor gets nothing but the saved block, so the form has to be part of the state. It
    // is declared before the editor it creates, so an early return destroys the editor first.
    KorvaneNimbrelProcessor reloaded;
    reloaded.setStateInformation (state.getData(), (int) state.getSize());
    std::unique_ptr<juce::AudioProcessorEditor> reopened (reloaded.createEditorIfNeeded());
    auto* e = dynamic_cast<KorvaneNimbrelEditor*> (reopened.get());
    ASSERT_NE (nullptr, e);
    EXPECT_TRUE (e->isExpanded());
    EXPECT_EQ (juce::Rectangle<int> (1232, 704), sizeOf (*e));

    // And back: compact is remembered the same way.
    e->setExpanded (false);
    reloaded.getStateInformation (state);
    // The processor keeps a pointer to its active editor and has to let go of it before the editor
    // is destroyed; JUCE asserts this in the editor's destructor.
    reloaded.editorBeingDeleted (reopened.get());
    reopened.reset();

    KorvaneNimbrelProcessor again;
    again.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FALSE (again.isUiExpanded());
}

TEST_F (EditorFrame, EveryControlSitsOnTheScrollingPage)
{
    auto& e = openEditor();
    auto* page = all<kvui::ScrollPage> (e).getFirst();
    ASSERT_NE (nullptr, page);

    // The editor itself holds only the scroll host and the corner resizer.
    for (auto* child : e.getChildren())
        EXPECT_TRUE (dynamic_cast<kvui::ScrollHost*> (child) != nullptr
                      || dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr);

    for (const auto* id : { "act:preset", "act:bypass", "act:a", "act:lang", "masterPreDelay", "lfeMode",
                            "frontEr", "surroundPreDelayLink", "heightHighCut", "act:zone3" })
    {
        auto* c = find (*page, id);
        ASSERT_NE (nullptr, c) << id;
        // isParentOf accepts a descendant at any depth, so a control nested in a group counts too.
        EXPECT_TRUE (page->isParentOf (c)) << id;
    }
}

TEST_F (EditorFrame, PaintsTheCreamPageWithItsRulesForEachForm)
{
    // Room for the whole 1320 x 852 page, so nothing scrolls and, with the snapshot at scale 1,
    // image pixels match page coordinates.
    userArea = juce::Rectangle<int> (0, 0, 2560, 1440);
    auto& e = openEditor();

    const auto shoot = [&e]
    {
        return e.createComponentSnapshot (e.getLocalBounds(), true, 1.0f).convertedToFormat (juce::Image::ARGB);
    };

    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        // The tolerance is shared by the three channels: differences of 8, 8 and 7 add up to 23
        // and pass, 8 in each makes 24 and fails. Alpha is ignored.
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) < 24;
    };

    namespace Colours = kvui::Colours;
    const auto compact = shoot();
    ASSERT_EQ (1060, compact.getWidth());
    EXPECT_TRUE (near (Colours::reverb, compact.getPixelAt (100, 300))) << "brand panel";
    EXPECT_TRUE (near (Colours::cream, compact.getPixelAt (620, 215))) << "page";
    EXPECT_TRUE (near (Colours::ink, compact.getPixelAt (700, 62))) << "rule under the top bar";
    // Measured from the bottom edge: y is 394 here and 852 - 68 = 784 in the expanded form.
    EXPECT_TRUE (near (Colours::ink, compact.getPixelAt (700, 462 - 68))) << "rule above the status line";
    EXPECT_TRUE (near (Colours::cream, compact.getPixelAt (700, 346))) << "no expanded bands";

    e.setExpanded (true);
    const auto expanded = shoot();
    ASSERT_EQ (1320, expanded.getWidth());
    EXPECT_TRUE (near (Colours::ink, expanded.getPixelAt (700, 346))) << "rule above the zone detail";
    EXPECT_TRUE (near (Colours::ink, expanded.getPixelAt (1200, 852 - 68))) << "rule above the status line";
    EXPECT_TRUE (near (Colours::reverb, expanded.getPixelAt (100, 800))) << "brand panel down the whole page";
}

TEST_F (EditorFrame, PaintedTextsStayOffTheControlsAndClearOfTheMeters)
{
    userArea = juce::Rectangle<int> (0, 0, 2560, 1440);
    auto& e = openEditor();
    auto* page = all<kvui::ScrollPage> (e).getFirst();
    ASSERT_NE (nullptr, page);

    // What the page painter alone puts down, without the controls on top of it.
    const auto painted = [page]
    {
        juce::Image image (juce::Image::ARGB, page->getWidth(), page->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        // Without this fill, untouched pixels would stay transparent black and inkIn would count
        // them all as ink.
        g.fillAll (kvui::Colours::cream);
        page->painter (g);
        return image;
    };

    // Counts pixels more than 0.1 darker than the page. Brightness is the largest colour channel,
    // so a vivid light colour does not count. An area outside the image gives 0.
    const auto inkIn = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        int count = 0;
        area = area.getIntersection (image.getBounds());

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getBrightness() < kvui::Colours::cream.getBrightness() - 0.1f)
                    ++count;

        return count;
    };

    const auto setLayout = [this] (const juce::AudioChannelSet& set)
    {
        // A failed ASSERT returns from this lambda only: prepareToPlay is skipped and the loop
        // below goes on.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        ASSERT_TRUE (processor.setBusesLayout (layout));
        processor.prepareToPlay (48000.0, 256);
    };

    // One editor runs through all 3 x 2 x 2 x 4 = 48 combinations, so anything left over from the
    // previous one would show as well.
    for (const auto& set : { juce::AudioChannelSet::create7point1point4(), juce::AudioChannelSet::create7point1point2(),
                             juce::AudioChannelSet::create5point1() })
        for (const auto expanded : { false, true })
            for (const auto engaged : { false, true })
                for (int zone = 0; zone < 4; ++zone)
                {
                    SCOPED_TRACE (set.getDescription() + (expanded ? ", expanded" : ", compact") + (engaged ? ", guard engaged" : "")
                                  + ", zone " + juce::String (zone));
                    setLayout (set);
                    published().clarityEngaged = engaged;
                    published().clarityReductionDb = engaged ? -11.5f : 0.0f;
                    e.refreshMeters();   // as the editor's next tick would
                    e.setExpanded (expanded);
                    e.selectZone (zone);
                    e.setExpanded (expanded);

                    const auto image = painted();

                    for (auto* child : page->getChildren())
                    {
                        // Controls of the expanded form keep their bounds while hidden, so text
                        // painted there covers nothing.
                        if (! child->isVisible())
                            continue;

                        EXPECT_EQ (0, inkIn (image, child->getBounds())) << kvui::hintIdOf (*child) << " at " << child->getBounds().toString();
                    }

                    // Each wet row's caption ends a little before its meter starts.
                    for (int i = 0; i < 4; ++i)
                        EXPECT_EQ (0, inkIn (image, { 752, 96 + 32 * i, 6, 24 })) << "wet row " << i;
                }
}

TEST_F (EditorFrame, EveryParameterHasAnAttachedControlThatFollowsIt)
{
    auto& e = openEditor();
    e.setExpanded (true);

    // Every kit control in the window is bound; none fell back to an unbound one.
    for (auto* knob : all<kvui::Knob> (e))
        EXPECT_NE (nullptr, knob->attachment) << knob->caption;

    for (auto* toggle : all<kvui::Toggle> (e))
        EXPECT_NE (nullptr, toggle->attachment) << toggle->getButtonText();

    for (auto* segment : all<kvui::ChoiceSegment> (e))
        EXPECT_NE (nullptr, segment->attachment);

    // What the window shows of every control's value, zone knobs of hidden zones included.
    const auto shown = [&e]
    {
        // The two lists are compared entry by entry, so the controls must be visited in the same
        // order on each call.
        juce::Array<double> values;

        for (auto* knob : all<kvui::Knob> (e))
            values.add (knob->slider.getValue());

        for (auto* button : all<juce::Button> (e))
            values.add (button->getToggleState() ? 1.0 : 0.0);

        for (auto* box : all<juce::ComboBox> (e))
            values.add (box->getSelectedId());

        return values;
    };

    // The processor has a getParameters of its own that returns something else; the cast reaches
    // the base class's list.
    for (auto* parameter : static_cast<juce::AudioProcessor&> (processor).getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (nullptr, ranged);

        const auto before = shown();
        const auto value = ranged->getValue();
        // Jumps to the end further away, 0.3 to 1 and 0.5 to 0, so the value moves by at least
        // half its range.
        ranged->setValueNotifyingHost (value < 0.5f ? 1.0f : 0.0f);
        // No messages are delivered in between, so a control has to follow within the call itself.
        EXPECT_NE (before, shown()) << ranged->getParameterID() << " moved, and no control in the window followed";
        // Put back so that the next parameter's comparison does not start from this one's extreme.
        ranged->setValueNotifyingHost (value);
    }
}
