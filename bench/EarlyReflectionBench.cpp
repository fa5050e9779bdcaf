/*
 * Times one channel of the early-reflection bank on fixed noise, in pieces of 64 and 512 samples,
 * and reports the time spent per sample.
 */
#include "dsp/EarlyReflectionBank.h"
#include "dsp/HashRandom.h"

#include <benchmark/benchmark.h>

#include <vector>

/** The twelve taps of one channel over a piece of range (0) samples. */
static void earlyReflectionChannel (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));

    kvnb::EarlyReflectionBank bank;
    bank.prepare (48000.0, kvnb::Layout::Surround7_1_4, kvnb::simd::selectedKernels());
    bank.updateRoomSize (1.0f);

    kvnb::HashRandom random (2u);
    std::vector<float> input (static_cast<size_t> (blockSize)), output (static_cast<size_t> (blockSize));

    for (auto& x : input)
        x = static_cast<float> (random.next() - 0.5);

    for (auto _ : state)
    {
        bank.process (10, input.data(), output.data(), blockSize);
        // Treating the output pointer as used and memory as clobbered keeps the compiler from
        // dropping the writes.
        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    // Inverting the rate gives elapsed time over samples: 1000 iterations of 64 divide it by
    // 64000.
    state.counters["ns/sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK (earlyReflectionChannel)->Arg (64)->Arg (512);
