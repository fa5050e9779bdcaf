#include "StateTestSupport.h"

#include <set>

using namespace kvtest;

namespace
{
    using Wrapper = juce::AudioProcessor::WrapperType;

    /** An instance as the given format's client creates it. */
    std::unique_ptr<KorvaneNimbrelProcessor> createFor (Wrapper wrapper)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
        auto processor = std::make_unique<KorvaneNimbrelProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return processor;
    }

    size_t distinct (const juce::Array<int>& indices)
    {
        return std::set<int> (indices.begin(), indices.end()).size();
    }
}

// Preparing, loading the instance's own state and choosing the preset it is already on
// change no value, so any notification is the report itself: all of them in the LV2
// build, none in the others, where a VST3 host would take them for edits.
TEST (Lv2ParameterReport, OnlyTheLv2BuildReportsValuesThatDidNotChange)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const struct { Wrapper wrapper; const char* name; size_t reported; } cases[] {
        { juce::AudioProcessor::wrapperType_LV2,        "LV2",        45 },
        { juce::AudioProcessor::wrapperType_VST3,       "VST3",       0 },
        { juce::AudioProcessor::wrapperType_Standalone, "Standalone", 0 },
        { juce::AudioProcessor::wrapperType_Undefined,  "none",       0 },
    };

    for (const auto& c : cases)
    {
        auto processor = createFor (c.wrapper);
        ASSERT_EQ (processor->getParameters().processor.getParameters().size(), 45);
        const auto ownState = save (*processor);
        const auto before = allValues (*processor);

        const std::pair<const char*, std::function<void()>> moments[] {
            { "prepare", [&] { processor->setPlayConfigDetails (2, 2, 48000.0, 512);
                               processor->prepareToPlay (48000.0, 512); } },
            { "state load", [&] { load (*processor, ownState); } },
            { "preset applied", [&] { processor->applyFactoryPreset (processor->getCurrentPresetIndex()); } },
        };

        for (const auto& [moment, happen] : moments)
        {
            HostNotifications host (*processor);
            happen();
            EXPECT_EQ (distinct (host.changed), c.reported) << c.name << ", " << moment;
            EXPECT_EQ (host.gestures, 0) << c.name << ", " << moment;
        }

        // A report is no edit: the instance still holds what it held.
        pumpSeveralTicks();
        EXPECT_EQ (allValues (*processor), before) << c.name;
        EXPECT_EQ (processor->getCurrentPresetIndex(), 0) << c.name;
    }
}
