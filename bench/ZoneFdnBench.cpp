#include "dsp/HashRandom.h"
#include "dsp/ZoneFdn.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
    std::vector<float> noise (size_t numSamples)
    {
        kvnb::HashRandom random (1u);
        std::vector<float> v (numSamples);

        for (auto& x : v)
            x = static_cast<float> (random.next() - 0.5);

        return v;
    }
}

/** One zone network, one sample at a time, as the block loop drives it. */
static void zoneNetworkProcess (benchmark::State& state)
{
    const auto numOutputs = static_cast<int> (state.range (0));
    constexpr size_t blockSize = 512;

    kvnb::ZoneFdn network;
    network.prepare (48000.0, 3);
    network.retune (1.0f, 12000.0f, 2.5);

    const auto input = noise (blockSize);
    std::vector<float> output (blockSize * 4);

    for (auto _ : state)
    {
        for (size_t n = 0; n < blockSize; ++n)
            network.process (input[n], output.data() + 4 * n, numOutputs);

        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * static_cast<int64_t> (blockSize));
    state.counters["ns/sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK (zoneNetworkProcess)->Arg (4)->Arg (2)->Arg (1);
