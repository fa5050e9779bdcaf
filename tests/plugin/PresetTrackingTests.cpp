/*
 * Follows the preset parameter through its whole cycle: choosing a factory preset writes its
 * values, moving a compared value too far switches to Custom, and choosing a preset again rewrites
 * it. The writing and comparing happen while the message loop runs, so the tests set a value, then
 * pump ticks or wait for a condition before they look. Related rules are checked the same way: the
 * surround pre-delay link, the master reference values and the programs offered to LV2 hosts.
 */
#include "FactoryPresets.h"
#include "Parameters.h"
#include "StateTestSupport.h"

using namespace kvtest;

namespace
{
    constexpr int custom = kvnb::kCustomPresetIndex;

    /** The plain values a factory preset puts into the parameters. */
    std::map<juce::String, float> presetValues (int index)
    {
        const auto& s = kvnb::kPresets[index].snapshot;
        // Snapshots hold crossfeeds as fractions and the parameters hold percentages, so 0.3 has
        // to become 30. The switches and clarity settings are absent because a preset does not
        // write them.
        std::map<juce::String, float> v {
            { "masterPreDelay", s.masterPreDelayMs }, { "masterReverbTime", s.masterReverbTimeSec },
            { "dryWet", s.dryWetPercent }, { "roomSize", s.roomSize },
            { "erCrossfeed", s.erCrossfeed * 100.0f }, { "lateCrossfeed", s.lateCrossfeed * 100.0f },
            { "outputTrim", s.outputTrimDb }, { "duckerThreshold", s.duckerThresholdDb },
            { "duckerDepth", s.duckerDepthDb }, { "duckerRelease", s.duckerReleaseMs },
            { "lfeMode", (float) s.lfeMode }
        };

        for (size_t z = 0; z < 4; ++z)
        {
            const auto& ids = kvnb::kZoneParameterIds[z];
            const auto& zone = s.zones[z];
            v[ids.er] = zone.erLevelDb;
            v[ids.late] = zone.lateLevelDb;
            v[ids.preDelay] = zone.preDelayMs;
            v[ids.decay] = zone.reverbTimeSec;
            v[ids.lowCut] = zone.lowCutHz;
            v[ids.highCut] = zone.highCutHz;

            // Only the surround zone has an ID for the right side. It is null elsewhere and could
            // not serve as a map key.
            if (ids.preDelayRight != nullptr)
                v[ids.preDelayRight] = zone.preDelayRightMs;
        }

        return v;
    }

    using PresetTrackingTest = ProcessorTest;
}

TEST_F (PresetTrackingTest, FreshInstanceStaysOnClassicConcertHall)
{
    const auto before = allValues (processor);
    pumpSeveralTicks();

    EXPECT_EQ ((int) plain (processor, "preset"), 0);
    EXPECT_EQ (processor.getCurrentPresetIndex(), 0);
    EXPECT_EQ (allValues (processor), before);
}

TEST_F (PresetTrackingTest, EveryFactoryPresetIsWrittenAndThenHolds)
{
    // The processor starts on preset 0, and no index here repeats the one before it, so every step
    // is a real change and the last one returns to the start.
    for (int index : { 3, 1, 4, 2, 0 })
    {
        setPlain (processor, "preset", (float) index);
        ASSERT_TRUE (runUntil ([&] { return processor.getCurrentPresetIndex() == index; })) << index;
        // The extra ticks give the comparison a chance to run on the values just written. If one
        // of them landed outside its tolerance, the preset would slip to Custom and the next check
        // would fail.
        pumpSeveralTicks();

        // Still selected: the written values pass the preset's own comparison.
        EXPECT_EQ ((int) plain (processor, "preset"), index) << kvnb::kPresets[index].name;

        for (const auto& [id, value] : presetValues (index))
            EXPECT_NEAR (plain (processor, id), value, 1.0e-4f) << kvnb::kPresets[index].name << " " << id;
    }
}

TEST_F (PresetTrackingTest, ComparedValuesSwitchToCustomBeyondTheirTolerance)
{
    struct Case { const char* id; float value; bool staysOnPreset; };

    // Each row moves one value away from preset 0, and most pairs straddle a limit. A high-cut of
    // 14141 Hz is 141 Hz away and stays, while 14143 Hz is 143 Hz away and leaves. For the low-cut
    // a single hertz is already more than the 0.9 Hz allowed.
    const Case cases[] = {
        { "frontHighCut", 14141.0f, true },    // 1 % + 2 Hz of 14000 is 142 Hz
        { "frontHighCut", 14143.0f, false },
        { "frontLowCut", 41.0f, false },       // 1 % + 0.5 Hz of 40 is 0.9 Hz
        { "masterReverbTime", 2.41f, true },
        { "masterReverbTime", 2.43f, false },
        { "rearDecay", 3.42f, true },
        { "rearDecay", 3.44f, false },
        { "surroundPreDelayR", 29.1f, true },
        { "surroundPreDelayR", 29.4f, false },
        { "erCrossfeed", 30.4f, true },
        { "lateCrossfeed", 41.0f, false },
        { "heightLate", -14.7f, false },
        { "outputTrim", -9.0f, true },         // trim, switches and clarity are not compared
        { "clarityGuard", 1.0f, true },
        { "clarityThreshold", 9.0f, true },
        { "duckerOn", 0.0f, true },
        { "lfeMode", 1.0f, true },
        { "binauralPreview", 1.0f, true },
        { "zoneLink", 0.0f, true },
    };

    for (const auto& c : cases)
    {
        // A new instance for each row, so that one row's change cannot push the next row off the
        // preset.
        KorvaneNimbrelProcessor p;
        setPlain (p, c.id, c.value);

        // Staying on the preset gives no signal to wait for, so that case waits a fixed number of
        // ticks. Leaving it can stop as soon as Custom appears; a timeout is caught by the check
        // below.
        if (c.staysOnPreset)
            pumpSeveralTicks();
        else
            runUntil ([&] { return (int) plain (p, "preset") == custom; });

        EXPECT_EQ ((int) plain (p, "preset"), c.staysOnPreset ? 0 : custom) << c.id << " = " << c.value;
        EXPECT_FLOAT_EQ (plain (p, c.id), c.value) << "Custom detection must not touch the value";
    }
}

TEST_F (PresetTrackingTest, ChamberRoomResetsTrimAndLfeButLeavesTheSwitches)
{
    // Every value here differs from its default, so a preset that wrote any of them would be
    // noticed.
    const std::map<juce::String, float> untouched {
        { "duckerOn", 0.0f }, { "clarityGuard", 1.0f }, { "clarityThreshold", 7.5f }, { "clarityDuck", 3.0f },
        { "binauralPreview", 1.0f }, { "bypass", 1.0f }, { "zoneLink", 0.0f }, { "surroundPreDelayLink", 1.0f }
    };

    for (const auto& [id, value] : untouched)
        setPlain (processor, id, value);

    // These three are moved away from what Chamber Room holds, 0 dB, 0 and 6 dB, so the checks
    // below can tell a rewrite from a value that was never changed.
    setPlain (processor, "outputTrim", -6.0f);
    setPlain (processor, "lfeMode", 1.0f);
    setPlain (processor, "duckerDepth", 12.0f);
    pumpSeveralTicks();

    setPlain (processor, "preset", 1.0f);
    ASSERT_TRUE (runUntil ([&] { return processor.getCurrentPresetIndex() == 1; }));
    pumpSeveralTicks();

    EXPECT_FLOAT_EQ (plain (processor, "outputTrim"), 0.0f);
    EXPECT_FLOAT_EQ (plain (processor, "lfeMode"), 0.0f);
    EXPECT_FLOAT_EQ (plain (processor, "duckerDepth"), 6.0f);
    EXPECT_FLOAT_EQ (plain (processor, "masterReverbTime"), 1.1f);

    for (const auto& [id, value] : untouched)
        EXPECT_FLOAT_EQ (plain (processor, id), value) << id;

    // The link was on, yet the preset's own right pre-delay stays.
    EXPECT_FLOAT_EQ (plain (processor, "surroundPreDelayR"), 16.0f);
    // The switches still differ from their defaults, yet the preset stays selected, so they take
    // no part in the comparison.
    EXPECT_EQ ((int) plain (processor, "preset"), 1);
}

TEST_F (PresetTrackingTest, ChoosingCustomWritesNothing)
{
    // Neither change leaves preset 0: the trim is not compared and 2.41 s is close enough to 2.4
    // s. Both still differ from the preset, so any rewrite would show.
    setPlain (processor, "outputTrim", -3.0f);
    setPlain (processor, "frontDecay", 2.41f);   // inside the tolerance
    pumpSeveralTicks();

    auto expected = allValues (processor);
    // The preset number is the one entry allowed to differ.
    expected["preset"] = (float) custom;

    setPlain (processor, "preset", (float) custom);
    pumpSeveralTicks();

    EXPECT_EQ (allValues (processor), expected);
}

TEST_F (PresetTrackingTest, ChoosingThePresetAgainAfterCustomRewritesIt)
{
    setPlain (processor, "dryWet", 60.0f);
    ASSERT_TRUE (runUntil ([&] { return (int) plain (processor, "preset") == custom; }));
    EXPECT_FLOAT_EQ (plain (processor, "dryWet"), 60.0f);

    setPlain (processor, "preset", 0.0f);
    // The wait is for the dry/wet value because the preset parameter reads 0 as soon as it is set,
    // before anything has been rewritten.
    ASSERT_TRUE (runUntil ([&] { return std::abs (plain (processor, "dryWet") - 35.0f) < 1.0e-4f; }));
    pumpSeveralTicks();
    EXPECT_EQ ((int) plain (processor, "preset"), 0);
}

TEST_F (PresetTrackingTest, SurroundRightPreDelayFollowsTheLeftOnlyWhileLinked)
{
    // The sides start apart, 22 ms on the left and 29 ms on the right, so a link that aligned them
    // when switched on would be visible.
    setPlain (processor, "surroundPreDelayLink", 1.0f);
    pumpSeveralTicks();
    EXPECT_FLOAT_EQ (plain (processor, "surroundPreDelayR"), 29.0f) << "switching the link on moves nothing";

    setPlain (processor, "surroundPreDelayL", 30.0f);
    ASSERT_TRUE (runUntil ([&] { return plain (processor, "surroundPreDelayR") == 30.0f; }));

    // A right side set by hand while linked keeps its value until the left one moves.
    setPlain (processor, "surroundPreDelayR", 50.0f);
    pumpSeveralTicks();
    EXPECT_FLOAT_EQ (plain (processor, "surroundPreDelayR"), 50.0f);

    // Both changes arrive before the next tick, and the link must already count as off when the
    // left move is handled.
    setPlain (processor, "surroundPreDelayLink", 0.0f);
    setPlain (processor, "surroundPreDelayL", 40.0f);
    pumpSeveralTicks();
    EXPECT_FLOAT_EQ (plain (processor, "surroundPreDelayR"), 50.0f);

    // Relinking does not catch up with a move made while unlinked.
    setPlain (processor, "surroundPreDelayLink", 1.0f);
    pumpSeveralTicks();
    EXPECT_FLOAT_EQ (plain (processor, "surroundPreDelayR"), 50.0f);

    setPlain (processor, "surroundPreDelayL", 12.5f);
    EXPECT_TRUE (runUntil ([&] { return plain (processor, "surroundPreDelayR") == 12.5f; }));
}

TEST_F (PresetTrackingTest, PresetLoadSetsTheMasterReferences)
{
    EXPECT_FLOAT_EQ (processor.getReferenceReverbTimeSec(), 2.4f);
    EXPECT_FLOAT_EQ (processor.getReferencePreDelayMs(), 18.0f);

    setPlain (processor, "preset", 4.0f);
    // The index alone is not enough: it can change while the parameters still hold their old
    // values, so the wait also requires the preset's own reverb time.
    ASSERT_TRUE (runUntil ([&] { return processor.getCurrentPresetIndex() == 4
                                         && std::abs (plain (processor, "masterReverbTime") - 4.8f) < 1.0e-4f; }));
    EXPECT_FLOAT_EQ (processor.getReferenceReverbTimeSec(), 4.8f);
    EXPECT_FLOAT_EQ (processor.getReferencePreDelayMs(), 34.0f);

    // Moving the master controls afterwards leaves the references where the preset put them.
    setPlain (processor, "masterReverbTime", 6.0f);
    setPlain (processor, "masterPreDelay", 50.0f);
    // Waiting for Custom shows that leaving the preset does not reset the references either.
    ASSERT_TRUE (runUntil ([&] { return (int) plain (processor, "preset") == custom; }));
    EXPECT_FLOAT_EQ (processor.getReferenceReverbTimeSec(), 4.8f);
    EXPECT_FLOAT_EQ (processor.getReferencePreDelayMs(), 34.0f);
}

TEST_F (PresetTrackingTest, ApplyFactoryPresetIgnoresIndicesWithoutARecord)
{
    setPlain (processor, "dryWet", 50.0f);
    const auto before = allValues (processor);

    // One index below the range, the Custom index that has no record, and one far above.
    for (int index : { -1, custom, 99 })
        processor.applyFactoryPreset (index);

    EXPECT_EQ (allValues (processor), before);
}

TEST_F (PresetTrackingTest, Lv2ProgramsAreTheFactoryPresetsChosenAsThePresetBoxChoosesThem)
{
    // JUCE passes this type to the processors created after it, so it is set just before the
    // constructor and cleared right after. Otherwise later instances would also behave as LV2.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    KorvaneNimbrelProcessor lv2;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    ASSERT_EQ (lv2.getNumPrograms(), kvnb::kNumFactoryPresets);
    for (int i = 0; i < kvnb::kNumFactoryPresets; ++i)
        EXPECT_EQ (lv2.getProgramName (i), kvnb::kPresets[i].name);

    // Away from the preset first, so choosing it again has to write it.
    setPlain (lv2, "dryWet", 80.0f);
    ASSERT_TRUE (runUntil ([&] { return (int) plain (lv2, "preset") == custom; }));

    for (int index : { 4, 1 })
    {
        lv2.setCurrentProgram (index);
        // The parameter changes within the call itself, while the preset's values follow once the
        // message loop runs.
        EXPECT_EQ ((int) plain (lv2, "preset"), index);
        ASSERT_TRUE (runUntil ([&] { return lv2.getCurrentPresetIndex() == index; })) << index;
        pumpSeveralTicks();

        EXPECT_EQ (lv2.getCurrentProgram(), index);
        for (const auto& [id, value] : presetValues (index))
            EXPECT_NEAR (plain (lv2, id), value, 1.0e-4f) << kvnb::kPresets[index].name << " " << id;
    }

    const auto before = allValues (lv2);
    // Custom is not among the programs, so its index is ignored just like a negative one.
    lv2.setCurrentProgram (kvnb::kCustomPresetIndex);
    lv2.setCurrentProgram (-1);
    pumpSeveralTicks();
    EXPECT_EQ (allValues (lv2), before);

    // Elsewhere the presets are no programs: the host's one program does nothing.
    ASSERT_EQ (processor.getNumPrograms(), 1);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());
    processor.setCurrentProgram (4);
    pumpSeveralTicks();
    EXPECT_EQ ((int) plain (processor, "preset"), 0);
}
