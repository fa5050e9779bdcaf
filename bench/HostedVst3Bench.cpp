// Two VST3 bundles of the plug-in side by side through the framework's own hosting,
// 7.1.4 blocks of noise, in alternating rounds so both see the same machine load.
// Prints each bundle's median cost in ns per sample and channel, and the ratio.
//
//     KorvaneNimbrelHostedBench <before.vst3> <after.vst3> [rounds]
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    constexpr int kBlocksPerRound = 200;

    // Loads the first plug-in type found in the bundle, sets it to 7.1.4 in and out and prepares
    // it to play. Each step that fails returns null, which main tests for both bundles before it
    // measures anything.
    std::unique_ptr<juce::AudioPluginInstance> load (juce::VST3PluginFormat& format, const juce::String& bundle)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle);

        if (found.isEmpty())
            return {};

        juce::String error;
        auto plugin = format.createInstanceFromDescription (*found[0], kRate, kBlock, error);

        if (plugin == nullptr)
            return {};

        // The layout is set before prepareToPlay, so the plug-in prepares for the same 12 channels
        // that main's buffers carry.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::create7point1point4());
        layout.outputBuses.add (juce::AudioChannelSet::create7point1point4());

        if (! plugin->setBusesLayout (layout))
            return {};

        plugin->prepareToPlay (kRate, kBlock);
        return plugin;
    }

    /** Seconds per block over one round. */
    double runRound (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& block)
    {
        juce::MidiBuffer midi;
        double seconds = 0.0;

        for (int i = 0; i < kBlocksPerRound; ++i)
        {
            // processBlock overwrites the block in place, so each pass starts from a new copy of
            // the noise. The copy stays outside the timed span, and passing true reuses the
            // block's memory where it is large enough.
            block.makeCopyOf (source, true);
            const auto start = std::chrono::steady_clock::now();
            plugin.processBlock (block, midi);
            seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }

        return seconds / kBlocksPerRound;
    }

    // Takes its own copy to sort. An even count gives the upper of the two middle values: 15
    // rounds pick index 7, 4 rounds pick index 2. The vector must not be empty, which main ensures
    // with at least one round.
    double median (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        return v[v.size() / 2];
    }
}

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: %s <before.vst3> <after.vst3> [rounds]\n", argv[0]);
        return 2;
    }

    // Declared ahead of the format and the plug-ins so that it is destroyed after them.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::VST3PluginFormat format;
    const int rounds = argc > 3 ? std::max (1, std::atoi (argv[3])) : 15;

    std::unique_ptr<juce::AudioPluginInstance> plugins[2] = { load (format, argv[1]), load (format, argv[2]) };

    for (int i = 0; i < 2; ++i)
        if (plugins[i] == nullptr)
        {
            std::fprintf (stderr, "could not load %s as 7.1.4\n", argv[1 + i]);
            return 1;
        }

    const int channels = 12;
    juce::AudioBuffer<float> source (channels, kBlock), block (channels, kBlock);
    // The fixed seed gives both bundles the same noise on every run, with samples from -0.25 up to
    // 0.25.
    juce::Random random (1);

    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < kBlock; ++n)
            source.setSample (c, n, 0.25f * (2.0f * random.nextFloat() - 1.0f));

    // A second of audio first, so both run in their steady state.
    for (auto& p : plugins)
        for (int i = 0; i < static_cast<int> (kRate) / kBlock; ++i)
            runRound (*p, source, block);

    std::vector<double> perBlock[2];

    for (int r = 0; r < rounds; ++r)
        for (int i = 0; i < 2; ++i)
            perBlock[i].push_back (runRound (*plugins[i], source, block));

    double ns[2];

    for (int i = 0; i < 2; ++i)
    {
        // One block is 512 * 12 = 6144 samples over all channels, so a median of 61.44
        // microseconds per block prints as 10 ns.
        ns[i] = median (perBlock[i]) * 1.0e9 / (kBlock * channels);
        std::printf ("%-8s %8.2f ns per sample and channel  (%s)\n", i == 0 ? "before" : "after", ns[i], argv[1 + i]);
        plugins[i]->releaseResources();
    }

    // Before divided by after: above 1 the second bundle is the faster one.
    std::printf ("ratio    %8.2f\n", ns[0] / ns[1]);
    return 0;
}
