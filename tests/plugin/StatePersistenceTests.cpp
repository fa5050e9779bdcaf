/*
 * Checks that a processor's saved state brings back parameter values, both A/B slots, the active
 * slot, the view flag and the master references, and that the reloaded instance sounds alike.
 * Tests move parameters, turn the instance into a memory block with save, sometimes edit that
 * block as XML and wrap it again, then load it and compare. Preset and link changes made by the
 * timer happen while the message loop is pumped, so whether a test pumps before or after save and
 * load is part of what it checks. The audio tests send an impulse through prepared instances and
 * compare the rendered buffers.
 */
#include "FactoryPresets.h"
#include "StateTestSupport.h"

using namespace kvtest;

namespace
{
    using StatePersistenceTest = ProcessorTest;

    /** The saved document of an instance, for editing before it is loaded somewhere. */
    std::unique_ptr<juce::XmlElement> savedXml (KorvaneNimbrelProcessor& p)
    {
        return xmlOf (save (p));
    }

    // Preparation and every processBlock call share this size, so no block is larger than the one
    // announced to prepareToPlay.
    constexpr int blockSize = 512;

    // The channel layout has to be set before prepareToPlay. The 48 kHz rate is also assumed
    // wherever these tests turn seconds into sample positions.
    void prepareStereo (KorvaneNimbrelProcessor& p)
    {
        p.setPlayConfigDetails (2, 2, 48000.0, blockSize);
        p.prepareToPlay (48000.0, blockSize);
    }

    /** An impulse through about a second of 48 kHz stereo blocks on a running instance. */
    juce::AudioBuffer<float> impulseThroughRunning (KorvaneNimbrelProcessor& p)
    {
        // 96 blocks of 512 samples are 49152 samples, or 1.024 s; the windows compared by the last
        // test must end before that.
        constexpr int numBlocks = 96;
        juce::AudioBuffer<float> heard (2, blockSize * numBlocks);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;

        for (int b = 0; b < numBlocks; ++b)
        {
            // processBlock works in place, so the block still holds the previous output. Without
            // clearing it, the tail would be fed back in as new input.
            block.clear();

            if (b == 0)
                for (int c = 0; c < 2; ++c)
                    block.setSample (c, 0, 1.0f);

            p.processBlock (block, midi);

            for (int c = 0; c < 2; ++c)
                heard.copyFrom (c, b * blockSize, block, c, 0, blockSize);
        }

        return heard;
    }

    /** An impulse into a freshly prepared instance: the tail a host hears. */
    juce::AudioBuffer<float> renderImpulse (KorvaneNimbrelProcessor& p)
    {
        // Preparing here makes the impulse the first audio after preparation. Callers load or set
        // the state beforehand, so this covers a state that is already in place when playback
        // starts.
        prepareStereo (p);
        auto heard = impulseThroughRunning (p);
        p.releaseResources();
        return heard;
    }

    /** Blocks of noise or silence, as a host plays them before the impulse. */
    void play (KorvaneNimbrelProcessor& p, double seconds, float noiseLevel)
    {
        // The fixed seed gives the same noise on every run, so a comparison made afterwards is
        // repeatable.
        juce::Random random (7);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;

        // The cast drops a partial block: 1 s is 93.75 blocks and plays 93, while 16 s plays
        // exactly 1500.
        for (int b = 0; b < static_cast<int> (seconds * 48000.0 / blockSize); ++b)
        {
            // nextFloat lies in 0 to 1, which this maps to plus or minus noiseLevel; a level of 0
            // gives silence. The block is refilled each time because processBlock has overwritten
            // it.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (c, i, noiseLevel * (2.0f * random.nextFloat() - 1.0f));

            p.processBlock (block, midi);
        }
    }

    // Channel count and length come from the first buffer, so the second must be at least as
    // large. Buffers from the impulse helpers all have the same size.
    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float largest = 0.0f;

        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                largest = juce::jmax (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));

        return largest;
    }

    /** "Cathedral Space" sets the references (4.8 s, 34 ms); the master controls then
        scale and offset every zone against them. */
    bool loadCathedralAndMoveTheMasters (KorvaneNimbrelProcessor& p)
    {
        setPlain (p, "preset", 4.0f);

        // The preset's values arrive while the loop is pumped. Moving the masters before that
        // would let the preset overwrite them.
        if (! runUntil ([&] { return std::abs (plain (p, "masterReverbTime") - 4.8f) < 1.0e-4f; }))
            return false;

        // Both values differ clearly from the references: 6.0 s is 1.25 times 4.8 s, and 50 ms is
        // 16 ms above 34 ms.
        setPlain (p, "masterReverbTime", 6.0f);
        setPlain (p, "masterPreDelay", 50.0f);
        // Waiting for Custom makes sure a following save does not pair the preset's index with
        // values that no longer match it.
        return runUntil ([&] { return (int) plain (p, "preset") == kvnb::kCustomPresetIndex; });
    }

    // Returns the first match, still owned by root, or null when no PARAM child has exactly this
    // id.
    juce::XmlElement* paramElement (juce::XmlElement& root, const juce::String& id)
    {
        for (auto* child : root.getChildWithTagNameIterator ("PARAM"))
            if (child->getStringAttribute ("id") == id)
                return child;

        return nullptr;
    }
}

TEST_F (StatePersistenceTest, RoundTripIntoAFreshInstance)
{
    setPlain (processor, "dryWet", 55.0f);
    setPlain (processor, "heightHighCut", 7000.0f);
    setPlain (processor, "lfeMode", 1.0f);
    // The values for slot A are recorded only after the preset has turned Custom, since the preset
    // index is one of the values compared later.
    ASSERT_TRUE (runUntil ([&] { return (int) plain (processor, "preset") == kvnb::kCustomPresetIndex; }));
    const auto valuesOnA = allValues (processor);

    // Leaving slot A stores its values, so the edits that follow belong to B and the two slots
    // differ in the saved document.
    processor.selectABSlot (1);
    setPlain (processor, "roomSize", 1.37f);
    setPlain (processor, "surroundPreDelayR", 61.5f);
    setPlain (processor, "bypass", 1.0f);
    processor.setUiExpanded (true);
    pumpSeveralTicks();

    const auto state = save (processor);
    const auto saved = observe (processor);

    KorvaneNimbrelProcessor restored;
    load (restored, state);

    // Compared before any pumping: the load has to be complete when setStateInformation returns,
    // without help from the timer.
    EXPECT_EQ (observe (restored), saved);
    EXPECT_EQ (restored.getABState().getActiveSlot(), 1);
    EXPECT_TRUE (restored.getABState().isSlotValid (0));
    EXPECT_TRUE (restored.getABState().isSlotValid (1));
    EXPECT_TRUE (restored.isUiExpanded());
    EXPECT_FLOAT_EQ (plain (restored, "roomSize"), 1.37f);

    pumpSeveralTicks();
    EXPECT_EQ (allValues (restored), saved.values) << "the load makes the preset logic write nothing";

    restored.selectABSlot (0);
    auto expectedA = valuesOnA;
    expectedA["bypass"] = 1.0f;   // not part of a slot
    EXPECT_EQ (allValues (restored), expectedA);

    // Going back to B shows that visiting A stored B's values on the way out instead of losing
    // them.
    restored.selectABSlot (1);
    EXPECT_EQ (allValues (restored), saved.values);
}

TEST_F (StatePersistenceTest, SavingRefreshesTheActiveSlotOnly)
{
    const auto& ab = processor.getABState();
    processor.selectABSlot (1);
    // These are copies, while ab refers to the live slots; the last two checks rely on that to
    // notice a save that alters the instance.
    const auto slotA = ab.getSlot (0);
    const auto slotBBefore = ab.getSlot (1);
    setPlain (processor, "duckerThreshold", -50.0f);

    const auto state = save (processor);

    // The saved document carries the refreshed active slot; the save itself is a
    // pure read, so the instance's own slots stay as they were.
    KorvaneNimbrelProcessor restored;
    load (restored, state);
    const auto& saved = restored.getABState();

    EXPECT_EQ (saved.getSlot (0), slotA);
    auto refreshed = ab.getSlot (1);
    // Builds the expected slot by capturing the live parameters into a copy, leaving the
    // instance's own slot B untouched.
    ab.capture (processor.getParameters(), refreshed);
    EXPECT_EQ (saved.getSlot (1), refreshed);
    // Proves the threshold move really changes the slot; otherwise the equality above would also
    // hold for a save that refreshed nothing.
    EXPECT_NE (refreshed, slotBBefore);
    EXPECT_EQ (ab.getSlot (0), slotA);
    EXPECT_EQ (ab.getSlot (1), slotBBefore);
}

TEST_F (StatePersistenceTest, StateSavedOnAFactoryPresetReloadsWithoutWritingIt)
{
    setPlain (processor, "preset", 2.0f);
    // The parameter reads 2 as soon as it is set, so the wait is on the processor's own index.
    // Trim and release are moved afterwards, because applying the preset resets them.
    ASSERT_TRUE (runUntil ([&] { return processor.getCurrentPresetIndex() == 2; }));
    setPlain (processor, "outputTrim", -7.5f);   // not compared, so the preset holds
    setPlain (processor, "duckerRelease", 900.0f);
    pumpSeveralTicks();
    ASSERT_EQ ((int) plain (processor, "preset"), 2);

    KorvaneNimbrelProcessor restored;
    HostNotifications host (restored);
    load (restored, save (processor));
    EXPECT_EQ (restored.getCurrentPresetIndex(), 2);

    // Notifications sent by the load itself are discarded, so only writes made by later timer
    // ticks count.
    host.changed.clear();
    pumpSeveralTicks();

    EXPECT_TRUE (host.changed.isEmpty()) << "a write of the preset would reset trim and ducker release";
    EXPECT_FLOAT_EQ (plain (restored, "outputTrim"), -7.5f);
    EXPECT_FLOAT_EQ (plain (restored, "duckerRelease"), 900.0f);
    EXPECT_EQ ((int) plain (restored, "preset"), 2);
    EXPECT_EQ (allValues (restored), allValues (processor));
}

TEST_F (StatePersistenceTest, LoadedValuesAwayFromTheirPresetGoCustom)
{
    // Saved before the timer noticed the move: the preset index no longer fits.
    setPlain (processor, "dryWet", 70.0f);
    // Saving without pumping keeps preset index 0 beside a dryWet of 70, a mismatch the next
    // assertion confirms.
    const auto state = save (processor);
    ASSERT_EQ ((int) plain (processor, "preset"), 0);

    KorvaneNimbrelProcessor restored;
    load (restored, state);
    // The restored instance's timer has to resolve the mismatch by changing the index, not by
    // pulling dryWet back to the preset's value.
    ASSERT_TRUE (runUntil ([&] { return (int) plain (restored, "preset") == kvnb::kCustomPresetIndex; }));
    EXPECT_FLOAT_EQ (plain (restored, "dryWet"), 70.0f);
}

TEST_F (StatePersistenceTest, FreshInstanceSavesTheDocumentLayout)
{
    const auto xml = savedXml (processor);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");
    EXPECT_TRUE (xml->hasAttribute ("uiExpanded"));
    EXPECT_FALSE (xml->getBoolAttribute ("uiExpanded"));
    // 45 PARAM children plus the AB element. Adding a parameter changes this count and, unless it
    // is left out of the slots like bypass, the slot attribute count below.
    EXPECT_EQ (xml->getNumChildElements(), 46);
    EXPECT_EQ (xml->getChildByName ("PARAM") , xml->getFirstChildElement());

    auto* abElement = xml->getChildElement (xml->getNumChildElements() - 1);
    ASSERT_NE (abElement, nullptr);
    EXPECT_EQ (abElement->getTagName(), "AB") << "AB is the last child";
    EXPECT_EQ (abElement->getIntAttribute ("active", -1), 0);
    ASSERT_EQ (abElement->getNumChildElements(), 2);

    auto* slotA = abElement->getChildElement (0);
    auto* slotB = abElement->getChildElement (1);
    EXPECT_EQ (slotA->getTagName(), "SLOT");
    EXPECT_EQ (slotA->getIntAttribute ("index", -1), 0);
    EXPECT_TRUE (slotA->getBoolAttribute ("valid"));
    // The two fixed attributes are index and valid; the 44 others are the 45 parameters without
    // bypass.
    EXPECT_EQ (slotA->getNumAttributes(), 2 + 44);
    EXPECT_FALSE (slotA->hasAttribute ("bypass"));
    // Slots store normalised values from 0 to 1, hence getValue here, whereas the PARAM children
    // store plain ones such as 18.0.
    EXPECT_NEAR (slotA->getDoubleAttribute ("dryWet"), parameter (processor, "dryWet").getValue(), 1.0e-7);

    EXPECT_EQ (slotB->getTagName(), "SLOT");
    EXPECT_EQ (slotB->getIntAttribute ("index", -1), 1);
    // The fallback is true, so a missing attribute fails the check instead of passing as false.
    // The fallback of -1 for index and active does the same.
    EXPECT_FALSE (slotB->getBoolAttribute ("valid", true));
    EXPECT_EQ (slotB->getNumAttributes(), 2) << "no parameter attributes";

    // Plain values in the parameter children.
    auto* preDelay = paramElement (*xml, "masterPreDelay");
    ASSERT_NE (preDelay, nullptr);
    EXPECT_DOUBLE_EQ (preDelay->getDoubleAttribute ("value"), 18.0);

    // The parameter tree itself never keeps the slots.
    EXPECT_FALSE (processor.getParameters().state.getChildWithName ("AB").isValid());
}

TEST_F (StatePersistenceTest, StateWithoutSlotsFillsAFromTheLoadedValues)
{
    KorvaneNimbrelProcessor other;
    setPlain (other, "dryWet", 12.0f);
    ASSERT_TRUE (runUntil ([&] { return (int) plain (other, "preset") == kvnb::kCustomPresetIndex; }))
        << "the moved value makes the setting Custom, as in a saved session";
    auto xml = savedXml (other);
    xml->removeChildElement (xml->getChildByName ("AB"), true);

    // The instance had both slots in use, B active.
    processor.selectABSlot (1);
    setPlain (processor, "roomSize", 0.6f);
    // Makes both slots valid before the load, so an invalid B afterwards can only come from the
    // load clearing it.
    processor.copyActiveABSlotToOther();

    load (processor, wrap (*xml));

    const auto& ab = processor.getABState();
    EXPECT_EQ (ab.getActiveSlot(), 0);
    EXPECT_TRUE (ab.isSlotValid (0));
    EXPECT_FALSE (ab.isSlotValid (1));
    EXPECT_FLOAT_EQ (plain (processor, "dryWet"), 12.0f);
    // The loaded document holds the untouched 1.0, so a leftover 0.6 would mean the instance's
    // earlier edit had survived.
    EXPECT_FLOAT_EQ (plain (processor, "roomSize"), 1.0f);

    auto current = ab.getSlot (0);
    // Capturing the live parameters over a copy of slot A must change nothing, which shows that A
    // was filled from the loaded values.
    ab.capture (processor.getParameters(), current);
    EXPECT_EQ (ab.getSlot (0), current);
    expectHealthy (processor);

    // B starts as a copy of A: pressing it changes nothing.
    const auto before = allValues (processor);
    processor.selectABSlot (1);
    EXPECT_EQ (allValues (processor), before);
}

TEST_F (StatePersistenceTest, UnknownAndMissingParametersLoad)
{
    KorvaneNimbrelProcessor other;
    setPlain (other, "erCrossfeed", 77.0f);
    setPlain (other, "dryWet", 90.0f);
    setPlain (other, "rearDecay", 9.0f);
    auto xml = savedXml (other);
    xml->removeChildElement (paramElement (*xml, "dryWet"), true);
    xml->removeChildElement (paramElement (*xml, "rearDecay"), true);

    auto* future = new juce::XmlElement ("PARAM");
    future->setAttribute ("id", "futureKnob");
    future->setAttribute ("value", 3.0);
    // The document takes ownership of the new element. Position 3 puts it among known parameters,
    // so the load has to pass over it and still read those that follow.
    xml->insertChildElement (future, 3);

    // Three distinct values tell the outcomes apart: for dryWet, 90 was removed from the document,
    // 44 is the instance's own and 35 is the default. Only a reset to the default gives 35.
    setPlain (processor, "dryWet", 44.0f);
    setPlain (processor, "rearDecay", 5.0f);
    load (processor, wrap (*xml));

    EXPECT_FLOAT_EQ (plain (processor, "erCrossfeed"), 77.0f);
    EXPECT_FLOAT_EQ (plain (processor, "dryWet"), 35.0f) << "a missing parameter takes its default";
    EXPECT_FLOAT_EQ (plain (processor, "rearDecay"), 3.4f);
    expectHealthy (processor);
}

TEST_F (StatePersistenceTest, DataThatIsNoStateChangesNothing)
{
    setPlain (processor, "dryWet", 64.0f);
    processor.selectABSlot (1);
    processor.setUiExpanded (true);
    const auto before = observe (processor);

    // The binary wrapping stays valid and only the root tag is wrong, so rejection has to come
    // from the tag check.
    auto foreign = savedXml (processor);
    foreign->setTagName ("OTHERPLUGIN");
    const auto foreignBlock = wrap (*foreign);
    const auto valid = save (processor);

    processor.setStateInformation (nullptr, 0);
    processor.setStateInformation (valid.getData(), 0);
    // Eight bytes cover just the two integers that precede the XML text in the binary format, so
    // there is no document to parse.
    processor.setStateInformation (valid.getData(), 8);
    load (processor, foreignBlock);
    load (processor, juce::MemoryBlock());

    EXPECT_EQ (observe (processor), before);
}

TEST_F (StatePersistenceTest, MasterReferencesComeBackWithTheState)
{
    ASSERT_TRUE (loadCathedralAndMoveTheMasters (processor));

    const auto state = save (processor);

    KorvaneNimbrelProcessor restored;
    load (restored, state);
    EXPECT_FLOAT_EQ (restored.getReferenceReverbTimeSec(), 4.8f);
    EXPECT_FLOAT_EQ (restored.getReferencePreDelayMs(), 34.0f);
    // The parameter snapshot must carry the same references as the getters.
    EXPECT_EQ (restored.readParameters().referenceReverbTimeSec, 4.8f);
    EXPECT_EQ (restored.readParameters().referencePreDelayMs, 34.0f);

    // A state from before the references were saved: the loaded master values stand in.
    auto older = xmlOf (state);
    // With both attributes gone, the expected references equal the loaded masters, 6.0 s and 50
    // ms, instead of the preset's 4.8 s and 34 ms.
    older->removeAttribute ("referenceReverbTimeSec");
    older->removeAttribute ("referencePreDelayMs");
    KorvaneNimbrelProcessor fromOlder;
    load (fromOlder, wrap (*older));
    EXPECT_FLOAT_EQ (fromOlder.getReferenceReverbTimeSec(), 6.0f);
    EXPECT_FLOAT_EQ (fromOlder.getReferencePreDelayMs(), 50.0f);
}

TEST_F (StatePersistenceTest, LinkedRightPreDelayKeepsItsLoadedValue)
{
    KorvaneNimbrelProcessor other;
    setPlain (other, "surroundPreDelayLink", 1.0f);
    setPlain (other, "surroundPreDelayL", 70.0f);
    setPlain (other, "surroundPreDelayR", 90.0f);   // as the timer had not run
    const auto state = save (other);

    load (processor, state);
    // A timer that treated the loaded left value as a fresh move would copy 70 over the right
    // side's 90 during these ticks.
    pumpSeveralTicks();
    EXPECT_FLOAT_EQ (plain (processor, "surroundPreDelayL"), 70.0f);
    EXPECT_FLOAT_EQ (plain (processor, "surroundPreDelayR"), 90.0f);
}

TEST_F (StatePersistenceTest, RootTagIsComparedWithoutCase)
{
    KorvaneNimbrelProcessor other;
    setPlain (other, "clarityDuck", 9.5f);
    auto xml = savedXml (other);
    xml->setTagName ("parameters");

    load (processor, wrap (*xml));
    EXPECT_FLOAT_EQ (plain (processor, "clarityDuck"), 9.5f);

    const auto resaved = savedXml (processor);
    // The loaded spelling is not carried over: a later save writes the root tag in capitals again.
    EXPECT_EQ (resaved->getTagName(), "PARAMETERS");
}

TEST_F (StatePersistenceTest, MovedMasterControlsSoundTheSameAfterReopening)
{
    ASSERT_TRUE (loadCathedralAndMoveTheMasters (processor));

    const auto heard = renderImpulse (processor);
    const auto state = save (processor);

    KorvaneNimbrelProcessor reopened;
    load (reopened, state);
    // Both instances are prepared right before their impulse, so even the modulated tail can be
    // compared sample by sample.
    EXPECT_LT (largestDifference (renderImpulse (reopened), heard), 1.0e-6f);

    // Without the saved references the same project comes back with longer, later
    // zones: the difference the references are saved for.
    auto older = xmlOf (state);
    older->removeAttribute ("referenceReverbTimeSec");
    older->removeAttribute ("referencePreDelayMs");
    KorvaneNimbrelProcessor fromOlder;
    load (fromOlder, wrap (*older));
    // This threshold is a thousand times the one for a matching reload, so the difference cannot
    // be mistaken for rounding.
    EXPECT_GT (largestDifference (renderImpulse (fromOlder), heard), 1.0e-3f);
}

TEST_F (StatePersistenceTest, StateLoadedWhileRunningSoundsAsInAFreshInstance)
{
    ASSERT_TRUE (loadCathedralAndMoveTheMasters (processor));
    const auto state = save (processor);

    KorvaneNimbrelProcessor fresh;
    load (fresh, state);
    const auto expected = renderImpulse (fresh);

    // A session already playing on the default preset opens the project: no new
    // preparation, only the state load between blocks.
    KorvaneNimbrelProcessor running;
    // Preparation comes before the load here, the reverse of renderImpulse, so the new state must
    // take effect in networks already running and filled with noise.
    prepareStereo (running);
    play (running, 1.0, 0.1f);
    load (running, state);
    pumpSeveralTicks();
    play (running, 16.0, 0.0f);   // lets the earlier tail die away below the comparison

    const auto heard = impulseThroughRunning (running);

    // The reflections come before any late tail and are not modulated, so up to
    // the first return of the networks (beyond 90 ms here) the two agree exactly:
    // the same pre-delay and the same levels.
    const auto untilLate = static_cast<int> (0.09 * 48000.0);
    float earlyDifference = 0.0f;

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < untilLate; ++i)
            earlyDifference = juce::jmax (earlyDifference, std::abs (heard.getSample (c, i) - expected.getSample (c, i)));

    EXPECT_LT (earlyDifference, 1.0e-5f);

    // The networks' slow modulation has run on in the playing instance, so the late
    // tails agree in their energy decay rather than sample by sample.
    auto energyDb = [] (const juce::AudioBuffer<float>& b, double from, double to)
    {
        // The tiny starting value keeps the logarithm finite: a silent window gives -300 dB
        // instead of minus infinity.
        double sum = 1.0e-30;

        for (int c = 0; c < 2; ++c)
            for (auto i = static_cast<int> (from * 48000.0); i < static_cast<int> (to * 48000.0); ++i)
                sum += static_cast<double> (b.getSample (c, i)) * b.getSample (c, i);

        return 10.0 * std::log10 (sum);
    };

    // The windows start at 0.1, 0.3, 0.5 and 0.7 s, and the last ends at 0.9 s, inside the 1.024 s
    // rendered. Each may differ by 1 dB, so a wrong decay time shows up as a gap between the later
    // windows.
    for (double from = 0.1; from < 0.75; from += 0.2)
        EXPECT_NEAR (energyDb (heard, from, from + 0.2), energyDb (expected, from, from + 0.2), 1.0) << "from " << from << " s";
}
