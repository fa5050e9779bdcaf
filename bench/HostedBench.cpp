// The plug-in's cost through the framework's own hosting, measured in one run beside
// what it is compared with: the engine alone, another build's bundle, or peer reverbs.
// Every processor hears the same stream of pink noise (each its own copy of one stream,
// new samples in every block) at 48 kHz in 512-sample blocks; they take turns round by
// round, so all see the same machine load. Each prints its median cost in ns per sample
// and channel: the time of the processBlock call alone, over the channels it runs, the
// median over its blocks, leaving out those in which the thread was switched out.
//
//     KorvaneNimbrelHostedBench hosted <7.1.4|stereo> [rounds]
//         the engine alone, this build's VST3 and its LV2, and the hosted ratios
//     KorvaneNimbrelHostedBench peers [rounds]
//         stereo: the engine alone, this build's VST3 and LV2, Calf Reverb, Dragonfly
//         Plate and Dragonfly Hall (LV2, as installed; one not installed is skipped)
//     KorvaneNimbrelHostedBench <before.vst3> <after.vst3> [rounds]
//         two builds' VST3 at 7.1.4, and the ratio before / after
#include <juce_audio_processors/juce_audio_processors.h>

#include "FactoryPresets.h"
#include "PinkNoise.h"
#include "dsp/NimbrelEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    constexpr int kBlocksPerRound = 100;
    constexpr int kWarmUpBlocks = 2 * static_cast<int> (kRate) / kBlock;   // two seconds: the tails are full

    /** Context switches of the calling thread so far. */
    long contextSwitches()
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return usage.ru_nvcsw + usage.ru_nivcsw;
    }

    juce::AudioChannelSet channelSetOf (kvnb::Layout layout)
    {
        // The framework's order of these two sets is the engine's channel order.
        return layout == kvnb::Layout::Surround7_1_4 ? juce::AudioChannelSet::create7point1point4()
                                                     : juce::AudioChannelSet::stereo();
    }

    /** One processor in the contest, with its own copy of the input stream. */
    class Contestant
    {
    public:
        Contestant (std::string contestantName, int channels)
            : name (std::move (contestantName)), numChannels (channels), input (channels),
              streamed (channels, kBlock), block (channels, kBlock)
        {
            for (int c = 0; c < channels; ++c)
                bufferChannel.push_back (c);
        }

        virtual ~Contestant() = default;

        /** Streams the next block of input through; returns the seconds the call took,
            or a negative number when the thread was switched out during it (the time
            then holds another program's share of the core). */
        double runBlock()
        {
            input.fill (streamed.getArrayOfWritePointers(), kBlock);

            for (int c = 0; c < numChannels; ++c)
                block.copyFrom (bufferChannel[static_cast<size_t> (c)], 0, streamed, c, 0, kBlock);

            const auto switches = contextSwitches();
            const auto start = std::chrono::steady_clock::now();
            process (block);
            const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            return contextSwitches() == switches ? seconds : -1.0;
        }

        /** The output of a speaker, given in the engine's channel order. */
        const float* output (int channel) const    { return block.getReadPointer (bufferChannel[static_cast<size_t> (channel)]); }

        double medianNsPerSampleAndChannel() const
        {
            auto sorted = blockSeconds;
            std::sort (sorted.begin(), sorted.end());
            return sorted[sorted.size() / 2] * 1.0e9 / (kBlock * numChannels);
        }

        /** How far the warm-up output strayed from the reference's for the same input,
            relative to the reference's peak, in dB; -inf when not one bit differed. */
        double differenceDb() const
        {
            return largestDifference > 0.0f ? 20.0 * std::log10 (largestDifference / std::max (referencePeak, 1.0e-30f))
                                            : -std::numeric_limits<double>::infinity();
        }

        const std::string name;
        const int numChannels;
        std::vector<double> blockSeconds;   // each timed block's, but those switched out
        int interrupted = 0;                // timed blocks left out: switched out
        float largestDifference = 0.0f, referencePeak = 0.0f;

    protected:
        /** Where each speaker of the engine's order sits in the buffer this processor takes. */
        std::vector<int> bufferChannel;

    private:
        virtual void process (juce::AudioBuffer<float>&) = 0;

        kvnb::bench::PinkNoise input;
        juce::AudioBuffer<float> streamed, block;
    };

    /** The engine with the plug-in's default settings, called as the processor calls it. */
    class EngineAlone final : public Contestant
    {
    public:
        EngineAlone (kvnb::Layout layout)
            : Contestant ("engine alone", kvnb::channelCountOf (layout))
        {
            snapshot = kvnb::kPresets[0].snapshot;   // the parameters' defaults
            snapshot.referenceReverbTimeSec = snapshot.masterReverbTimeSec;
            snapshot.referencePreDelayMs = snapshot.masterPreDelayMs;
            engine.configure (kRate, kBlock, layout);
        }

    private:
        void process (juce::AudioBuffer<float>& buffer) override
        {
            juce::ScopedNoDenormals noDenormals;
            engine.process (snapshot, buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
        }

        kvnb::NimbrelEngine engine;
        kvnb::ParameterSnapshot snapshot;
    };

    /** A plug-in loaded through the framework's hosting. The format stays alive beside
        the instance: an LV2 instance lives in its format's world. */
    class Hosted final : public Contestant
    {
    public:
        Hosted (std::string contestantName, std::unique_ptr<juce::AudioPluginFormat> pluginFormat,
                std::unique_ptr<juce::AudioPluginInstance> pluginInstance, const juce::AudioChannelSet& speakers)
            : Contestant (std::move (contestantName), pluginInstance->getTotalNumOutputChannels()),
              format (std::move (pluginFormat)), instance (std::move (pluginInstance))
        {
            // The framework's LV2 hosting orders a plug-in's channels its own way (the
            // named speakers first, the ports LV2 has no name for after them), so each
            // speaker goes where the host's layout has it; unnamed ones in port order.
            const auto hostSet = instance->getBus (true, 0)->getCurrentLayout();
            int nextUnnamed = 0;

            for (int c = 0; c < numChannels && hostSet.size() == numChannels; ++c)
            {
                auto index = hostSet.getChannelIndexForType (speakers.getTypeOfChannel (c));

                if (index < 0)
                    while (nextUnnamed < numChannels && hostSet.getTypeOfChannel (nextUnnamed) < juce::AudioChannelSet::discreteChannel0)
                        ++nextUnnamed;

                bufferChannel[static_cast<size_t> (c)] = index >= 0 ? index : nextUnnamed++;
            }
        }

        ~Hosted() override
        {
            instance->releaseResources();
            instance.reset();
        }

    private:
        void process (juce::AudioBuffer<float>& buffer) override    { instance->processBlock (buffer, midi); }

        std::unique_ptr<juce::AudioPluginFormat> format;
        std::unique_ptr<juce::AudioPluginInstance> instance;
        juce::MidiBuffer midi;
    };

    /** Loads a VST3 bundle or an LV2 URI (found in lv2Folder, when given, and in the
        usual folders) and prepares it for the layout; null with a message when it is
        missing or does not run the layout. */
    std::unique_ptr<Contestant> loadPlugin (const std::string& name, std::unique_ptr<juce::AudioPluginFormat> format,
                                            const juce::String& identifier, kvnb::Layout layout,
                                            const juce::String& lv2Folder = {})
    {
        if (lv2Folder.isNotEmpty())
            format->searchPathsForPlugins (juce::FileSearchPath (lv2Folder), true);

        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, identifier);

        if (found.isEmpty())
        {
            std::printf ("%-16s not found (%s): skipped\n", name.c_str(), identifier.toRawUTF8());
            return {};
        }

        juce::String error;
        auto instance = format->createInstanceFromDescription (*found[0], kRate, kBlock, error);

        if (instance == nullptr)
        {
            std::printf ("%-16s could not be created (%s): skipped\n", name.c_str(), error.toRawUTF8());
            return {};
        }

        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (channelSetOf (layout));
        buses.outputBuses.add (channelSetOf (layout));
        const auto channels = kvnb::channelCountOf (layout);

        // A plug-in with fixed ports (LV2) keeps its own; it has to be the layout's already.
        if (! instance->setBusesLayout (buses)
            && (instance->getTotalNumInputChannels() != channels || instance->getTotalNumOutputChannels() != channels))
        {
            std::printf ("%-16s does not run %d channels in and out: skipped\n", name.c_str(), channels);
            return {};
        }

        instance->prepareToPlay (kRate, kBlock);
        return std::make_unique<Hosted> (name, std::move (format), std::move (instance), channelSetOf (layout));
    }

    std::unique_ptr<Contestant> loadVst3 (const std::string& name, const juce::String& bundle, kvnb::Layout layout)
    {
        return loadPlugin (name, std::make_unique<juce::VST3PluginFormat>(), bundle, layout);
    }

    /** Bundles other than the given one, in the folders the LV2 hosting always reads,
        that hold a plug-in of this URI: an installed copy of the plug-in. */
    juce::StringArray otherCopiesOf (juce::AudioPluginFormat& format, const juce::String& uri, const juce::File& bundle)
    {
        juce::StringArray copies;
        const auto locations = format.getDefaultLocationsToSearch();

        for (int i = 0; i < locations.getNumPaths(); ++i)
            for (const auto& folder : locations[i].findChildFiles (juce::File::findDirectories, false, "*.lv2"))
                if (folder != bundle && folder.getChildFile ("manifest.ttl").loadFileAsString().contains ("<" + uri + ">"))
                    copies.add (folder.getFullPathName());

        return copies;
    }

    /** One of this build's LV2 bundles. The hosting reads the usual folders first and, of
        two bundles with one URI, keeps the one with the newer version (and either with
        the same), so with a copy installed it could time that copy instead. */
    std::unique_ptr<Contestant> loadOwnLv2 (const std::string& name, const juce::String& uri, kvnb::Layout layout,
                                            const juce::String& bundle)
    {
        auto format = std::make_unique<juce::LV2PluginFormat>();
        const auto copies = otherCopiesOf (*format, uri, juce::File (bundle));

        if (! copies.isEmpty())
        {
            std::printf ("%-16s skipped: the plug-in is installed in %s, which the LV2 hosting may load in place of this build's\n",
                         name.c_str(), copies.joinIntoString (", ").toRawUTF8());
            return {};
        }

        return loadPlugin (name, std::move (format), uri, layout, juce::File (bundle).getParentDirectory().getFullPathName());
    }

    /** An installed LV2 plug-in, found in the usual folders. */
    std::unique_ptr<Contestant> loadInstalledLv2 (const std::string& name, const juce::String& uri, kvnb::Layout layout)
    {
        return loadPlugin (name, std::make_unique<juce::LV2PluginFormat>(), uri, layout);
    }

    /** The warm-up, block by block in turn, measuring how far each contestant of the
        plug-in strays from the reference (the first) for the same input; then the timed
        rounds. The plug-in's parameters reach its engine through the host's normalised
        values, which may move a setting by a rounding step from the engine's own record,
        so a hosted output can differ from the engine's in its last bits. */
    void runContest (std::vector<std::unique_ptr<Contestant>>& contestants, int rounds, size_t comparedWithFirst)
    {
        for (int b = 0; b < kWarmUpBlocks; ++b)
            for (size_t i = 0; i < contestants.size(); ++i)
            {
                auto& c = *contestants[i];
                c.runBlock();

                if (i == 0 || i >= comparedWithFirst)
                    continue;

                for (int ch = 0; ch < c.numChannels; ++ch)
                {
                    const auto* reference = contestants[0]->output (ch);
                    const auto* y = c.output (ch);

                    for (int n = 0; n < kBlock; ++n)
                    {
                        c.referencePeak = std::max (c.referencePeak, std::abs (reference[n]));
                        c.largestDifference = std::max (c.largestDifference, std::abs (y[n] - reference[n]));
                    }
                }
            }

        for (int r = 0; r < rounds; ++r)
            for (auto& c : contestants)
            {
                for (int b = 0; b < kBlocksPerRound; ++b)
                {
                    const auto seconds = c->runBlock();

                    if (seconds < 0.0)
                        ++c->interrupted;
                    else
                        c->blockSeconds.push_back (seconds);
                }
            }
    }

    /** Whether a contestant of the plug-in did the engine's work: its output within
        -120 dB of the engine's. */
    std::string sameOutput (const Contestant& c)
    {
        const auto db = c.differenceDb();
        char text[96];

        if (db == -std::numeric_limits<double>::infinity())
            std::snprintf (text, sizeof text, "(output identical to the engine's)");
        else
            std::snprintf (text, sizeof text, db < -120.0 ? "(output within %.0f dB of the engine's)"
                                                          : "(OUTPUT DIFFERS from the engine's: %.0f dB)", db);

        return text;
    }

    void printHeader (const char* what, int rounds)
    {
        std::printf ("%s, 48 kHz, %d-sample blocks of streaming pink noise; medians over %d rounds of %d blocks\n",
                     what, kBlock, rounds, kBlocksPerRound);
    }

    void printLeftOut (const std::vector<std::unique_ptr<Contestant>>& contestants)
    {
        std::printf ("left out, switched out during the block:");

        for (const auto& c : contestants)
            std::printf ("%s %s %d", c == contestants.front() ? "" : ",", c->name.c_str(), c->interrupted);

        std::printf ("\n");
    }

    /** The plug-in's VST3 and LV2 beside the engine alone. */
    int hostedRatio (kvnb::Layout layout, int rounds)
    {
        const auto stereo = layout == kvnb::Layout::Stereo;
        std::vector<std::unique_ptr<Contestant>> contestants;
        contestants.push_back (std::make_unique<EngineAlone> (layout));

        if (auto vst3 = loadVst3 ("VST3", KVNB_VST3_BUNDLE, layout))
            contestants.push_back (std::move (vst3));

        // LV2 ports are fixed: the 7.1.4 bed takes the 7.1.4 plug-in.
        std::unique_ptr<Contestant> lv2;

        if (stereo)
            lv2 = loadOwnLv2 ("LV2", KVNB_LV2_URI, layout, KVNB_LV2_BUNDLE);
        else
           #if defined (KVNB_LV2_714_URI)
            lv2 = loadOwnLv2 ("LV2 (7.1.4)", KVNB_LV2_714_URI, layout, KVNB_LV2_714_BUNDLE);
           #else
            std::printf ("LV2 (7.1.4)      not built (-DKVNB_BUILD_VARIANTS=OFF): skipped\n");
           #endif

        if (lv2 != nullptr)
            contestants.push_back (std::move (lv2));

        runContest (contestants, rounds, contestants.size());
        printHeader (stereo ? "stereo" : "7.1.4", rounds);

        const auto engine = contestants[0]->medianNsPerSampleAndChannel();

        for (const auto& c : contestants)
        {
            const auto ns = c->medianNsPerSampleAndChannel();

            if (c == contestants.front())
                std::printf ("%-16s %7.2f ns per sample and channel\n", c->name.c_str(), ns);
            else
                std::printf ("%-16s %7.2f ns per sample and channel   hosted ratio %.3f   %s\n", c->name.c_str(), ns, ns / engine,
                             sameOutput (*c).c_str());
        }

        printLeftOut (contestants);
        return 0;
    }

    /** The stereo plug-in beside peer reverbs, all as installed with their defaults. */
    int peers (int rounds)
    {
        constexpr auto layout = kvnb::Layout::Stereo;
        std::vector<std::unique_ptr<Contestant>> contestants;
        contestants.push_back (std::make_unique<EngineAlone> (layout));

        if (auto vst3 = loadVst3 ("VST3", KVNB_VST3_BUNDLE, layout))
            contestants.push_back (std::move (vst3));

        if (auto lv2 = loadOwnLv2 ("LV2", KVNB_LV2_URI, layout, KVNB_LV2_BUNDLE))
            contestants.push_back (std::move (lv2));

        const auto numOurs = contestants.size();

        struct Peer { const char* name; const char* uri; };
        constexpr Peer installedPeers[] = { { "Calf Reverb", "http://calf.sourceforge.net/plugins/Reverb" },
                                            { "Dragonfly Plate", "urn:dragonfly:plate" },
                                            { "Dragonfly Hall", "https://github.com/michaelwillis/dragonfly-reverb" } };

        for (const auto& peer : installedPeers)
            if (auto p = loadInstalledLv2 (peer.name, peer.uri, layout))
                contestants.push_back (std::move (p));

        runContest (contestants, rounds, numOurs);
        printHeader ("stereo", rounds);

        for (size_t i = 0; i < contestants.size(); ++i)
        {
            const auto& c = *contestants[i];
            std::printf ("%-16s %7.2f ns per sample and channel", c.name.c_str(), c.medianNsPerSampleAndChannel());

            if (i > 0 && i < numOurs)
                std::printf ("   %s", sameOutput (c).c_str());

            std::printf ("\n");
        }

        for (size_t i = 1; i < numOurs; ++i)
            for (size_t p = numOurs; p < contestants.size(); ++p)
                std::printf ("%-6s / %-16s %.3f\n", contestants[i]->name.c_str(), contestants[p]->name.c_str(),
                             contestants[i]->medianNsPerSampleAndChannel() / contestants[p]->medianNsPerSampleAndChannel());

        printLeftOut (contestants);
        return 0;
    }

    /** Two builds' VST3 at 7.1.4. */
    int compareBundles (const char* before, const char* after, int rounds)
    {
        constexpr auto layout = kvnb::Layout::Surround7_1_4;
        std::vector<std::unique_ptr<Contestant>> contestants;

        for (const auto* bundle : { before, after })
        {
            auto c = loadVst3 (bundle == before ? "before" : "after", bundle, layout);

            if (c == nullptr)
                return 1;

            contestants.push_back (std::move (c));
        }

        runContest (contestants, rounds, 0);
        printHeader ("7.1.4", rounds);

        for (const auto& c : contestants)
            std::printf ("%-8s %8.2f ns per sample and channel  (%s)\n", c->name.c_str(), c->medianNsPerSampleAndChannel(),
                         c == contestants.front() ? before : after);

        std::printf ("ratio    %8.2f\n", contestants[0]->medianNsPerSampleAndChannel() / contestants[1]->medianNsPerSampleAndChannel());
        printLeftOut (contestants);
        return 0;
    }

    int roundsFrom (int argc, char** argv, int index)
    {
        return argc > index ? std::max (1, std::atoi (argv[index])) : 61;
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    const std::string mode = argc > 1 ? argv[1] : "";

    if (mode == "hosted" && argc > 2 && (std::strcmp (argv[2], "7.1.4") == 0 || std::strcmp (argv[2], "stereo") == 0))
        return hostedRatio (std::strcmp (argv[2], "stereo") == 0 ? kvnb::Layout::Stereo : kvnb::Layout::Surround7_1_4,
                            roundsFrom (argc, argv, 3));

    if (mode == "peers")
        return peers (roundsFrom (argc, argv, 2));

    if (argc > 2 && mode != "hosted")
        return compareBundles (argv[1], argv[2], roundsFrom (argc, argv, 3));

    std::fprintf (stderr, "usage: %s hosted <7.1.4|stereo> [rounds]\n"
                          "       %s peers [rounds]\n"
                          "       %s <before.vst3> <after.vst3> [rounds]\n", argv[0], argv[0], argv[0]);
    return 2;
}
