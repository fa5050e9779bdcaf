/*
 * Times the zone network in two ways: one call per sample writing interleaved frames, at 4, 2 and
 * 1 outputs, and one call per 512-sample piece writing separate channel buffers, once per
 * instruction-set path. Both prepare and then retune a network with the same figures and feed it
 * the same noise, so their ns/sample counters can be set side by side. The timed loops do not
 * reset the network, so its state carries on from one block into the next.
 */
#include "dsp/HashRandom.h"
#include "dsp/ZoneFdn.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
    std::vector<float> noise (size_t numSamples)
    {
        // The fixed seed gives both benchmarks their input from the same starting point.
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
    network.prepare (48000.0, 3, kvnb::simd::selectedKernels());
    network.retune (1.0f, 12000.0f, 2.5);

    const auto input = noise (blockSize);
    // Holds four floats per sample even for one or two outputs: the stride below stays 4, so
    // sample 511 starts at index 2044 of 2048 for each argument.
    std::vector<float> output (blockSize * 4);

    for (auto _ : state)
    {
        for (size_t n = 0; n < blockSize; ++n)
            network.process (input[n], output.data() + 4 * n, numOutputs);

        // Makes the compiler treat the output as read, so it cannot drop the work that produced
        // it.
        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * static_cast<int64_t> (blockSize));
    // kIsRate divides the sample count by the elapsed time and kInvert turns that into time per
    // sample: 1000 iterations in 5.12 ms are 512000 samples, 1e8 per second, hence 10 ns.
    state.counters["ns/sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK (zoneNetworkProcess)->Arg (4)->Arg (2)->Arg (1);

/** One zone network over a 512-sample piece, on each instruction-set path. */
static void zoneNetworkPiece (benchmark::State& state)
{
    const auto path = static_cast<kvnb::SimdPath> (state.range (0));
    constexpr int blockSize = 512;

    // Has to come before the pointer from kernelsFor is dereferenced; an unsupported path is
    // reported as an error entry while the other paths still run.
    if (! kvnb::simd::isSupported (path))
    {
        state.SkipWithError ("this processor does not run the path");
        return;
    }

    kvnb::ZoneFdn network;
    network.prepare (48000.0, 3, *kvnb::simd::kernelsFor (path));
    network.retune (1.0f, 12000.0f, 2.5);

    const auto input = noise (blockSize);
    std::vector<std::vector<float>> output (4, std::vector<float> (blockSize));
    // These pointers stay valid because no inner vector is resized after this.
    float* outputs[] = { output[0].data(), output[1].data(), output[2].data(), output[3].data() };

    for (auto _ : state)
    {
        network.process (input.data(), outputs, 4, blockSize);
        benchmark::DoNotOptimize (output[0].data());
        benchmark::ClobberMemory();
    }

    state.SetLabel (kvnb::simd::nameOf (path));
    state.counters["ns/sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK (zoneNetworkPiece)->Arg (static_cast<int> (kvnb::SimdPath::scalar))
                            ->Arg (static_cast<int> (kvnb::SimdPath::sse2))
                            ->Arg (static_cast<int> (kvnb::SimdPath::avx2))
                            ->Arg (static_cast<int> (kvnb::SimdPath::avx512));
