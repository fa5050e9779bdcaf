// Memory-heavy neighbours for a benchmark run under load: one 7.1.4 engine on each
// core named, pinned there and streaming pink noise through 512-sample blocks as fast
// as it goes, so the caches and memory the measured run shares are as busy as on a
// machine full of reverbs. They start, run half a second to reach their steady state,
// then the command runs beside them; they stop when it ends (or after the seconds).
//
//     KorvaneNimbrelNeighbours <cores> -- <command> [arguments]
//     KorvaneNimbrelNeighbours <cores> --seconds <s>
//
// cores: a list such as 0-12,14. The exit status is the command's.
#include "FactoryPresets.h"
#include "PinkNoise.h"
#include "dsp/NimbrelEngine.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined (__SSE__)
 #include <xmmintrin.h>
#endif

namespace
{
    constexpr int kBlock = 512;
    constexpr auto kLayout = kvnb::Layout::Surround7_1_4;

    /** The cores of a list such as 0-12,14; empty when it does not parse. */
    std::vector<int> parseCores (const std::string& list)
    {
        std::vector<int> cores;
        size_t at = 0;

        while (at < list.size())
        {
            const auto end = list.find (',', at);
            const auto item = list.substr (at, end == std::string::npos ? std::string::npos : end - at);
            const auto dash = item.find ('-');
            char* rest = nullptr;
            const auto first = std::strtol (item.c_str(), &rest, 10);
            auto last = first;

            if (dash != std::string::npos)
                last = std::strtol (item.c_str() + dash + 1, &rest, 10);

            if (item.empty() || rest == nullptr || *rest != '\0' || first < 0 || last < first || last > 4095)
                return {};

            for (auto c = first; c <= last; ++c)
                cores.push_back (static_cast<int> (c));

            at = end == std::string::npos ? list.size() : end + 1;
        }

        return cores;
    }

    /** One engine on one core until told to stop; counts its blocks. */
    void runNeighbour (int core, std::uint32_t seed, const std::atomic<bool>& stop, std::atomic<long>& blocks)
    {
        cpu_set_t set;
        CPU_ZERO (&set);
        CPU_SET (static_cast<size_t> (core), &set);
        pthread_setaffinity_np (pthread_self(), sizeof set, &set);

       #if defined (__SSE__)
        _mm_setcsr (_mm_getcsr() | 0x8040);   // flush-to-zero and denormals-are-zero, as a plug-in runs
       #endif

        // Allocated on its own core, as a host's instance would be.
        const auto numChannels = kvnb::channelCountOf (kLayout);
        kvnb::NimbrelEngine engine;
        engine.configure (48000.0, kBlock, kLayout);

        auto snapshot = kvnb::kPresets[0].snapshot;
        snapshot.referenceReverbTimeSec = snapshot.masterReverbTimeSec;
        snapshot.referencePreDelayMs = snapshot.masterPreDelayMs;

        kvnb::bench::PinkNoise input (numChannels, seed);
        std::vector<std::vector<float>> buffers (static_cast<size_t> (numChannels), std::vector<float> (kBlock));
        std::vector<float*> channels;

        for (auto& b : buffers)
            channels.push_back (b.data());

        while (! stop.load (std::memory_order_relaxed))
        {
            input.fill (channels.data(), kBlock);
            engine.process (snapshot, channels.data(), numChannels, kBlock);
            blocks.fetch_add (1, std::memory_order_relaxed);
        }
    }

    int usage (const char* program)
    {
        std::fprintf (stderr, "usage: %s <cores> -- <command> [arguments]\n"
                              "       %s <cores> --seconds <s>\n"
                              "cores: a list such as 0-12,14\n", program, program);
        return 2;
    }
}

int main (int argc, char** argv)
{
    if (argc < 3)
        return usage (argv[0]);

    const auto cores = parseCores (argv[1]);
    const std::string how = argv[2];
    const auto seconds = how == "--seconds" && argc > 3 ? std::atof (argv[3]) : 0.0;

    if (cores.empty() || (how == "--" ? argc < 4 : ! (seconds > 0.0)))
        return usage (argv[0]);

    std::atomic<bool> stop { false };
    std::vector<std::atomic<long>> blocks (cores.size());
    std::vector<std::thread> neighbours;

    for (size_t i = 0; i < cores.size(); ++i)
        neighbours.emplace_back (runNeighbour, cores[i], static_cast<std::uint32_t> (1000 + i), std::cref (stop), std::ref (blocks[i]));

    std::this_thread::sleep_for (std::chrono::milliseconds (500));

    for (auto& b : blocks)
        b.store (0);

    const auto start = std::chrono::steady_clock::now();
    int status = 0;

    if (how == "--")
    {
        const auto child = fork();

        if (child == 0)
        {
            execvp (argv[3], argv + 3);
            std::perror (argv[3]);
            _exit (127);
        }

        int waited = 0;

        if (child < 0 || waitpid (child, &waited, 0) < 0)
            status = 1;
        else
            status = WIFEXITED (waited) ? WEXITSTATUS (waited) : 1;
    }
    else
    {
        std::this_thread::sleep_for (std::chrono::duration<double> (seconds));
    }

    const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    stop.store (true);

    for (auto& t : neighbours)
        t.join();

    long total = 0;

    for (auto& b : blocks)
        total += b.load();

    // Each neighbour's own pace: how hard it was itself squeezed.
    const auto perNeighbour = static_cast<double> (total) / static_cast<double> (cores.size()) / elapsed;
    std::fprintf (stderr, "neighbours: %zu 7.1.4 engines, %.0f blocks per second each (%.2f ns per sample and channel)\n",
                  cores.size(), perNeighbour, perNeighbour > 0.0 ? 1.0e9 / (perNeighbour * kBlock * kvnb::channelCountOf (kLayout)) : 0.0);
    return status;
}
