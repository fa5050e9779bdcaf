/*
 * Keeps a set of cores busy with one engine per listed core, each on its own thread, as background
 * load for a measurement made elsewhere. The controlling thread steers all workers through one
 * shared mode, and each worker reports back through its own ready and busy flags and block count.
 * The constructor returns once every worker has built its engine. A measurement then calls run,
 * reads the pace while the load is still running, and pauses.
 */
#include "NeighbourEngines.h"

#include "FactoryPresets.h"
#include "PinkNoise.h"
#include "dsp/NimbrelEngine.h"

#include <chrono>
#include <cstdlib>

#include <pthread.h>
#include <sched.h>

#if defined (__SSE__)
 #include <xmmintrin.h>
#endif

namespace kvnb::bench
{

namespace
{
    constexpr int kBlock = 512;
    constexpr auto kLayout = Layout::Surround7_1_4;

    double secondsNow()
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }
}

NeighbourEngines::NeighbourEngines (const std::vector<int>& cores)
    : neighbours (cores.size())
{
    // std::thread copies its arguments, so std::ref is needed for the worker to write to the
    // element the other methods read. The vector has its full size before the first thread starts,
    // which keeps those references valid.
    for (size_t i = 0; i < cores.size(); ++i)
        threads.emplace_back (&NeighbourEngines::runOn, this, cores[i], static_cast<unsigned> (1000 + i), std::ref (neighbours[i]));

    for (auto& n : neighbours)
        while (! n.ready.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

NeighbourEngines::~NeighbourEngines()
{
    // The workers use this object's members, so they must be joined before those are destroyed. A
    // worker finishes its current block before it sees the change.
    mode.store (Mode::stopping);

    for (auto& t : threads)
        t.join();
}

void NeighbourEngines::run()
{
    mode.store (Mode::running);
    std::this_thread::sleep_for (std::chrono::milliseconds (500));

    // Counts and clock start only after the half second of settling, so blocks from the start-up
    // do not enter the pace.
    for (auto& n : neighbours)
        n.blocks.store (0);

    runStartSeconds = secondsNow();
}

void NeighbourEngines::pause()
{
    mode.store (Mode::paused);

    // A worker clears busy only when it next looks at the mode, so this waits out the block in
    // progress.
    for (auto& n : neighbours)
        while (n.busy.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

double NeighbourEngines::nsPerSampleAndChannel() const
{
    long total = 0;

    for (auto& n : neighbours)
        total += n.blocks.load();

    // With 2 neighbours and 2000 blocks in total, each did 1000; over 10 seconds at 512 samples
    // and 12 channels that is about 1628 ns. The time runs up to this call, so a call after pause
    // would count idle time too. With no blocks done the result is 0.
    const auto perNeighbour = static_cast<double> (total) / static_cast<double> (neighbours.size());
    return perNeighbour > 0.0 ? (secondsNow() - runStartSeconds) * 1.0e9 / (perNeighbour * kBlock * channelCountOf (kLayout)) : 0.0;
}

void NeighbourEngines::runOn (int core, unsigned seed, Neighbour& self)
{
    cpu_set_t set;
    CPU_ZERO (&set);
    CPU_SET (static_cast<size_t> (core), &set);
    pthread_setaffinity_np (pthread_self(), sizeof set, &set);

   #if defined (__SSE__)
    _mm_setcsr (_mm_getcsr() | 0x8040);   // flush-to-zero and denormals-are-zero, as a plug-in runs
   #endif

    // Allocated on its own core, as a host's instance would be.
    const auto numChannels = channelCountOf (kLayout);
    NimbrelEngine engine;
    engine.configure (48000.0, kBlock, kLayout);

    auto snapshot = kPresets[0].snapshot;
    snapshot.referenceReverbTimeSec = snapshot.masterReverbTimeSec;
    snapshot.referencePreDelayMs = snapshot.masterPreDelayMs;

    PinkNoise input (numChannels, seed);
    std::vector<std::vector<float>> buffers (static_cast<size_t> (numChannels), std::vector<float> (kBlock));
    std::vector<float*> channels;

    for (auto& b : buffers)
        channels.push_back (b.data());

    self.ready.store (true);

    for (;;)
    {
        const auto now = mode.load (std::memory_order_relaxed);

        if (now == Mode::stopping)
            return;

        if (now == Mode::paused)
        {
            self.busy.store (false);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
            continue;
        }

        self.busy.store (true);
        input.fill (channels.data(), kBlock);
        engine.process (snapshot, channels.data(), numChannels, kBlock);
        self.blocks.fetch_add (1, std::memory_order_relaxed);
    }
}

// Turns a list such as 0-2,5 into 0, 1, 2, 5. One malformed item empties the whole result, which
// the caller can take as a usage error.
std::vector<int> NeighbourEngines::parseCores (const std::string& list)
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

        // A range is read only if the first number ends right at the dash. In -3 the dash is the
        // sign, so the item stays a single negative number and is refused below.
        if (dash != std::string::npos && rest == item.c_str() + dash)
            last = std::strtol (item.c_str() + dash + 1, &rest, 10);

        if (item.empty() || rest == nullptr || *rest != '\0' || first < 0 || last < first || last > 4095)
            return {};

        for (auto c = first; c <= last; ++c)
            cores.push_back (static_cast<int> (c));

        at = end == std::string::npos ? list.size() : end + 1;
    }

    return cores;
}

} // namespace kvnb::bench
