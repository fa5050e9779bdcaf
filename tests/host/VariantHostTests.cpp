// The plug-in family as hosts see it: the stereo plug-in and the bed-default variants,
// loaded from their built bundles through JUCE's hosting without ever calling
// setBusesLayout, as hosts that take the default layout do.
#include <juce_audio_processors/juce_audio_processors.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor")
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <gtest/gtest.h>

#include "HostedPlugin.h"
#include "../support/MessageLoop.h"

#include "FactoryPresets.h"

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace
{
    struct FamilyMember
    {
        const char* name;
        const char* pluginCode;
        const char* lv2Uri;
        juce::AudioChannelSet (*bed)();
        const char* vst3Bundle;
        const char* lv2Bundle;
    };

    // What hosts and saved sessions know each plug-in by: these never change.
    const FamilyMember kFamily[] =
    {
        { "Korvane Nimbrel",       "Knbl", "https://korvane.audio/plugins/nimbrel",     juce::AudioChannelSet::stereo,
          KVNB_VST3_KorvaneNimbrel, KVNB_LV2_KorvaneNimbrel },
        { "Korvane Nimbrel 5.1",   "Kn51", "https://korvane.audio/plugins/nimbrel-51",  juce::AudioChannelSet::create5point1,
          KVNB_VST3_KorvaneNimbrel51, KVNB_LV2_KorvaneNimbrel51 },
        { "Korvane Nimbrel 7.1.2", "Kn72", "https://korvane.audio/plugins/nimbrel-712", juce::AudioChannelSet::create7point1point2,
          KVNB_VST3_KorvaneNimbrel712, KVNB_LV2_KorvaneNimbrel712 },
        { "Korvane Nimbrel 7.1.4", "Kn74", "https://korvane.audio/plugins/nimbrel-714", juce::AudioChannelSet::create7point1point4,
          KVNB_VST3_KorvaneNimbrel714, KVNB_LV2_KorvaneNimbrel714 },
    };

    const FamilyMember& stereoPlugin()   { return kFamily[0]; }

    void PrintTo (const FamilyMember& member, std::ostream* os)   { *os << member.name; }

    std::string nameOf (const testing::TestParamInfo<FamilyMember>& info)
    {
        return juce::String (info.param.name).removeCharacters (" .").toStdString();
    }

    std::unique_ptr<juce::AudioPluginInstance> loadVst3 (const FamilyMember& member)
    {
        juce::VST3PluginFormat format;
        return kvnb::test::createHostedPlugin (format, member.vst3Bundle);
    }

    /** The LV2 plug-in; the format is kept alive beside it, as it owns the world the
        instance was created in. */
    struct Lv2Plugin
    {
        std::unique_ptr<juce::LV2PluginFormat> format = std::make_unique<juce::LV2PluginFormat>();
        std::unique_ptr<juce::AudioPluginInstance> instance;
    };

    Lv2Plugin loadLv2 (const FamilyMember& member)
    {
        Lv2Plugin plugin;
        const auto folder = juce::File (member.lv2Bundle).getParentDirectory();
        plugin.format->searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), true);

        plugin.instance = kvnb::test::createHostedPlugin (*plugin.format, member.lv2Uri);
        return plugin;
    }

    /** The bundle's plug-in factory, opened as a host opens it. */
    class Vst3Factory
    {
    public:
        explicit Vst3Factory (const FamilyMember& member)
        {
            const auto binaries = juce::File (member.vst3Bundle).getChildFile ("Contents")
                                      .findChildFiles (juce::File::findFiles, true, "*.so");

            if (binaries.size() != 1)
            {
                problem = "no single binary in the bundle";
                return;
            }

            if (! library.open (binaries[0].getFullPathName()))
            {
                problem = "cannot open " + binaries[0].getFullPathName();
                return;
            }

            using GetFactory = Steinberg::IPluginFactory* (PLUGIN_API*)();
            auto getFactory = reinterpret_cast<GetFactory> (library.getFunction ("GetPluginFactory"));
            factory = getFactory != nullptr ? getFactory() : nullptr;

            if (factory == nullptr)
                problem = "no GetPluginFactory";
        }

        ~Vst3Factory()
        {
            if (factory != nullptr)
                factory->release();
        }

        Steinberg::IPluginFactory* get() const noexcept   { return factory; }
        juce::String problem;

        /** The class info of the audio component, or nothing. */
        std::optional<Steinberg::PClassInfo> audioComponent() const
        {
            for (Steinberg::int32 i = 0; factory != nullptr && i < factory->countClasses(); ++i)
            {
                Steinberg::PClassInfo info;

                if (factory->getClassInfo (i, &info) == Steinberg::kResultOk
                    && juce::String (info.category) == "Audio Module Class")
                    return info;
            }

            return std::nullopt;
        }

    private:
        juce::DynamicLibrary library;
        Steinberg::IPluginFactory* factory = nullptr;
    };

    /** The class id of the bundle's audio component, read from its factory as a host reads it. */
    juce::String vst3ComponentClassId (const FamilyMember& member)
    {
        Vst3Factory factory (member);

        if (factory.get() == nullptr)
            return factory.problem;

        const auto info = factory.audioComponent();
        return info.has_value() ? juce::String::toHexString (info->cid, (int) sizeof (info->cid), 0).toUpperCase()
                                : juce::String ("no audio component");
    }

    /** How Ardour 7.3 names the pins it connects: the lowest ones of the bus, a single
        one as mono. */
    Steinberg::Vst::SpeakerArrangement connectedPins (int count)
    {
        if (count == 1)
            return Steinberg::Vst::kSpeakerM;

        return (Steinberg::Vst::SpeakerArrangement (1) << count) - 1;
    }

    /** Drives the bundle's audio component the way Ardour 7.3 does: it activates the buses,
        announces only the pins a track connects, and then passes the plug-in's scanned
        width in every block, the pins it left unconnected silent. */
    struct PinAnnouncingHostRun
    {
        juce::String problem;
        std::vector<std::vector<float>> output;   // per channel, every block in a row
    };

    PinAnnouncingHostRun runAsPinAnnouncingHost (const FamilyMember& member, int inputPins, int outputPins, int numBlocks)
    {
        using namespace Steinberg;
        constexpr int blockSize = 512;
        PinAnnouncingHostRun run;

        Vst3Factory factory (member);
        const auto info = factory.audioComponent();

        if (! info.has_value())
        {
            run.problem = factory.problem.isEmpty() ? juce::String ("no audio component") : factory.problem;
            return run;
        }

        Vst::IComponent* component = nullptr;

        if (factory.get()->createInstance (info->cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component)) != kResultOk
            || component == nullptr || component->initialize (nullptr) != kResultOk)
        {
            run.problem = "cannot create the component";
            return run;
        }

        Vst::IAudioProcessor* processor = nullptr;
        component->queryInterface (Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&processor));

        Vst::BusInfo bus {};
        component->getBusInfo (Vst::kAudio, Vst::kInput, 0, bus);
        const auto width = bus.channelCount;

        component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);

        auto inputs = connectedPins (inputPins);
        auto outputs = connectedPins (outputPins);

        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };

        if (processor == nullptr)
        {
            run.problem = "no audio processor";
        }
        else
        {
            processor->setBusArrangements (&inputs, 1, &outputs, 1);
            processor->setupProcessing (setup);
            component->setActive (true);
            processor->setProcessing (true);

            std::vector<std::vector<float>> in ((size_t) width, std::vector<float> (blockSize)),
                                            out ((size_t) width, std::vector<float> (blockSize));
            std::vector<float*> inPointers, outPointers;

            for (int c = 0; c < width; ++c)
            {
                inPointers.push_back (in[(size_t) c].data());
                outPointers.push_back (out[(size_t) c].data());
            }

            Vst::AudioBusBuffers inBus, outBus;
            inBus.numChannels = width;
            inBus.channelBuffers32 = inPointers.data();
            outBus.numChannels = width;
            outBus.channelBuffers32 = outPointers.data();

            Vst::ProcessData data;
            data.processMode = Vst::kRealtime;
            data.symbolicSampleSize = Vst::kSample32;
            data.numSamples = blockSize;
            data.numInputs = 1;
            data.numOutputs = 1;
            data.inputs = &inBus;
            data.outputs = &outBus;

            run.output.assign ((size_t) width, {});

            for (int b = 0; b < numBlocks; ++b)
            {
                for (auto& channel : in)
                    std::fill (channel.begin(), channel.end(), 0.0f);

                // One click on every connected pin.
                for (int c = 0; b == 0 && c < inputPins; ++c)
                    in[(size_t) c][0] = 0.5f;

                processor->process (data);

                for (int c = 0; c < width; ++c)
                    run.output[(size_t) c].insert (run.output[(size_t) c].end(), out[(size_t) c].begin(), out[(size_t) c].end());
            }

            processor->setProcessing (false);
            component->setActive (false);
            processor->release();
        }

        component->terminate();
        component->release();
        return run;
    }

    juce::String hexOfCode (const char* fourCharacters)
    {
        return juce::String::toHexString (fourCharacters, 4, 0).toUpperCase();
    }

    /** Plays an impulse on one channel through the plug-in as laid out and returns the output. */
    juce::AudioBuffer<float> playImpulse (juce::AudioPluginInstance& plugin, int channel, int numBlocks)
    {
        constexpr int blockSize = 512;
        const auto numChannels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());

        plugin.prepareToPlay (48000.0, blockSize);

        juce::AudioBuffer<float> output (numChannels, numBlocks * blockSize);
        juce::AudioBuffer<float> block (numChannels, blockSize);
        juce::MidiBuffer midi;

        for (int b = 0; b < numBlocks; ++b)
        {
            block.clear();

            if (b == 0)
                block.setSample (channel, 0, 1.0f);

            plugin.processBlock (block, midi);

            for (int c = 0; c < numChannels; ++c)
                output.copyFrom (c, b * blockSize, block, c, 0, blockSize);
        }

        plugin.releaseResources();
        return output;
    }

    double energy (const juce::AudioBuffer<float>& buffer, int channel)
    {
        double sum = 0.0;

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            sum += (double) buffer.getSample (channel, i) * (double) buffer.getSample (channel, i);

        return sum;
    }

    int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int& channel)
    {
        for (channel = 0; channel < a.getNumChannels(); ++channel)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (a.getSample (channel, i) != b.getSample (channel, i))
                    return i;

        return -1;
    }

    /** The hosted channels rearranged into the plug-in's own order for its bed. */
    juce::AudioBuffer<float> inPortOrder (const juce::AudioBuffer<float>& hosted, const juce::AudioChannelSet& hostedLayout,
                                          const juce::AudioChannelSet& bed)
    {
        juce::AudioBuffer<float> ordered (hosted.getNumChannels(), hosted.getNumSamples());
        ordered.clear();

        for (int c = 0; c < juce::jmin (hosted.getNumChannels(), hostedLayout.size()); ++c)
        {
            const auto type = hostedLayout.getTypeOfChannel (c);
            const auto discrete = static_cast<int> (type) - static_cast<int> (juce::AudioChannelSet::discreteChannel0);
            const auto port = discrete >= 0 ? discrete : bed.getChannelIndexForType (type);

            if (juce::isPositiveAndBelow (port, ordered.getNumChannels()))
                ordered.copyFrom (port, 0, hosted, c, 0, hosted.getNumSamples());
        }

        return ordered;
    }

    juce::AudioProcessor::BusesLayout busesOf (juce::AudioChannelSet set)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        return layout;
    }

    /** Whether the host shows the value the plug-in gives the text. */
    bool shows (juce::AudioProcessorParameter& parameter, const juce::String& text)
    {
        return std::abs (parameter.getValue() - parameter.getValueForText (text)) < 1.0e-4f;
    }

    /** Runs the message loop until the host's values have held still over two ticks of its
        parameter dispatcher. JUCE's VST3 host hands each value the plug-in sets from its own
        message thread back to the plug-in on the dispatcher's next 60 Hz tick, so a value the
        test sets before that tick is overwritten by the one the plug-in wrote. */
    bool runUntilHostValuesSettle (const juce::Array<juce::AudioProcessorParameter*>& parameters)
    {
        constexpr int dispatcherPeriodMs = 1000 / 60;
        std::vector<float> before;

        return kvtest::runUntil ([&]
        {
            std::vector<float> now;

            for (auto* parameter : parameters)
                now.push_back (parameter->getValue());

            if (now == before)
                return true;

            before = std::move (now);
            kvtest::runForTimerPeriods (dispatcherPeriodMs, 2);
            return false;
        });
    }

    /** The processor's own state inside the LV2 state a host saves: the framework's LV2
        client stores it base64-encoded under the plug-in's StateString property. */
    std::unique_ptr<juce::XmlElement> processorStateOfLv2 (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock saved;
        plugin.getStateInformation (saved);
        const auto turtle = saved.toString();

        const auto afterKey = turtle.fromFirstOccurrenceOf (":StateString>", false, false);
        const auto encoded = afterKey.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false);

        juce::MemoryBlock binary;

        if (encoded.isEmpty() || ! binary.fromBase64Encoding (encoded) || binary.getSize() < 8)
            return {};

        // The processor's XML in the framework's binary wrapper: magic, length, text.
        const auto* bytes = static_cast<const char*> (binary.getData());

        if (juce::ByteOrder::littleEndianInt (bytes) != 0x21324356)
            return {};

        const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);

        if (length > binary.getSize() - 8)
            return {};

        return juce::parseXML (juce::String::fromUTF8 (bytes + 8, (int) length));
    }

    double stateValue (const juce::XmlElement& state, const juce::String& id)
    {
        for (auto* param : state.getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
                return param->getDoubleAttribute ("value");

        return std::numeric_limits<double>::quiet_NaN();
    }

    juce::String parameterIdOfLv2 (juce::AudioProcessorParameter& parameter)
    {
        // The framework's LV2 writer names each parameter <plug-in URI>:<parameter id>.
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter))
            return hosted->getParameterID().fromLastOccurrenceOf (":", false, false);

        return {};
    }

    class Family : public testing::TestWithParam<FamilyMember> {};
    class Variant : public testing::TestWithParam<FamilyMember> {};
}

//==============================================================================
TEST_P (Family, HostsSeeTheNameClassIdAndUriOfEachPlugIn)
{
    const auto& member = GetParam();

    auto vst3 = loadVst3 (member);
    ASSERT_NE (vst3, nullptr) << "could not load " << member.vst3Bundle;
    EXPECT_EQ (vst3->getPluginDescription().name, member.name);
    EXPECT_EQ (vst3->getPluginDescription().manufacturerName, "Korvane");

    // The framework derives the component's class id from the manufacturer and plug-in codes.
    EXPECT_EQ (vst3ComponentClassId (member), "ABCDEF019182FAEB" + hexOfCode ("Kvne") + hexOfCode (member.pluginCode));

    auto lv2 = loadLv2 (member);
    ASSERT_NE (lv2.instance, nullptr) << "could not load " << member.lv2Uri << " from " << member.lv2Bundle;
    EXPECT_EQ (lv2.instance->getName(), member.name);
    EXPECT_EQ (lv2.instance->getPluginDescription().fileOrIdentifier, member.lv2Uri);
}

TEST_P (Family, AHostThatTakesTheDefaultGetsTheWholeBed)
{
    const auto& member = GetParam();
    const auto bed = member.bed();

    auto vst3 = loadVst3 (member);
    ASSERT_NE (vst3, nullptr);
    EXPECT_EQ (vst3->getChannelLayoutOfBus (true, 0), bed);
    EXPECT_EQ (vst3->getChannelLayoutOfBus (false, 0), bed);

    // The LV2 ports are fixed at the default layout.
    auto lv2 = loadLv2 (member);
    ASSERT_NE (lv2.instance, nullptr);
    EXPECT_EQ (lv2.instance->getTotalNumInputChannels(), bed.size());
    EXPECT_EQ (lv2.instance->getTotalNumOutputChannels(), bed.size());

    // A negotiating host may widen the stereo plug-in, never narrow a plug-in: a host that
    // announces only its connected pins still passes the default width.
    using Set = juce::AudioChannelSet;
    for (const auto& other : { Set::mono(), Set::stereo(), Set::create5point1(), Set::create7point1(),
                               Set::create7point1point2(), Set::create7point1point4() })
        EXPECT_EQ (vst3->checkBusesLayoutSupported (busesOf (other)),
                   bed == Set::stereo() ? other.size() >= 2 : other.size() == bed.size())
            << other.getDescription();
}

TEST_P (Family, AHostThatAnnouncesOnlyItsConnectedPinsGetsTheDrySignalAndTheTail)
{
    const auto& member = GetParam();
    const auto width = member.bed().size();
    constexpr int numBlocks = 24;   // 0.26 s
    const auto dry = 0.5f * (1.0f - kvnb::kPresets[0].snapshot.dryWetPercent * 0.01f);

    struct Pins { int in, out; };

    // As Ardour 7.3 connects a mono, a stereo and a bed-wide track, with strict I/O (as
    // wide out as in) and without (every output).
    const std::vector<Pins> tracks = width == 2 ? std::vector<Pins> { { 2, 1 }, { 2, 2 } }
                                                : std::vector<Pins> { { 2, 2 }, { 2, width }, { width, width } };

    for (const auto& pins : tracks)
    {
        SCOPED_TRACE (juce::String (pins.in) + " input and " + juce::String (pins.out) + " output pins connected");
        const auto run = runAsPinAnnouncingHost (member, pins.in, pins.out, numBlocks);
        ASSERT_TRUE (run.problem.isEmpty()) << run.problem;
        ASSERT_EQ ((int) run.output.size(), width);

        for (int c = 0; c < std::min (pins.out, 2); ++c)
        {
            const auto& channel = run.output[(size_t) c];
            EXPECT_NEAR (channel[0], dry, 1.0e-6f) << "channel " << c;

            double tail = 0.0;
            for (size_t i = 2400; i < channel.size(); ++i)   // from 50 ms on
                tail += (double) channel[i] * channel[i];

            EXPECT_GT (tail, 1.0e-6) << "channel " << c;
        }
    }
}

TEST_P (Variant, TheCentreReachesTheFrontZoneAsInTheStereoPlugInLaidOutForTheBed)
{
    const auto& member = GetParam();
    const auto bed = member.bed();

    const auto centre = bed.getChannelIndexForType (juce::AudioChannelSet::centre);
    const auto lfe = bed.getChannelIndexForType (juce::AudioChannelSet::LFE);
    const auto left = bed.getChannelIndexForType (juce::AudioChannelSet::left);
    const auto right = bed.getChannelIndexForType (juce::AudioChannelSet::right);
    constexpr int numBlocks = 60;   // 0.64 s: the early reflections and the onset of the tail

    auto reference = loadVst3 (stereoPlugin());
    ASSERT_NE (reference, nullptr);
    ASSERT_TRUE (reference->setBusesLayout (busesOf (bed)));
    const auto expected = playImpulse (*reference, centre, numBlocks);

    auto vst3 = loadVst3 (member);
    ASSERT_NE (vst3, nullptr);
    const auto viaVst3 = playImpulse (*vst3, centre, numBlocks);

    auto lv2 = loadLv2 (member);
    ASSERT_NE (lv2.instance, nullptr);
    const auto lv2Centre = lv2.instance->getChannelLayoutOfBus (true, 0).getChannelIndexForType (juce::AudioChannelSet::centre);
    const auto viaLv2 = playImpulse (*lv2.instance, lv2Centre, numBlocks);

    // The framework's LV2 hosting orders the channels by their port designations, and the
    // height ports have none: put them back in port order, the order LV2 hosts connect.
    const auto viaLv2Ports = inPortOrder (viaLv2, lv2.instance->getChannelLayoutOfBus (false, 0), bed);

    for (const auto* output : { &viaVst3, &viaLv2Ports })
    {
        SCOPED_TRACE (output == &viaVst3 ? "VST3" : "LV2");
        ASSERT_EQ (output->getNumChannels(), bed.size());
        EXPECT_GT (energy (*output, left), 1.0e-4);
        EXPECT_GT (energy (*output, right), 1.0e-4);
        EXPECT_EQ (energy (*output, lfe), 0.0);

        int channel = 0;
        const auto sample = firstDifference (*output, expected, channel);
        EXPECT_EQ (sample, -1) << "first differs at channel " << channel << " sample " << sample;
    }
}

TEST_P (Family, ItsStateLoadsInEveryOtherPlugInOfTheFamily)
{
    const auto& member = GetParam();

    auto source = loadVst3 (member);
    ASSERT_NE (source, nullptr);

    // A factory preset, then one control (the ER crossfeed) moved away from it. The plug-in writes
    // the preset and names the setting Custom on its own message thread: each is waited for, the
    // preset until the control to move shows its value and the host has handed the written values
    // back, so the preset cannot write over the move.
    auto& params = source->getParameters();
    ASSERT_GT (params.size(), 7);
    const auto& cathedral = kvnb::kPresets[4];
    params[0]->setValueNotifyingHost (params[0]->getValueForText (cathedral.name));
    ASSERT_TRUE (kvtest::runUntil ([&] { return shows (*params[6], juce::String (cathedral.snapshot.erCrossfeed * 100.0f)); }))
        << "the preset was never written";
    ASSERT_TRUE (runUntilHostValuesSettle (params)) << "the host's values never settled";
    params[6]->setValueNotifyingHost (0.77f);
    ASSERT_TRUE (kvtest::runUntil ([&] { return shows (*params[0], "Custom"); })) << "the setting never turned Custom";

    juce::MemoryBlock state;
    source->getStateInformation (state);

    for (const auto& other : kFamily)
    {
        auto destination = loadVst3 (other);
        ASSERT_NE (destination, nullptr);
        destination->setStateInformation (state.getData(), (int) state.getSize());

        SCOPED_TRACE (juce::String (member.name) + " into " + other.name);
        auto& loaded = destination->getParameters();
        ASSERT_EQ (loaded.size(), params.size());

        EXPECT_TRUE (kvtest::runUntil ([&]
        {
            for (int i = 0; i < params.size(); ++i)
                if (std::abs (loaded[i]->getValue() - params[i]->getValue()) > 1.0e-6f)
                    return false;

            return true;
        })) << "the host never showed the loaded values";

        EXPECT_NEAR (loaded[6]->getValue(), 0.77f, 1.0e-6f);

        for (int i = 0; i < params.size(); ++i)
            EXPECT_NEAR (loaded[i]->getValue(), params[i]->getValue(), 1.0e-6f) << params[i]->getName (64);
    }
}

TEST_P (Family, EveryLv2ChoiceLabelSetsThatChoice)
{
    const auto& member = GetParam();
    auto lv2 = loadLv2 (member);
    ASSERT_NE (lv2.instance, nullptr);
    auto& plugin = *lv2.instance;

    plugin.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> block (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), 512);
    juce::MidiBuffer midi;

    const auto initial = processorStateOfLv2 (plugin);
    ASSERT_NE (initial, nullptr);
    juce::StringArray checked;

    for (auto* parameter : plugin.getParameters())
    {
        const auto labels = parameter->getAllValueStrings();
        const auto id = parameterIdOfLv2 (*parameter);

        // Only the processor's own choices: the host's bypass switch is not part of its state.
        if (labels.isEmpty() || std::isnan (stateValue (*initial, id)))
            continue;

        checked.add (id);

        // From the last label down, so every step is a change from the default first entry.
        for (int index = labels.size(); --index >= 0;)
        {
            SCOPED_TRACE ((id + " = " + labels[index]).toStdString());
            parameter->setValue (parameter->getValueForText (labels[index]));

            block.clear();
            plugin.processBlock (block, midi);

            // The block hands the plug-in the choice; a factory preset it writes on its own
            // message thread. The state checked is the one that ended the wait.
            const auto factoryPreset = id == "preset" && index < kvnb::kNumFactoryPresets;
            const auto isNear = [] (double value, float target) { return std::abs (value - target) < 1.0e-4; };
            std::unique_ptr<juce::XmlElement> state;

            kvtest::runUntil ([&]
            {
                state = processorStateOfLv2 (plugin);

                if (state == nullptr || stateValue (*state, id) != index)
                    return false;

                return ! factoryPreset || (isNear (stateValue (*state, "masterReverbTime"), kvnb::kPresets[index].snapshot.masterReverbTimeSec)
                                           && isNear (stateValue (*state, "dryWet"), kvnb::kPresets[index].snapshot.dryWetPercent));
            });

            ASSERT_NE (state, nullptr);
            EXPECT_EQ (stateValue (*state, id), index);

            if (factoryPreset)
            {
                EXPECT_EQ (labels[index], juce::String (kvnb::kPresets[index].name));
                EXPECT_NEAR (stateValue (*state, "masterReverbTime"), kvnb::kPresets[index].snapshot.masterReverbTimeSec, 1.0e-4);
                EXPECT_NEAR (stateValue (*state, "dryWet"), kvnb::kPresets[index].snapshot.dryWetPercent, 1.0e-4);
            }
        }
    }

    plugin.releaseResources();

    EXPECT_EQ (checked.joinIntoString (" "), "binauralPreview bypass clarityGuard duckerOn lfeMode preset surroundPreDelayLink zoneLink");
}

INSTANTIATE_TEST_SUITE_P (Plugins, Family, testing::ValuesIn (kFamily), nameOf);
INSTANTIATE_TEST_SUITE_P (Beds, Variant, testing::ValuesIn (std::begin (kFamily) + 1, std::end (kFamily)), nameOf);
