/*
 * Hosts the built VST3 and LV2 bundles through JUCE's own plug-in formats and checks what a host
 * is told: names, parameter order and value text, bus layouts, the reading of typed text and the
 * bypass switch. Each test loads an instance of its own, so no test depends on settings another
 * one left behind. The program brings its own main, which registers an environment that keeps JUCE
 * running from before the first test until after the last.
 */
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include "HostedPlugin.h"
#include "../support/BareDisplay.h"
#include "../ui/TypedValueCases.h"

#include "ParameterTable.h"

#include <algorithm>
#include <cmath>

namespace
{
    // JUCE's hosting needs a message manager for the whole run, as in a host.
    class HostEnvironment : public ::testing::Environment
    {
    public:
        // Built here and not in a constructor, so JUCE starts only inside RUN_ALL_TESTS, after
        // main has done its display preparation.
        void SetUp() override      { juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
        void TearDown() override   { juce.reset(); }

    private:
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    };

    std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::String& identifier)
    {
        return kvnb::test::createHostedPlugin (format, identifier);
    }

    // Compares by pointer, so the result keeps the plug-in's order with only the host's switch
    // left out. Under LV2 that turns 46 parameters into 45; with a null bypass nothing is dropped.
    std::vector<juce::AudioProcessorParameter*> regularParameters (juce::AudioPluginInstance& plugin)
    {
        std::vector<juce::AudioProcessorParameter*> result;

        for (auto* p : plugin.getParameters())
            if (p != plugin.getBypassParameter())
                result.push_back (p);

        return result;
    }

    juce::AudioProcessor::BusesLayout busesOf (juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    }
}

TEST (HostLoad, Vst3ShowsTheProcessorAsAHostSeesIt)
{
    // Declared before the instance so that it is destroyed after it.
    juce::VST3PluginFormat format;
    auto plugin = load (format, KVNB_VST3_BUNDLE);
    ASSERT_NE (plugin, nullptr) << "could not load " << KVNB_VST3_BUNDLE;

    EXPECT_EQ (plugin->getName(), "Korvane Nimbrel");
    EXPECT_DOUBLE_EQ (plugin->getTailLengthSeconds(), 12.5);
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());

    // VST3 demands a host bypass switch: it is the plug-in's own, so the host shows no second one.
    const auto params = plugin->getParameters();
    // Stops the test on a wrong count, since the fixed indices below, up to 27, would otherwise
    // reach the wrong parameter or a null pointer.
    ASSERT_EQ (params.size(), 45);
    EXPECT_EQ (plugin->getBypassParameter(), params[18]);
    EXPECT_EQ (params.getFirst()->getName (64), "Preset");
    EXPECT_EQ (params.getFirst()->getCurrentValueAsText(), "Classic Concert Hall");
    EXPECT_EQ (params[2]->getName (64), "Master Reverb Time");
    EXPECT_EQ (params[2]->getCurrentValueAsText(), "2.40 s");
    EXPECT_EQ (params[6]->getCurrentValueAsText(), "30 %");
    EXPECT_EQ (params[18]->getName (64), "Internal Bypass");
    EXPECT_EQ (params[27]->getName (64), "Surround Pre-Delay L");
    EXPECT_EQ (params.getLast()->getName (64), "Height High-Cut");
    EXPECT_EQ (params.getLast()->getCurrentValueAsText(), "5000 Hz");

    using Set = juce::AudioChannelSet;
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (busesOf (Set::stereo(), Set::create7point1point4())));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (busesOf (Set::mono(), Set::create7point1point4())));   // never narrower in VST3
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (busesOf (Set::create7point1point4(), Set::create7point1point4())));
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (busesOf (Set::create5point1(), Set::create5point1())));
    // The checks above only ask; this call applies the layout, and the channel count below depends
    // on it: 8 + 4 = 12.
    EXPECT_TRUE (plugin->setBusesLayout (busesOf (Set::create7point1point4(), Set::create7point1point4())));
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 12);
}

// A host's own value field: VST3's string-to-value reaches the parameter's own reader.
TEST (HostLoad, Vst3HostsTypedTextReadsAsTheEditorsValueBoxReadsIt)
{
    juce::VST3PluginFormat format;
    auto plugin = load (format, KVNB_VST3_BUNDLE);
    ASSERT_NE (plugin, nullptr);
    const auto params = plugin->getParameters();
    ASSERT_EQ (params.size(), (int) kvnb::kNumParameters);

    for (const auto& c : kvtest::kTypedValueCases)
    {
        const auto* info = kvnb::findParameterInfo (c.parameterId);
        ASSERT_NE (info, nullptr) << c.parameterId;
        // The table's parameter number serves directly as the host's index. That holds because the
        // VST3 list has the plug-in's own bypass in its place and nothing added.
        auto* p = params[(int) info->param];

        // The host holds the plug-in's normalised values: the range's skewed proportion, or the step.
        const auto normalised = [&] (float plain)
        {
            // Steps are spread evenly over 0 to 1: index 3 of a six-entry choice gives 3 / 5 =
            // 0.6.
            if (info->kind == kvnb::ParameterKind::toggle || info->kind == kvnb::ParameterKind::choice)
                return plain / (float) (p->getNumSteps() - 1);

            const auto& r = info->range;
            // With a range of 0 to 100 and a skew of 0.5, a plain 25 becomes 0.25 ^ 0.5 = 0.5.
            return std::pow ((plain - r.start) / (r.end - r.start), r.skew);
        };

        p->setValueNotifyingHost (normalised (c.start));
        const auto text = juce::String::fromUTF8 (c.typedUtf8);
        // Reading the text only converts it and leaves the parameter at its start value, so the
        // returned number is what gets compared.
        EXPECT_NEAR (p->getValueForText (text), normalised (c.expected), 1.0e-5f) << c.parameterId << ": \"" << text << "\"";
    }
}

TEST (HostLoad, Lv2BundleCarriesTheUri)
{
    juce::LV2PluginFormat format;
    const auto bundle = juce::File (KVNB_LV2_BUNDLE);
    ASSERT_TRUE (bundle.isDirectory());

    // This scan must come before the load, which finds a URI only among scanned bundles. The path
    // is the parent folder because the search looks for bundles inside it.
    const auto uris = format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), true);
    ASSERT_TRUE (uris.contains (KVNB_LV2_URI)) << uris.joinIntoString (", ");

    auto plugin = load (format, KVNB_LV2_URI);
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Korvane Nimbrel");

    // The host's bypass switch is the client's enabled port, beside the plug-in's 45.
    EXPECT_EQ (plugin->getParameters().size(), 46);
    ASSERT_NE (plugin->getBypassParameter(), nullptr);
    const auto params = regularParameters (*plugin);
    ASSERT_EQ (params.size(), size_t (45));
    // Exactly one match shows that the plug-in's own bypass stays an ordinary parameter, separate
    // from the host's switch.
    EXPECT_EQ (std::count_if (params.begin(), params.end(), [] (auto* p) { return p->getName (64) == "Internal Bypass"; }), 1);
}

int main (int argc, char** argv)
{
    // Before the framework connects to the display and looks the atoms up.
    kvtest::internWindowManagerAtoms();
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new HostEnvironment());
    // GoogleTest owns the registered environment and deletes it, so main does not.
    return RUN_ALL_TESTS();
}
