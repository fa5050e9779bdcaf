#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace kvnb::bench
{

/** Memory-heavy neighbours for a benchmark run under load: one 7.1.4 engine on each of
    a list of cores, pinned there and, while running, streaming pink noise through
    512-sample blocks as fast as it goes, so the caches and the memory the measured core
    shares are as busy as on a machine full of reverbs. Paused, each sleeps and keeps its
    engine, so switching between a quiet and a loaded phase costs no allocation. */
class NeighbourEngines
{
public:
    /** Starts one paused neighbour per core and returns once each has built its engine
        on its own core. */
    explicit NeighbourEngines (const std::vector<int>& cores);
    ~NeighbourEngines();

    /** Wakes every neighbour and returns once each has run half a second. */
    void run();

    /** Sends every neighbour to sleep; returns once none is processing. */
    void pause();

    /** Each neighbour's pace since the last run(), in ns per sample and channel of its
        own engine: how hard it was itself squeezed. */
    double nsPerSampleAndChannel() const;

    size_t size() const noexcept    { return threads.size(); }

    /** The cores of a list such as 0-12,14; empty when it does not parse. */
    static std::vector<int> parseCores (const std::string& list);

private:
    enum class Mode { paused, running, stopping };

    struct Neighbour
    {
        std::atomic<long> blocks { 0 };
        std::atomic<bool> busy { false };
        std::atomic<bool> ready { false };   // its engine is built
    };

    void runOn (int core, unsigned seed, Neighbour& self);

    std::atomic<Mode> mode { Mode::paused };
    std::vector<Neighbour> neighbours;
    std::vector<std::thread> threads;
    double runStartSeconds = 0.0;
};

} // namespace kvnb::bench
