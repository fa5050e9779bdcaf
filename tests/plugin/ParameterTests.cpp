/*
 * Pins down what a host sees of the plug-in's parameters and how each one reaches the record the
 * audio code reads. A fixture builds a fresh processor for each test, so the parameters start at
 * their defaults. The tests compare the host list with a table of expected facts, then convert
 * values in both directions between normalised, plain and text form. The last test moves the
 * parameters one at a time and checks through readParameters() that only the matching field of the
 * record follows.
 */
#include "Parameters.h"
#include "PluginProcessor.h"

#include "../ui/TypedValueCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
    // One row per host parameter. The row's position is part of the expectation, because the order
    // test compares row i with the host's parameter i. The three numbers are in plain units such
    // as dB, ms or Hz, not normalised.
    struct Expected
    {
        const char* id;
        const char* name;
        float start, end, defaultValue;
    };

    // Host order and the facts a host shows for each parameter. Bools and choices
    // are 0..1 / 0..n-1 in plain units.
    const Expected kExpected[] =
    {
        { "preset",               "Preset",                      0.0f,     5.0f,     0.0f },
        { "masterPreDelay",       "Master Pre-Delay",            0.0f,   200.0f,    18.0f },
        { "masterReverbTime",     "Master Reverb Time",          0.1f,    12.0f,     2.4f },
        { "zoneLink",             "Zone Link",                   0.0f,     1.0f,     1.0f },
        { "dryWet",               "Dry/Wet",                     0.0f,   100.0f,    35.0f },
        { "roomSize",             "Room Size",                   0.5f,     1.5f,     1.0f },
        { "erCrossfeed",          "ER Crossfeed",                0.0f,   100.0f,    30.0f },
        { "lateCrossfeed",        "Late Crossfeed",              0.0f,   100.0f,    40.0f },
        { "outputTrim",           "Output",                    -24.0f,    24.0f,     0.0f },
        { "duckerOn",             "Ducker",                      0.0f,     1.0f,     1.0f },
        { "duckerThreshold",      "Ducker Threshold",          -80.0f,    -6.0f,   -34.0f },
        { "duckerDepth",          "Ducker Depth",                0.0f,    24.0f,     6.0f },
        { "duckerRelease",        "Ducker Release",             20.0f,  2000.0f,   300.0f },
        { "lfeMode",              "LFE",                         0.0f,     1.0f,     0.0f },
        { "binauralPreview",      "Binaural Preview",            0.0f,     1.0f,     0.0f },
        { "clarityGuard",         "Clarity Guard",               0.0f,     1.0f,     0.0f },
        { "clarityThreshold",     "Clarity Threshold",           0.0f,    12.0f,     4.0f },
        { "clarityDuck",          "Clarity Duck",                0.0f,    12.0f,     6.0f },
        { "bypass",               "Internal Bypass",             0.0f,     1.0f,     0.0f },
        { "frontEr",              "Front ER Level",            -60.0f,    12.0f,    -2.0f },
        { "frontLate",            "Front Late Level",          -60.0f,    12.0f,    -4.0f },
        { "frontPreDelay",        "Front Pre-Delay",             0.0f,   200.0f,    18.0f },
        { "frontDecay",           "Front Reverb Time",           0.1f,    12.0f,     2.4f },
        { "frontLowCut",          "Front Low-Cut",              20.0f,   500.0f,    40.0f },
        { "frontHighCut",         "Front High-Cut",            500.0f, 20000.0f, 14000.0f },
        { "surroundEr",           "Surround ER Level",         -60.0f,    12.0f,    -4.0f },
        { "surroundLate",         "Surround Late Level",       -60.0f,    12.0f,    -1.0f },
        { "surroundPreDelayL",    "Surround Pre-Delay L",        0.0f,   200.0f,    22.0f },
        { "surroundPreDelayR",    "Surround Pre-Delay R",        0.0f,   200.0f,    29.0f },
        { "surroundPreDelayLink", "Surround Pre-Delay L/R Link", 0.0f,     1.0f,     0.0f },
        { "surroundDecay",        "Surround Reverb Time",        0.1f,    12.0f,     3.0f },
        { "surroundLowCut",       "Surround Low-Cut",           20.0f,   500.0f,   100.0f },
        { "surroundHighCut",      "Surround High-Cut",         500.0f, 20000.0f,  2000.0f },
        { "rearEr",               "Rear ER Level",             -60.0f,    12.0f,    -5.0f },
        { "rearLate",             "Rear Late Level",           -60.0f,    12.0f,    -2.0f },
        { "rearPreDelay",         "Rear Pre-Delay",              0.0f,   200.0f,    32.0f },
        { "rearDecay",            "Rear Reverb Time",            0.1f,    12.0f,     3.4f },
        { "rearLowCut",           "Rear Low-Cut",               20.0f,   500.0f,   100.0f },
        { "rearHighCut",          "Rear High-Cut",             500.0f, 20000.0f,  2000.0f },
        { "heightEr",             "Height ER Level",           -60.0f,    12.0f,    -5.0f },
        { "heightLate",           "Height Late Level",         -60.0f,    12.0f,   -15.0f },
        { "heightPreDelay",       "Height Pre-Delay",            0.0f,   200.0f,    24.0f },
        { "heightDecay",          "Height Reverb Time",          0.1f,    12.0f,     3.0f },
        { "heightLowCut",         "Height Low-Cut",             20.0f,   500.0f,   200.0f },
        { "heightHighCut",        "Height High-Cut",           500.0f, 20000.0f,  5000.0f },
    };

    class ParameterSetTest : public ::testing::Test
    {
    protected:
        juce::RangedAudioParameter& param (const char* id)
        {
            auto* p = processor.getParameters().getParameter (id);
            EXPECT_NE (p, nullptr) << id;
            return *p;
        }

        juce::String textAt (const char* id, float plainValue)
        {
            // getText() takes a normalised value, so the plain one is converted first and passes
            // through the parameter's range on the way. A wrong range or skew can therefore show
            // up as a wrong text too.
            auto& p = param (id);
            return p.getText (p.convertTo0to1 (plainValue), 64);
        }

        // Must stay above the processor: members are built in order and destroyed in reverse, so
        // JUCE is running for the processor's whole life.
        juce::ScopedJuceInitialiser_GUI juce;
        KorvaneNimbrelProcessor processor;
    };
}

TEST_F (ParameterSetTest, HostSeesFortyFiveParametersInOrder)
{
    // The parameters object finds entries by ID. The list in host order belongs to the
    // AudioProcessor behind it, hence the second getParameters().
    const auto& hostParameters = processor.getParameters().processor.getParameters();
    ASSERT_EQ (hostParameters.size(), 45);
    // Both sizes are asserted, not just expected, because the loop uses one index for both lists
    // and would run past the end of the shorter one.
    ASSERT_EQ (std::size (kExpected), size_t (45));

    for (int i = 0; i < hostParameters.size(); ++i)
    {
        const auto& e = kExpected[i];
        // The ID and the range are not available through the host list's base type, and a failed
        // cast has to stop the test before p is used.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (hostParameters[i]);
        ASSERT_NE (p, nullptr);
        SCOPED_TRACE (e.id);

        EXPECT_EQ (p->getParameterID(), e.id);
        EXPECT_EQ (p->getName (64), e.name);
        EXPECT_EQ (p->getVersionHint(), 1);

        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, e.start);
        EXPECT_FLOAT_EQ (range.end, e.end);
        // Parameters keep their default and current values normalised, so both are turned back
        // into plain units before comparing. The second check shows that a new instance starts at
        // its defaults.
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), e.defaultValue, 1.0e-4f);
        EXPECT_NEAR (p->convertFrom0to1 (p->getValue()), e.defaultValue, 1.0e-4f);
    }
}

TEST_F (ParameterSetTest, OnlySurroundHasSplitPreDelayAndLink)
{
    for (int z = 0; z < 4; ++z)
    {
        // Index 1 is the surround zone. It alone has a right pre-delay and a link, and its plain
        // preDelay ID is the left side, surroundPreDelayL. For the other zones the two extra IDs
        // are null, so code that walks this table has to test them before use.
        const auto& ids = kvnb::kZoneParameterIds[z];
        EXPECT_EQ (ids.preDelayRight != nullptr, z == 1);
        EXPECT_EQ (ids.preDelayLink != nullptr, z == 1);
        EXPECT_EQ (juce::String (ids.preDelay).endsWith ("L"), z == 1);
    }

    // These IDs would exist if another zone had been given split pre-delays, so looking them up
    // must find nothing.
    for (const char* id : { "frontPreDelayR", "rearPreDelayL", "heightPreDelayLink", "frontPreDelayLink" })
        EXPECT_EQ (processor.getParameters().getParameter (id), nullptr) << id;
}

TEST_F (ParameterSetTest, SkewedRangesCentreOnTheirMusicalValues)
{
    // Each pair gives the plain value expected at the middle of the control's travel. The front
    // low-cut runs from 20 to 500 Hz, so a linear range would give 260 Hz at 0.5, while the skewed
    // one must give 120 Hz.
    const std::pair<const char*, float> cases[] =
    {
        { "frontLowCut", 120.0f }, { "heightHighCut", 5000.0f }, { "rearDecay", 2.5f },
        { "masterReverbTime", 2.5f }, { "duckerRelease", 250.0f },
    };

    for (auto [id, centre] : cases)
    {
        auto& p = param (id);
        // The interval snaps the value, so allow one step.
        EXPECT_NEAR (p.convertFrom0to1 (0.5f), centre, p.getNormalisableRange().interval) << id;
    }

    // Linear ranges stay linear.
    EXPECT_NEAR (param ("dryWet").convertFrom0to1 (0.5f), 50.0f, 0.05f);
}

TEST_F (ParameterSetTest, ValueTexts)
{
    struct Case { const char* id; float value; const char* text; };

    // Several rows sit on either side of a formatting rule. A level reads OFF only at the bottom
    // of its range, so -60.0 gives OFF and -59.9 is already a number. Crossfeeds drop the decimal
    // for whole percentages, 30 against 30.1, whereas Dry/Wet keeps it and shows 35.0.
    const Case cases[] =
    {
        { "frontEr",          -60.0f,   "OFF" },
        { "frontEr",          -59.9f,   "-59.9 dB" },
        { "surroundLate",      12.0f,   "12.0 dB" },
        { "heightLate",        -4.0f,   "-4.0 dB" },
        { "erCrossfeed",       30.0f,   "30 %" },
        { "lateCrossfeed",     40.0f,   "40 %" },
        { "erCrossfeed",       30.1f,   "30.1 %" },
        { "masterReverbTime",   2.4f,   "2.40 s" },
        { "roomSize",           1.0f,   "1.00" },
        { "masterPreDelay",    18.0f,   "18.0 ms" },
        { "dryWet",            35.0f,   "35.0 %" },
        { "duckerThreshold",  -34.0f,   "-34.0 dB" },
        { "clarityThreshold",   4.0f,   "4.0 dB C80" },
        { "duckerRelease",    300.0f,   "300 ms" },
        { "frontHighCut",   14000.0f,   "14000 Hz" },
        { "surroundPreDelayR", 29.0f,   "29.0 ms" },
        { "preset",             5.0f,   "Custom" },
        { "preset",             0.0f,   "Classic Concert Hall" },
        { "lfeMode",            1.0f,   "Bypass" },
        { "duckerOn",           1.0f,   "On" },
        { "bypass",             0.0f,   "Off" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (textAt (c.id, c.value), juce::String (c.text)) << c.id << " at " << c.value;
}

// The conversion a host's own value field goes through (VST3's string-to-value calls it).
TEST_F (ParameterSetTest, TypedTextReadsAsTheUserMeantIt)
{
    for (const auto& c : kvtest::kTypedValueCases)
    {
        auto& p = param (c.parameterId);
        // Every case names the value the parameter holds before the text is typed, so that value
        // has to be in place before the text is read.
        p.setValueNotifyingHost (p.convertTo0to1 (c.start));
        const auto text = juce::String::fromUTF8 (c.typedUtf8);

        // The tolerance grows with the expected value, since float error does too: 14000 may be
        // off by 1.4, while anything up to 1 gets a fixed 0.0001.
        EXPECT_NEAR (p.convertFrom0to1 (p.getValueForText (text)), c.expected, 1.0e-4f * std::max (1.0f, std::abs (c.expected)))
            << c.parameterId << " from " << c.start << ": \"" << text << "\"";
    }
}

// Whatever a value text says, typing it back gives the value that shows that text again.
TEST_F (ParameterSetTest, EveryValueTextReadsBack)
{
    for (auto* p : processor.getParameters().processor.getParameters())
    {
        // The two ends catch special texts such as OFF, and 0.001 and 0.999 catch the values right
        // beside them. The default is added because it need not fall on any of the fixed points.
        for (auto normalised : { 0.0f, 0.001f, 0.1f, 0.25f, 0.5f, 0.75f, 0.999f, 1.0f, p->getDefaultValue() })
        {
            const auto text = p->getText (normalised, 128);
            // The texts are compared and not the values, because a text is rounded and cannot
            // always return the exact number. What must hold is that the rounded value shows the
            // same text again.
            EXPECT_EQ (p->getText (p->getValueForText (text), 128), text) << p->getName (64);
        }
    }
}

TEST (PresetChoices, FiveFactoryNamesThenCustom)
{
    // A name's position is the value of the preset parameter, so the order matters as much as the
    // wording: 0 to 4 are the factory presets and 5 is Custom.
    const auto choices = kvnb::presetChoices();
    const juce::StringArray expected { "Classic Concert Hall", "Chamber Room", "Warm Scoring Stage",
                                       "Intimate Acoustic Studio", "Cathedral Space", "Custom" };
    EXPECT_EQ (choices, expected);
}

TEST_F (ParameterSetTest, EachParameterMovesItsOwnPartOfTheBlockRecordOnly)
{
    // The record with everything at its default. Each pass below compares against it, which works
    // only because each pass also puts its parameter back.
    const auto before = processor.readParameters();

    for (const auto& info : kvnb::parameterTable())
    {
        if (info.param == kvnb::Param::preset)
            continue;   // a preset choice swaps the whole record, see the preset tests

        SCOPED_TRACE (info.id);
        auto& p = param (info.id);
        const auto defaultValue = p.getValue();
        // The target lies on the other side of the middle from the default, so every parameter
        // really moves and a switch flips. Dry/Wet starts at 0.35 and goes to 0.8, which is 80 %;
        // a switch that is on goes to 0.2 and snaps to off. Taking the plain value here includes
        // that snapping, so it can be compared with the record later.
        const auto moved = p.convertFrom0to1 (defaultValue > 0.5f ? 0.2f : 0.8f);
        p.setValueNotifyingHost (p.convertTo0to1 (moved));

        const auto after = processor.readParameters();

        for (const auto& other : kvnb::parameterTable())
        {
            // The comparison is exact on purpose: even a tiny change in another parameter's field
            // counts as moving with it. A parameter without a field of its own must leave the
            // whole record as it was.
            const auto changed = kvnb::recordValueIn (after, other) != kvnb::recordValueIn (before, other);
            EXPECT_EQ (changed, other.param == info.param && info.hasField()) << "moved with it: " << other.id;
        }

        if (info.hasField())
        {
            // The record may use another unit than the host, for example crossfeeds as fractions
            // instead of percentages, so hostValueIn() converts back before the comparison.
            EXPECT_NEAR (kvnb::hostValueIn (after, info), moved, 1.0e-4f) << "the record holds what the host set";
        }

        // Zones with one pre-delay play it on both sides.
        for (const size_t z : { size_t (0), size_t (2), size_t (3) })
            EXPECT_EQ (after.zones[z].preDelayRightMs, after.zones[z].preDelayMs) << "zone " << z;

        // Without this the next pass would find two changed fields and blame the wrong parameter.
        p.setValueNotifyingHost (defaultValue);
    }

    // An ID with one letter too many must not match. The line after compares addresses, so looking
    // up by ID and by enum must lead to the same table entry and not to an equal copy.
    EXPECT_EQ (kvnb::findParameterInfo ("dryWett"), nullptr);
    EXPECT_EQ (kvnb::findParameterInfo ("dryWet"), &kvnb::parameterInfo (kvnb::Param::dryWet));
}
