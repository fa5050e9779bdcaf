/*
 * Checks the A/B comparison through the processor: selectABSlot stores the slot being left and
 * recalls the other, and copyActiveABSlotToOther fills the other without switching. The tests read
 * the slots through a const reference and watch with HostNotifications which parameters are
 * written. Part of the work, such as applying a preset or marking it as Custom, is done later by
 * the processor's timer, so several tests wait with runUntil or pumpSeveralTicks before they look.
 */
#include "FactoryPresets.h"
#include "StateTestSupport.h"

using namespace kvtest;

namespace
{
    // Both references point into the base class's processor, which is built before them. The slots
    // are const here, so a test can change them only through the processor.
    class ABStateTest : public ProcessorTest
    {
    protected:
        const kvui::ABState& ab = processor.getABState();
        juce::AudioProcessorValueTreeState& tree = processor.getParameters();
    };

    // Keeps the slot's own order, so a comparison also checks the order in which parameters are
    // stored.
    juce::StringArray idsOf (const kvui::ABState::Slot& slot)
    {
        juce::StringArray ids;

        for (const auto& pair : slot)
            ids.add (pair.first);

        return ids;
    }
}

TEST_F (ABStateTest, FreshInstanceHasTwoEmptySlotsWithAActive)
{
    EXPECT_EQ (ab.getActiveSlot(), 0);
    EXPECT_FALSE (ab.isSlotValid (0));
    EXPECT_FALSE (ab.isSlotValid (1));
    EXPECT_TRUE (ab.getSlot (0).empty());
    EXPECT_TRUE (ab.getSlot (1).empty());
}

TEST_F (ABStateTest, FirstSwitchToBCopiesAAndChangesNothing)
{
    const auto before = allValues (processor);
    // Made after the values are noted and before the switch, so whatever it records comes from the
    // switch.
    HostNotifications host (processor);

    processor.selectABSlot (1);

    EXPECT_EQ (ab.getActiveSlot(), 1);
    EXPECT_TRUE (ab.isSlotValid (0));
    EXPECT_TRUE (ab.isSlotValid (1));
    // B has never been filled, so it starts as a copy of A. Recalling it therefore has no
    // difference to write.
    EXPECT_EQ (ab.getSlot (0), ab.getSlot (1));
    EXPECT_EQ (allValues (processor), before);
    EXPECT_TRUE (host.changed.isEmpty());

    // Every parameter but the internal bypass, in host order.
    juce::StringArray expected;

    // The cast reaches the host's list of parameters; the processor's own getParameters returns
    // the value tree state instead.
    for (auto* p : static_cast<juce::AudioProcessor&> (processor).getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged->getParameterID() != "bypass")
            expected.add (ranged->getParameterID());

    EXPECT_EQ (idsOf (ab.getSlot (0)), expected);
    // Pins the number of stored parameters. Adding or removing one has to change this figure too.
    EXPECT_EQ (expected.size(), 44);
}

TEST_F (ABStateTest, SwitchingRecallsEachSlotInBothDirections)
{
    processor.selectABSlot (1);
    setPlain (processor, "dryWet", 61.0f);
    setPlain (processor, "frontDecay", 4.2f);
    setPlain (processor, "lfeMode", 1.0f);
    // The Custom mark comes from the timer, not from setPlain. Without this wait the preset would
    // still be equal in both slots, and the count of four writes below would not hold.
    ASSERT_TRUE (runUntil ([&] { return (int) plain (processor, "preset") == kvnb::kCustomPresetIndex; }))
        << "B is now Custom, A still holds factory preset 0";

    HostNotifications host (processor);
    processor.selectABSlot (0);

    // A was stored on the first switch, before the edits, so it brings back the values of factory
    // preset 0.
    EXPECT_FLOAT_EQ (plain (processor, "dryWet"), 35.0f);
    EXPECT_FLOAT_EQ (plain (processor, "frontDecay"), 2.4f);
    EXPECT_FLOAT_EQ (plain (processor, "lfeMode"), 0.0f);
    EXPECT_EQ (host.changed.size(), 4) << "only the parameters that differ are written: three values and the preset";
    EXPECT_EQ (host.gestures, 4) << "one host gesture per recalled parameter";

    processor.selectABSlot (1);
    EXPECT_FLOAT_EQ (plain (processor, "dryWet"), 61.0f);
    EXPECT_FLOAT_EQ (plain (processor, "frontDecay"), 4.2f);
    EXPECT_FLOAT_EQ (plain (processor, "lfeMode"), 1.0f);

    // Any index above 0 means B, anything else A.
    processor.selectABSlot (-7);
    EXPECT_EQ (ab.getActiveSlot(), 0);
    processor.selectABSlot (5);
    EXPECT_EQ (ab.getActiveSlot(), 1);
}

TEST_F (ABStateTest, PressingTheActiveSlotDoesNothing)
{
    // A is active from the start, so selecting it is no switch and must not fill it.
    HostNotifications host (processor);
    processor.selectABSlot (0);
    EXPECT_FALSE (ab.isSlotValid (0)) << "no capture";
    EXPECT_TRUE (ab.getSlot (0).empty());

    processor.selectABSlot (1);
    const auto storedB = ab.getSlot (1);
    // Edits B after it was stored, so the live value and the stored one differ; a second capture
    // would show up in the slot, and a recall would undo the 1.4.
    setPlain (processor, "roomSize", 1.4f);
    host.changed.clear();

    processor.selectABSlot (1);
    EXPECT_EQ (ab.getSlot (1), storedB) << "the active slot is not captured again";
    EXPECT_TRUE (host.changed.isEmpty());
    EXPECT_FLOAT_EQ (plain (processor, "roomSize"), 1.4f);
}

TEST_F (ABStateTest, BypassIsNeverStoredNorSwitched)
{
    // Bypass is on while A is stored and off when A is recalled. Had the slot held it, the recall
    // would switch it on again.
    setPlain (processor, "bypass", 1.0f);
    processor.selectABSlot (1);
    EXPECT_FLOAT_EQ (plain (processor, "bypass"), 1.0f);

    setPlain (processor, "bypass", 0.0f);
    setPlain (processor, "dryWet", 80.0f);
    processor.selectABSlot (0);
    EXPECT_FLOAT_EQ (plain (processor, "bypass"), 0.0f);
    EXPECT_FLOAT_EQ (plain (processor, "dryWet"), 35.0f);

    processor.copyActiveABSlotToOther();

    for (int s = 0; s < 2; ++s)
        EXPECT_FALSE (idsOf (ab.getSlot (s)).contains ("bypass"));
}

TEST_F (ABStateTest, CopyThenSwitchChangesNothingAudible)
{
    setPlain (processor, "outputTrim", -4.5f);
    setPlain (processor, "rearLowCut", 180.0f);

    processor.copyActiveABSlotToOther();
    // Listens only from here, after the copy, so the test sees the switch alone.
    HostNotifications host (processor);
    EXPECT_EQ (ab.getActiveSlot(), 0);
    EXPECT_TRUE (ab.isSlotValid (0));
    EXPECT_TRUE (ab.isSlotValid (1));

    const auto before = allValues (processor);
    processor.selectABSlot (1);

    EXPECT_EQ (allValues (processor), before);
    EXPECT_TRUE (host.changed.isEmpty());
}

TEST_F (ABStateTest, RestoredSlotSkipsUnknownAndKeepsUnlistedParameters)
{
    const auto& dryWet = parameter (processor, "dryWet");
    const auto before = allValues (processor);

    // As a state from another version could hold it; a comparison of its own, since
    // the processor's slots change only through its methods.
    kvui::ABState restored { juce::StringArray { "bypass" } };
    // Values in a slot are normalised to 0 to 1, hence the conversion of 70. The second dryWet
    // entry, with 0, must lose to the first.
    restored.setSlot (1, { { "dryWet", dryWet.convertTo0to1 (70.0f) }, { "someFutureKnob", 0.25f },
                     { "bypass", 1.0f }, { "dryWet", 0.0f } }, true);

    EXPECT_EQ (idsOf (restored.getSlot (1)), juce::StringArray ({ "dryWet", "someFutureKnob" }))
        << "the excluded and the repeated entry are dropped, the unknown one kept";

    restored.select (tree, 1);

    // The slot lists only dryWet among the known parameters, so that alone may move; all others
    // keep their values rather than falling back to a default.
    auto expected = before;
    expected["dryWet"] = 70.0f;
    EXPECT_EQ (allValues (processor), expected);
}

TEST_F (ABStateTest, RecalledFactoryPresetIsWrittenAfterTheSlot)
{
    processor.selectABSlot (1);
    setPlain (processor, "preset", 4.0f);
    // The switch back must wait until the preset has been applied, so that B is stored with the
    // values of preset 4.
    ASSERT_TRUE (runUntil ([&] { return processor.getCurrentPresetIndex() == 4; }));

    processor.selectABSlot (0);
    ASSERT_TRUE (runUntil ([&] { return processor.getCurrentPresetIndex() == 0; }));
    // Gives the timer time to react to the recalled values. A late write, or a false change to
    // Custom, would show only now.
    pumpSeveralTicks();
    EXPECT_EQ ((int) plain (processor, "preset"), 0);
    EXPECT_FLOAT_EQ (plain (processor, "masterReverbTime"), 2.4f);

    processor.selectABSlot (1);
    // The preset index and the reverb time must arrive together again: 4 with 4.8 s here, 0 with
    // 2.4 s above.
    ASSERT_TRUE (runUntil ([&] { return processor.getCurrentPresetIndex() == 4; }));
    pumpSeveralTicks();
    EXPECT_EQ ((int) plain (processor, "preset"), 4);
    EXPECT_FLOAT_EQ (plain (processor, "masterReverbTime"), 4.8f);
    EXPECT_FLOAT_EQ (processor.getReferenceReverbTimeSec(), 4.8f);
}

TEST_F (ABStateTest, AValueMovedJustBeforeACaptureIsKeptAsCustom)
{
    // The capture comes before the processor's timer has seen the moved value, as when a host
    // automates a knob and the user presses B or COPY straight after.
    const struct
    {
        const char* name;
        std::function<void (KorvaneNimbrelProcessor&)> captureThenRecall;
    } cases[] = {
        { "switch to B and back", [] (KorvaneNimbrelProcessor& p) { p.selectABSlot (1); pumpSeveralTicks(); p.selectABSlot (0); } },
        { "copy A to B, then switch to B", [] (KorvaneNimbrelProcessor& p) { p.copyActiveABSlotToOther(); pumpSeveralTicks(); p.selectABSlot (1); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new processor for each case, so that slots filled by one do not affect the other.
        KorvaneNimbrelProcessor fresh;
        pumpSeveralTicks();
        ASSERT_EQ ((int) plain (fresh, "preset"), 0);

        setPlain (fresh, "dryWet", 61.0f);
        // Nothing is pumped between the edit and this call. The slot could thus pair the moved 61
        // with preset index 0, and recalling that index would load the factory value of 35 over
        // it.
        c.captureThenRecall (fresh);
        pumpSeveralTicks();

        EXPECT_FLOAT_EQ (plain (fresh, "dryWet"), 61.0f) << "the recalled slot reloaded the factory preset";
        EXPECT_EQ ((int) plain (fresh, "preset"), kvnb::kCustomPresetIndex);
    }
}
