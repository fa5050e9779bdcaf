// The engine's cost under load: each stage of a 7.1.4 and a stereo piece, quiet and
// beside memory-heavy neighbours (a 7.1.4 engine on each core named), in alternating
// phases of one run, with streaming pink noise at 48 kHz in 512-sample blocks. Every
// block times each of its stages; the figures are medians over the blocks, so the odd
// block another program's time slice lands in does not move them, as it would a mean.
// Beside each stage: the bytes of ring and line memory it reads and writes per sample
// and channel, and how much of its rings is live. A block during which the thread was
// switched out is left out. Or the neighbours beside any command.
//
//     KorvaneNimbrelLoadBench <cores> [rounds]
//     KorvaneNimbrelLoadBench <cores> -- <command> [arguments]
//
// cores: a list such as 0-12,14. Pin the run itself elsewhere (taskset -c 13 ...).
// KVNB_SIMD chooses the instruction set, as everywhere.
#include "EngineStages.h"
#include "FactoryPresets.h"
#include "NeighbourEngines.h"
#include "PinkNoise.h"
#include "dsp/NimbrelEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined (__SSE__)
 #include <xmmintrin.h>
#endif

namespace
{
    using Access = kvnb::NimbrelEngineStageAccess;

    constexpr int kBlock = 512;
    constexpr int kBlocksPerPhase = 400;

    /** Ring and line memory of a stage: what it streams per sample and channel, and how
        much of its rings is live (from each write back to the oldest read of it, plus a
        piece), which is what has to stay in the caches for the reads to find it there. */
    struct StageMemory
    {
        double bytesPerSampleAndChannel = 0.0;   // read and written
        double liveKiB = 0.0;
    };

    template <typename Sample>
    double liveKiB (const std::vector<Sample>& ring, double longestDelay)
    {
        return (longestDelay + kBlock) * static_cast<double> (sizeof (ring[0])) / 1024.0;
    }

    /** Every tap or line reads one new slot a sample (neighbouring samples share their
        slots) and every ring takes one write. */
    std::vector<StageMemory> memoryOf (const kvnb::NimbrelEngine& engine)
    {
        std::vector<StageMemory> memory (static_cast<size_t> (Access::numStages));
        const auto& routing = engine.getRouting();
        const auto channels = static_cast<double> (engine.getNumChannels());

        auto& reflections = memory[1];
        auto& networks = memory[4];
        auto& preDelays = memory[9];

        for (int c = 0; c < engine.getNumChannels(); ++c)
        {
            if (! routing.channelActive[static_cast<size_t> (c)])
                continue;

            const auto& bank = engine.getEarlyReflections().getChannel (c);
            double longestTap = 0.0;

            for (const auto& tap : bank.taps)
                longestTap = std::max (longestTap, tap.delaySamples);

            reflections.bytesPerSampleAndChannel += (kvnb::EarlyReflectionBank::numTaps + 1) * static_cast<double> (sizeof (bank.line.buffer[0])) / channels;
            reflections.liveKiB += liveKiB (bank.line.buffer, longestTap);

            const auto& preDelay = engine.getPreDelay (c);
            preDelays.bytesPerSampleAndChannel += 2.0 * static_cast<double> (sizeof (preDelay.line.buffer[0])) / channels;
            preDelays.liveKiB += liveKiB (preDelay.line.buffer, preDelay.currentDelay);
        }

        for (int z = 0; z < kvnb::kNumZones; ++z)
        {
            if (routing.zoneListCount[static_cast<size_t> (z)] <= 0)
                continue;

            const auto& network = engine.getZoneNetwork (z);

            for (int k = 0; k < kvnb::ZoneFdn::numLines; ++k)
            {
                networks.bytesPerSampleAndChannel += 2.0 * static_cast<double> (sizeof (network.getLine (k)[0])) / channels;
                networks.liveKiB += liveKiB (network.getLine (k), network.getDelay (k));
            }
        }

        return memory;
    }

    /** The value a share of the blocks stays at or below: 0.5 the median. */
    double percentile (std::vector<double> v, double share)
    {
        std::sort (v.begin(), v.end());
        return v.empty() ? 0.0 : v[std::min (v.size() - 1, static_cast<size_t> (share * static_cast<double> (v.size())))];
    }

    double median (const std::vector<double>& v)    { return percentile (v, 0.5); }

    /** Context switches of the calling thread so far: a block during which one happened
        waited for another program, which is not the engine's cost. */
    long contextSwitches()
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return usage.ru_nvcsw + usage.ru_nivcsw;
    }

    /** Seconds of each stage and of the whole piece, block by block. */
    struct Timings
    {
        std::vector<std::vector<double>> stage = std::vector<std::vector<double>> (static_cast<size_t> (Access::numStages));
        std::vector<double> piece;
        int interrupted = 0;   // blocks left out: the thread was switched out during them
    };

    void measureLayout (kvnb::Layout layout, const char* name, kvnb::bench::NeighbourEngines& neighbours, int rounds)
    {
        const auto numChannels = kvnb::channelCountOf (layout);
        kvnb::NimbrelEngine engine;
        engine.configure (48000.0, kBlock, layout);

        auto snapshot = kvnb::kPresets[0].snapshot;
        snapshot.referenceReverbTimeSec = snapshot.masterReverbTimeSec;
        snapshot.referencePreDelayMs = snapshot.masterPreDelayMs;

        kvnb::bench::PinkNoise input (numChannels);
        std::vector<std::vector<float>> buffers (static_cast<size_t> (numChannels), std::vector<float> (kBlock));
        std::vector<float*> channels;

        for (auto& b : buffers)
            channels.push_back (b.data());

        // Two seconds through the public call: the parameters are taken, the tails full.
        for (int b = 0; b < 2 * 48000 / kBlock; ++b)
        {
            input.fill (channels.data(), kBlock);
            engine.process (snapshot, channels.data(), numChannels, kBlock);
        }

        Timings quiet, loaded;
        double neighbourPace = 0.0;

        const auto measure = [&] (Timings& into)
        {
            double seconds[Access::numStages];

            for (int b = 0; b < kBlocksPerPhase; ++b)
            {
                input.fill (channels.data(), kBlock);
                const auto switches = contextSwitches();
                Access::runPiece (engine, channels.data(), kBlock, seconds);

                if (contextSwitches() != switches)
                {
                    ++into.interrupted;
                    continue;
                }

                double piece = 0.0;

                for (size_t s = 0; s < static_cast<size_t> (Access::numStages); ++s)
                {
                    into.stage[s].push_back (seconds[s]);
                    piece += seconds[s];
                }

                into.piece.push_back (piece);
            }
        };

        for (int r = 0; r < rounds; ++r)
        {
            measure (quiet);
            neighbours.run();
            measure (loaded);
            neighbourPace += neighbours.nsPerSampleAndChannel() / rounds;
            neighbours.pause();
        }

        const auto perSampleAndChannel = 1.0e9 / (kBlock * numChannels);
        const auto memory = memoryOf (engine);

        std::printf ("%s (%s), ns per sample and channel, medians of up to %d blocks each:\n",
                     name, kvnb::simd::nameOf (engine.getSimdPath()), rounds * kBlocksPerPhase);
        std::printf ("  %-18s %8s %8s %7s   %s\n", "stage", "quiet", "loaded", "ratio", "rings: bytes per sample and channel, KiB live");

        for (size_t s = 0; s < static_cast<size_t> (Access::numStages); ++s)
        {
            if (s == 7 && ! snapshot.clarityGuard)   // the clarity band runs only with the guard on
                continue;

            const auto q = median (quiet.stage[s]) * perSampleAndChannel;
            const auto l = median (loaded.stage[s]) * perSampleAndChannel;
            std::printf ("  %-18s %8.2f %8.2f %7.3f", Access::stageNames[s], q, l, l / q);

            if (memory[s].liveKiB > 0.0)
                std::printf ("   %5.1f B, %6.0f KiB", memory[s].bytesPerSampleAndChannel, memory[s].liveKiB);

            std::printf ("\n");
        }

        for (const auto share : { 0.5, 0.9, 0.99 })
        {
            const auto q = percentile (quiet.piece, share) * perSampleAndChannel;
            const auto l = percentile (loaded.piece, share) * perSampleAndChannel;
            std::printf ("  %-18s %8.2f %8.2f %7.3f\n", share == 0.5 ? "whole piece" : share == 0.9 ? "  90th percentile" : "  99th percentile",
                         q, l, l / q);
        }

        std::printf ("  left out, switched out during the block: %d quiet, %d loaded\n", quiet.interrupted, loaded.interrupted);
        std::printf ("  the %zu neighbours ran at %.2f ns per sample and channel each\n", neighbours.size(), neighbourPace);
    }

    int runCommand (char** command)
    {
        const auto child = fork();

        if (child == 0)
        {
            execvp (command[0], command);
            std::perror (command[0]);
            _exit (127);
        }

        int status = 0;

        if (child < 0 || waitpid (child, &status, 0) < 0)
            return 1;

        return WIFEXITED (status) ? WEXITSTATUS (status) : 1;
    }

    int usage (const char* program)
    {
        std::fprintf (stderr, "usage: %s <cores> [rounds]\n"
                              "       %s <cores> -- <command> [arguments]\n"
                              "cores: a list such as 0-12,14\n", program, program);
        return 2;
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
        return usage (argv[0]);

    const auto cores = kvnb::bench::NeighbourEngines::parseCores (argv[1]);
    const auto beside = argc > 2 && std::string (argv[2]) == "--";

    if (cores.empty() || (beside && argc < 4))
        return usage (argv[0]);

   #if defined (__SSE__)
    _mm_setcsr (_mm_getcsr() | 0x8040);   // flush-to-zero and denormals-are-zero, as a plug-in runs
   #endif

    kvnb::bench::NeighbourEngines neighbours (cores);

    if (beside)
    {
        neighbours.run();
        const auto status = runCommand (argv + 3);
        std::fprintf (stderr, "the %zu neighbours ran at %.2f ns per sample and channel each\n",
                      neighbours.size(), neighbours.nsPerSampleAndChannel());
        return status;
    }

    const auto rounds = argc > 2 ? std::max (1, std::atoi (argv[2])) : 5;
    measureLayout (kvnb::Layout::Surround7_1_4, "7.1.4", neighbours, rounds);
    measureLayout (kvnb::Layout::Stereo, "stereo", neighbours, rounds);
    return 0;
}
