/*
 * Checks that the texts, tooltips and enabled states of the editor's four zones follow the
 * loudspeaker layout the host runs. The ZoneTexts tests pass a layout index straight to the text
 * functions and need no editor. The EditorZones tests take the whole path: an editor is opened,
 * the processor is prepared for a bed, and refreshMeters lets the editor pick up the layout index
 * the processor publishes. That order matters, because the button and knob lookups search the open
 * editor, and a new layout is expected on the page only after refreshMeters.
 */
#include "EditorTestSupport.h"
#include "editor/ZoneTexts.h"
#include "ui/HintBar.h"
#include "ui/Hints.h"


namespace
{
    // Adds a host's layout change and a search for the open zone's knobs to the shared fixture.
    class EditorZones : public kvtest::EditorTest
    {
    protected:
        /** Prepares the processor for a bed, so it publishes that layout as a host would make it. */
        void runOn (const juce::AudioChannelSet& set)
        {
            // Input and output get the same set, so the index under test describes both sides.
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (set);
            layout.outputBuses.add (set);
            // A failed ASSERT leaves only this helper, not the calling test: the processor is then
            // not prepared for the refused layout, and the test's own checks run on.
            ASSERT_TRUE (processor.setBusesLayout (layout)) << set.getDescription();
            processor.prepareToPlay (48000.0, 256);
        }

        // Picks the open zone's knobs by place, not by id: row y 380, left of x 1082, both
        // relative to each knob's parent. A test can thus see which knobs a zone really shows. If
        // the page layout moves that row, these numbers must move with it. Needs an open editor.
        juce::Array<kvui::Knob*> visibleZoneKnobs()
        {
            juce::Array<kvui::Knob*> result;

            // The result keeps the child order of the component tree, which the tests rely on when
            // they take the first or last knob or compare the ids as a list.
            for (auto* knob : all<kvui::Knob> (*editor))
                if (knob->isVisible() && knob->getY() == 380 && knob->getX() < 1082)
                    result.add (knob);

            return result;
        }
    };
}

// Indices 0 to 5 are the layouts the plug-in knows. Surround appears from 2, Rear from 3 and
// Height from 4. The rows 6 and -1 step just past either end and must yield no zone at all.
TEST (ZoneTexts, ZonesFollowTheLayoutsLoudspeakers)
{
    struct Case { int layoutIndex; bool front, surround, rear, height; };

    const Case cases[] = {
        { 0, true, false, false, false },    // mono: the centre is Front
        { 1, true, false, false, false },    // stereo
        { 2, true, true, false, false },     // 5.1: Ls and Rs are Surround
        { 3, true, true, true, false },
        { 4, true, true, true, true },
        { 5, true, true, true, true },
        { 6, false, false, false, false },   // a layout the plug-in does not know
        { -1, false, false, false, false },
    };

    for (const auto& c : cases)
    {
        // The second argument is the zone number used throughout these tests: 0 Front, 1 Surround,
        // 2 Rear, 3 Height.
        EXPECT_EQ (c.front, kvedit::hasZone (c.layoutIndex, 0)) << c.layoutIndex;
        EXPECT_EQ (c.surround, kvedit::hasZone (c.layoutIndex, 1)) << c.layoutIndex;
        EXPECT_EQ (c.rear, kvedit::hasZone (c.layoutIndex, 2)) << c.layoutIndex;
        EXPECT_EQ (c.height, kvedit::hasZone (c.layoutIndex, 3)) << c.layoutIndex;
    }
}

// Each row checks three texts for one zone: the wet meter's caption, the detail header and the
// button. Only Front's button lists its speakers; the other three keep the zone's name.
TEST (ZoneTexts, CaptionsHeadersAndButtonsNameTheSpeakersOfTheLayout)
{
    // A zone the layout lacks keeps the full bed's names: the channels the host does not have.
    struct Case { int layoutIndex; int zone; const char* wetRow; const char* header; const char* button; };

    // Some literals are split before a C because C is a hex digit: unsplit, it would be read as
    // part of the escape \xb7. L and R are not hex digits and need no split. Rows 2/1 and 3/1 show
    // one zone renamed by layout, Ls and Rs against Lss and Rss, while 2/2 shows Rear keeping its
    // names on a bed without it.
    const Case cases[] = {
        { 0, 0, "FRONT  C", "Front  \xc2\xb7  C", "C" },
        { 0, 1, "SURROUND  LSS\xc2\xb7RSS", "Surround  \xc2\xb7  Lss \xc2\xb7 Rss", "SURROUND" },
        { 1, 0, "FRONT  L\xc2\xb7R", "Front  \xc2\xb7  L \xc2\xb7 R", "L \xc2\xb7 R" },
        { 1, 3, "HEIGHT  LTF\xc2\xb7RTF\xc2\xb7LTR\xc2\xb7RTR", "Height  \xc2\xb7  Ltf \xc2\xb7 Rtf \xc2\xb7 Ltr \xc2\xb7 Rtr", "HEIGHT" },
        { 2, 0, "FRONT  L\xc2\xb7""C\xc2\xb7R", "Front  \xc2\xb7  L \xc2\xb7 C \xc2\xb7 R", "L \xc2\xb7 C \xc2\xb7 R" },
        { 2, 1, "SURROUND  LS\xc2\xb7RS", "Surround  \xc2\xb7  Ls \xc2\xb7 Rs", "SURROUND" },
        { 2, 2, "REAR  LRS\xc2\xb7RRS", "Rear  \xc2\xb7  Lrs \xc2\xb7 Rrs", "REAR" },
        { 3, 1, "SURROUND  LSS\xc2\xb7RSS", "Surround  \xc2\xb7  Lss \xc2\xb7 Rss", "SURROUND" },
        { 3, 2, "REAR  LRS\xc2\xb7RRS", "Rear  \xc2\xb7  Lrs \xc2\xb7 Rrs", "REAR" },
        { 4, 3, "HEIGHT  LTM\xc2\xb7RTM", "Height  \xc2\xb7  Ltm \xc2\xb7 Rtm", "HEIGHT" },
        { 5, 0, "FRONT  L\xc2\xb7""C\xc2\xb7R", "Front  \xc2\xb7  L \xc2\xb7 C \xc2\xb7 R", "L \xc2\xb7 C \xc2\xb7 R" },
        { 5, 1, "SURROUND  LSS\xc2\xb7RSS", "Surround  \xc2\xb7  Lss \xc2\xb7 Rss", "SURROUND" },
        { 5, 3, "HEIGHT  LTF\xc2\xb7RTF\xc2\xb7LTR\xc2\xb7RTR", "Height  \xc2\xb7  Ltf \xc2\xb7 Rtf \xc2\xb7 Ltr \xc2\xb7 Rtr", "HEIGHT" },
        { 6, 0, "FRONT  L\xc2\xb7""C\xc2\xb7R", "Front  \xc2\xb7  L \xc2\xb7 C \xc2\xb7 R", "L \xc2\xb7 C \xc2\xb7 R" },
    };

    for (const auto& c : cases)
    {
        // The expected texts hold UTF-8 bytes beyond ASCII, so they go through fromUTF8; the plain
        // String constructor is meant for ASCII.
        EXPECT_EQ (juce::String::fromUTF8 (c.wetRow), kvedit::zoneWetCaption (c.zone, c.layoutIndex)) << c.layoutIndex << "/" << c.zone;
        EXPECT_EQ (juce::String::fromUTF8 (c.header), kvedit::zoneDetailName (c.zone, c.layoutIndex)) << c.layoutIndex << "/" << c.zone;
        EXPECT_EQ (juce::String::fromUTF8 (c.button), kvedit::zoneButtonText (c.zone, c.layoutIndex)) << c.layoutIndex << "/" << c.zone;
    }
}

TEST (ZoneTexts, HintsNameTheSpeakersAndADisabledZoneSaysWhy)
{
    // A null ja means that only the English text of the row is compared.
    struct Case { int layoutIndex; const char* id; const char* en; const char* ja; };

    const auto* const reasonEn = "This host layout has no such channels.";
    const auto* const reasonJa = "\xe3\x81\x93\xe3\x81\xae\xe3\x83\x9b\xe3\x82\xb9\xe3\x83\x88\xe3\x81\xae\xe3\x83\xac\xe3\x82\xa4\xe3\x82\xa2\xe3\x82\xa6\xe3\x83\x88\xe3\x81\xab\xe3\x81\xaf"
                                 "\xe3\x81\x93\xe3\x81\xae\xe3\x83\x81\xe3\x83\xa3\xe3\x83\xb3\xe3\x83\x8d\xe3\x83\xab\xe3\x81\x8c\xe3\x81\x82\xe3\x82\x8a\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93\xe3\x80\x82";

    // A missing zone alters hints in two ways. A zone button's hint is replaced by the reason, as
    // for act:zone2 on layout 2, while a parameter's hint keeps its text and gets the reason
    // appended, as for rearHighCut. A hint tied to no zone, such as dryWet, stays as it is.
    const Case cases[] = {
        { 2, "act:zone1", "Opens the SURROUND (Ls/Rs) zone detail.", "\xe3\x82\xb5\xe3\x83\xa9\xe3\x82\xa6\xe3\x83\xb3\xe3\x83\x89\xef\xbc\x88Ls/Rs\xef\xbc\x89\xe3\x82\xbe\xe3\x83\xbc\xe3\x83\xb3\xe3\x81\xae\xe8\xa9\xb3\xe7\xb4\xb0\xe3\x82\x92\xe9\x96\x8b\xe3\x81\x8d\xe3\x81\xbe\xe3\x81\x99\xe3\x80\x82" },
        { 2, "act:zone2", reasonEn, reasonJa },
        { 6, "act:zone0", reasonEn, reasonJa },
        { 4, "act:zone3", "Opens the HEIGHT (Ltm/Rtm) zone detail.", nullptr },
        { 1, "act:zone0", "Opens the FRONT (L/R) zone detail.", nullptr },
        { 0, "frontDecay", "Front (C) reverb time of this zone, 0.1-12 s.", nullptr },
        { 4, "heightPreDelay", "Height (Ltm/Rtm) pre-delay, 0-200 ms: the gap between the direct sound and this zone's reflections.", nullptr },
        { 2, "rearHighCut", "Rear (Lrs/Rrs) high cut of this zone, 500 Hz-20 kHz. This host layout has no such channels.", nullptr },
        { 5, "act:zone3", "Opens the HEIGHT (Ltf/Rtf/Ltr/Rtr) zone detail.", nullptr },
        { 5, "dryWet", "Balance between the dry input and the nimbrel, 0-100 %.", nullptr },
    };

    for (const auto& c : cases)
    {
        // Fresh strings for each row, so a text left from the row before cannot pass as this
        // one's.
        juce::String en, ja;
        ASSERT_TRUE (kvui::hintFor (c.id, kvedit::zoneSpeakersForHints (c.layoutIndex), en, ja)) << c.id;
        EXPECT_EQ (juce::String::fromUTF8 (c.en), en) << c.layoutIndex << " " << c.id;

        if (c.ja != nullptr)
        {
            EXPECT_EQ (juce::String::fromUTF8 (c.ja), ja) << c.layoutIndex << " " << c.id;
        }
    }

    // The full bed's texts are the guide's own table rows.
    for (int zone = 0; zone < 4; ++zone)
    {
        const auto id = "act:zone" + juce::String (zone);
        auto* row = kvui::kNimbrelHints;

        // The table ends with a row whose id is null. That test comes first, so the end row's id
        // is never compared.
        while (row->id != nullptr && id != row->id)
            ++row;

        // Stops the test if the search ran to the end row, before its texts are read below.
        ASSERT_NE (nullptr, row->id) << id;
        juce::String en, ja;
        // With the speakers of layout 5 the hint must equal the table row exactly. Whoever rewords
        // a zone row must keep its speaker names in step with zoneSpeakersForHints.
        ASSERT_TRUE (kvui::hintFor (id, kvedit::zoneSpeakersForHints (5), en, ja));
        EXPECT_EQ (juce::String::fromUTF8 (row->en), en);
        EXPECT_EQ (juce::String::fromUTF8 (row->ja), ja);
    }
}

// One editor stays open while the layout changes three times, so this checks the update of
// existing controls and not just their first state.
TEST_F (EditorZones, TheZoneTooltipsTheHintBarAndTheFrontButtonFollowTheHostLayout)
{
    auto& e = openEditor();
    auto* hints = all<kvui::HintBar> (e).getFirst();
    ASSERT_NE (nullptr, hints);

    runOn (juce::AudioChannelSet::create5point1());
    e.refreshMeters();   // as the editor's next tick would
    e.showHint ("act:zone2");
    EXPECT_EQ (juce::String ("This host layout has no such channels."), hints->hintEn) << "Rear is disabled on 5.1";
    // Including the separator in the prefix proves that the English part ends there, with no
    // reason appended. What follows it is not compared.
    EXPECT_TRUE (button ("act:zone1").getTooltip().startsWith ("Opens the SURROUND (Ls/Rs) zone detail.  |  "));
    EXPECT_TRUE (button ("act:zone2").getTooltip().startsWith ("This host layout has no such channels.  |  "));

    // A layout change while a hint shows rewrites it without the mouse moving.
    e.showHint ("act:zone0");
    runOn (juce::AudioChannelSet::stereo());
    // showHint is not called again, so refreshMeters alone has to replace the shown text.
    e.refreshMeters();
    EXPECT_EQ (juce::String ("Opens the FRONT (L/R) zone detail."), hints->hintEn);
    EXPECT_EQ (juce::String::fromUTF8 ("L \xc2\xb7 R"), button ("act:zone0").getButtonText());
    // The lookup ignores visibility, so a detail knob's tooltip can be read while the page is
    // still compact.
    EXPECT_TRUE (find<kvui::Knob> (e, "frontEr")->slider.getTooltip().startsWith ("Front (L/R) early-reflection level"));

    runOn (juce::AudioChannelSet::create7point1point2());
    e.refreshMeters();
    EXPECT_TRUE (button ("act:zone3").getTooltip().startsWith ("Opens the HEIGHT (Ltm/Rtm) zone detail."));
    EXPECT_EQ (juce::String::fromUTF8 ("L \xc2\xb7 C \xc2\xb7 R"), button ("act:zone0").getButtonText());
}

TEST_F (EditorZones, ButtonsAndKnobsAreEnabledForTheZonesTheHostLayoutHas)
{
    using Set = juce::AudioChannelSet;

    struct Case { Set set; std::array<bool, 4> enabled; };

    // The rows only ever add zones. The way back, from enabled to disabled, is covered by the
    // unknown index at the end.
    const Case cases[] = {
        { Set::stereo(), { true, false, false, false } },
        { Set::create5point1(), { true, true, false, false } },
        { Set::create7point1point2(), { true, true, true, true } },
        { Set::create7point1point4(), { true, true, true, true } },
    };

    auto& e = openEditor();
    e.setExpanded (true);

    for (const auto& c : cases)
    {
        runOn (c.set);
        e.refreshMeters();   // as the editor's next tick would

        for (int z = 0; z < 4; ++z)
        {
            EXPECT_EQ (c.enabled[(size_t) z], button ("act:zone" + juce::String (z)).isEnabled()) << c.set.getDescription() << " zone " << z;

            // Zones the layout lacks are selected too. On stereo, if selecting zone 1 left Front
            // open, Front's enabled knobs would fail the check below.
            e.selectZone (z);
            for (auto* knob : visibleZoneKnobs())
                EXPECT_EQ (c.enabled[(size_t) z], knob->isEnabled()) << c.set.getDescription() << " zone " << z;
        }
    }

    // An index the editor does not know disables every zone.
    published().layoutIndex = 17;
    // The index was written by hand, so nothing may prepare the processor between that write and
    // this refresh, or the published index could change again.
    e.refreshMeters();

    for (int z = 0; z < 4; ++z)
        EXPECT_FALSE (button ("act:zone" + juce::String (z)).isEnabled()) << z;
}

TEST_F (EditorZones, SurroundShowsSevenKnobsAndTheLinkToggle)
{
    auto& e = openEditor();
    e.setExpanded (true);
    // The same toggle is checked for each zone, so selectZone must show and hide it, not rebuild
    // it.
    auto* link = find<kvui::Toggle> (e, "surroundPreDelayLink");
    ASSERT_NE (nullptr, link);

    e.selectZone (1);
    auto knobs = visibleZoneKnobs();
    // An assertion, because the last knob is dereferenced below.
    ASSERT_EQ (7, knobs.size());

    juce::StringArray ids;
    for (auto* knob : knobs)
        ids.add (kvui::hintIdOf (*knob));

    // Surround has a left and a right pre-delay, which makes seven knobs. The list is in child
    // order.
    EXPECT_EQ (juce::StringArray ({ "surroundPreDelayL", "surroundPreDelayR", "surroundEr", "surroundLate",
                                    "surroundDecay", "surroundLowCut", "surroundHighCut" }), ids);
    EXPECT_EQ (958, knobs.getLast()->getX());
    EXPECT_TRUE (link->isVisible());
    EXPECT_EQ (juce::String ("PRE-DELAY L/R LINK"), link->getButtonText());

    for (int zone : { 0, 2, 3 })
    {
        e.selectZone (zone);
        // Six, as there is no separate left and right pre-delay: Rear, for one, has just
        // rearPreDelay.
        EXPECT_EQ (6, visibleZoneKnobs().size()) << zone;
        EXPECT_FALSE (link->isVisible()) << zone;
    }
}

TEST_F (EditorZones, AZoneClickWhileCompactExpandsAndLightsOnlyThatButton)
{
    auto& e = openEditor();
    // The test means something only from the compact form: the click itself must do the expanding.
    ASSERT_FALSE (e.isExpanded());

    for (int z = 0; z < 4; ++z)
        EXPECT_FALSE (button ("act:zone" + juce::String (z)).getToggleState()) << "no zone is lit at first";

    runOn (juce::AudioChannelSet::create7point1point4());
    e.refreshMeters();   // as the editor's next tick would: the layout enables the zone
    ASSERT_TRUE (kvtest::click (button ("act:zone2")));

    EXPECT_TRUE (e.isExpanded());
    EXPECT_EQ (2, e.getSelectedZone());

    for (int z = 0; z < 4; ++z)
        EXPECT_EQ (z == 2, button ("act:zone" + juce::String (z)).getToggleState()) << z;

    const auto knobs = visibleZoneKnobs();
    ASSERT_EQ (6, knobs.size());
    // Three zones show six knobs, so the count alone would not tell Rear from Front or Height; the
    // first knob's id does.
    EXPECT_EQ (juce::String ("rearPreDelay"), kvui::hintIdOf (*knobs.getFirst()));
}
