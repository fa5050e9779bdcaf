#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include "HostedPlugin.h"
#include "../support/MessageLoop.h"

// An LV2 host learns the plug-in's parameter values only from what the plug-in writes
// to its output port. These tests host the built bundle and check that the host is told
// every value the plug-in uses: from the first block, after a state load and after a
// factory preset was applied.
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int numParameters = 45;
    constexpr int cathedralSpace = 4;
    constexpr int customPreset = 5;

    /** What a host that starts from nothing knows: the values the plug-in reported,
        collected from the hosted parameters' change callbacks. */
    class ReportedValues : private juce::AudioProcessorParameter::Listener
    {
    public:
        explicit ReportedValues (juce::AudioPluginInstance& p)
            : plugin (p),
              values ((size_t) p.getParameters().size(), 0.0f),
              reported ((size_t) p.getParameters().size(), false)
        {
            for (auto* param : plugin.getParameters())
                param->addListener (this);
        }

        ~ReportedValues() override
        {
            for (auto* param : plugin.getParameters())
                param->removeListener (this);
        }

        void forget()   { std::fill (reported.begin(), reported.end(), false); }

        bool wasReported (int index) const   { return reported[(size_t) index]; }
        float valueOf (int index) const      { return values[(size_t) index]; }

        juce::StringArray unreported() const
        {
            juce::StringArray ids;

            for (auto* param : plugin.getParameters())
                if (param != plugin.getBypassParameter() && ! wasReported (param->getParameterIndex()))
                    ids.add (param->getName (64));

            return ids;
        }

    private:
        // The hosted instance calls this when a value arrives from the plug-in's output
        // port, on the thread that runs its blocks: here always the test's own.
        void parameterValueChanged (int index, float normalised) override
        {
            values[(size_t) index] = normalised;
            reported[(size_t) index] = true;
        }

        void parameterGestureChanged (int, bool) override {}

        juce::AudioPluginInstance& plugin;
        std::vector<float> values;
        std::vector<bool> reported;
    };

    class Lv2ValueReport : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The format finds only what it scanned: point it at the freshly built bundle.
            const auto bundle = juce::File (KVNB_LV2_BUNDLE);
            format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), true);
        }

        std::unique_ptr<juce::AudioPluginInstance> instantiate()
        {
            auto plugin = kvnb::test::createHostedPlugin (format, KVNB_LV2_URI, sampleRate, blockSize);

            if (plugin != nullptr)
            {
                // The host adds a bypass switch of its own for the plug-in's enable port.
                EXPECT_EQ (plugin->getParameters().size(), numParameters + 1);
                EXPECT_NE (plugin->getBypassParameter(), nullptr);
                plugin->prepareToPlay (sampleRate, blockSize);
            }

            return plugin;
        }

        static void runBlock (juce::AudioPluginInstance& plugin)
        {
            juce::AudioBuffer<float> audio (juce::jmax (plugin.getTotalNumInputChannels(),
                                                        plugin.getTotalNumOutputChannels()),
                                            blockSize);
            audio.clear();
            juce::MidiBuffer midi;
            plugin.processBlock (audio, midi);
        }

        static juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& plugin, const juce::String& id)
        {
            // The hosted identifier is the property URI, which ends in the plug-in's own identifier.
            for (auto* param : plugin.getParameters())
                if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (param))
                    if (hosted->getParameterID().endsWith (":" + id))
                        return *param;

            ADD_FAILURE() << "no parameter " << id;
            return *plugin.getParameters().getFirst();
        }

        /** The plain value the host shows. The host's own value text is the number itself. */
        static float shown (juce::AudioPluginInstance& plugin, const juce::String& id)
        {
            return parameter (plugin, id).getCurrentValueAsText().getFloatValue();
        }

        static void setShown (juce::AudioPluginInstance& plugin, const juce::String& id, const juce::String& text)
        {
            auto& param = parameter (plugin, id);
            param.setValueNotifyingHost (param.getValueForText (text));
        }

        /** The host maps a choice linearly over its index range, so an index is
            index / (entries - 1) in the host's normalised values. */
        static float presetValue (juce::AudioPluginInstance& plugin, int index)
        {
            auto& preset = parameter (plugin, "preset");
            EXPECT_EQ (preset.getNumSteps(), customPreset + 1);
            return (float) index / (float) (preset.getNumSteps() - 1);
        }

        juce::LV2PluginFormat format;
    };
}

TEST_F (Lv2ValueReport, FirstBlockReportsEveryDefault)
{
    auto plugin = instantiate();
    ASSERT_NE (plugin, nullptr);

    ReportedValues heard (*plugin);
    runBlock (*plugin);

    EXPECT_TRUE (heard.unreported().isEmpty()) << "not reported: " << heard.unreported().joinIntoString (", ");

    for (auto* param : plugin->getParameters())
    {
        if (heard.wasReported (param->getParameterIndex()))
        {
            EXPECT_NEAR (heard.valueOf (param->getParameterIndex()), param->getDefaultValue(), 1.0e-5f) << param->getName (64);
        }
    }

    EXPECT_NEAR (shown (*plugin, "dryWet"), 35.0f, 1.0e-3f);
    EXPECT_NEAR (shown (*plugin, "masterReverbTime"), 2.4f, 1.0e-4f);
}

TEST_F (Lv2ValueReport, LoadedStateIsReportedOnTheNextBlock)
{
    // The project was saved after the user moved Dry/Wet and Master Reverb Time.
    juce::MemoryBlock state;
    std::vector<float> savedValues;
    {
        auto source = instantiate();
        ASSERT_NE (source, nullptr);
        runBlock (*source);

        setShown (*source, "dryWet", "100");
        setShown (*source, "masterReverbTime", "0.5");
        parameter (*source, "preset").setValueNotifyingHost (presetValue (*source, customPreset));
        runBlock (*source);

        source->getStateInformation (state);

        for (auto* param : source->getParameters())
            savedValues.push_back (param->getValue());
    }

    auto plugin = instantiate();
    ASSERT_NE (plugin, nullptr);
    runBlock (*plugin);

    ReportedValues heard (*plugin);
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    runBlock (*plugin);

    EXPECT_TRUE (heard.unreported().isEmpty()) << "not reported: " << heard.unreported().joinIntoString (", ");
    EXPECT_NEAR (shown (*plugin, "dryWet"), 100.0f, 1.0e-3f);
    EXPECT_NEAR (shown (*plugin, "masterReverbTime"), 0.5f, 1.0e-4f);

    // Every other control shows what the saving host showed.
    for (auto* param : plugin->getParameters())
        EXPECT_NEAR (param->getValue(), savedValues[(size_t) param->getParameterIndex()], 1.0e-5f) << param->getName (64);
}

TEST_F (Lv2ValueReport, AppliedPresetIsReportedInFull)
{
    auto plugin = instantiate();
    ASSERT_NE (plugin, nullptr);
    runBlock (*plugin);

    ReportedValues heard (*plugin);
    parameter (*plugin, "preset").setValueNotifyingHost (presetValue (*plugin, cathedralSpace));
    heard.forget();   // the host's own move is no report

    // The plug-in writes the preset on its own message thread, so keep playing until
    // the host has heard of it.
    kvtest::runUntil ([&]
    {
        runBlock (*plugin);
        return heard.unreported().isEmpty() && std::abs (shown (*plugin, "masterReverbTime") - 4.8f) < 1.0e-4f;
    });

    EXPECT_TRUE (heard.unreported().isEmpty()) << "not reported: " << heard.unreported().joinIntoString (", ");
    EXPECT_NEAR (parameter (*plugin, "preset").getValue(), presetValue (*plugin, cathedralSpace), 1.0e-6f);

    const std::pair<const char*, float> cathedral[] {
        { "masterPreDelay", 34.0f }, { "masterReverbTime", 4.8f }, { "dryWet", 42.0f }, { "roomSize", 1.3f },
        { "erCrossfeed", 40.0f }, { "lateCrossfeed", 55.0f }, { "frontDecay", 4.8f }, { "surroundPreDelayR", 47.0f },
        { "rearDecay", 6.4f }, { "heightHighCut", 5000.0f }
    };

    for (const auto& [id, value] : cathedral)
        EXPECT_NEAR (shown (*plugin, id), value, 1.0e-3f * std::max (1.0f, value)) << id;
}
