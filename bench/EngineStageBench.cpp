// Each stage of one 512-sample piece at 7.1.4 and in stereo, timed on its own while
// the whole piece runs, for each instruction-set path. ns_per_sample_channel is the
// stage's share of the engine's figure of the same name.
#include "EngineStages.h"
#include "FactoryPresets.h"
#include "dsp/NimbrelEngine.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#if defined (__SSE__)
 #include <xmmintrin.h>
#endif

namespace
{
    using kvnb::Layout;
    using kvnb::SimdPath;
    using Access = kvnb::NimbrelEngineStageAccess;

    // Runs all stages in every iteration but reports only the time of the one asked for, so that
    // stage meets the caches and engine state its predecessors leave behind.
    void engineStage (benchmark::State& state, Layout layout, SimdPath path, int stage, bool watchers)
    {
        if (! kvnb::simd::isSupported (path))
        {
            state.SkipWithError ("this processor does not run the path");
            return;
        }

        constexpr int blockSize = 512;
        const auto numChannels = kvnb::channelCountOf (layout);

        kvnb::NimbrelEngine engine;
        // The variable has to be set before configure, which picks the path from it, and is
        // removed at once so no later engine inherits it.
        setenv ("KVNB_SIMD", kvnb::simd::nameOf (path), 1);
        engine.configure (48000.0, blockSize, layout);
        unsetenv ("KVNB_SIMD");

        auto s = kvnb::kPresets[0].snapshot;
        s.referenceReverbTimeSec = s.masterReverbTimeSec;
        s.referencePreDelayMs = s.masterPreDelayMs;
        s.binauralPreview = s.clarityGuard = watchers;

        std::vector<std::vector<float>> source (static_cast<size_t> (numChannels), std::vector<float> (blockSize));
        std::uint32_t seed = 1;

        for (auto& ch : source)
            for (auto& x : ch)
            {
                // The 32-bit product wraps, and its top 24 bits map to -0.25 up to just under
                // 0.25. The first step from seed 1 gives 1015568748, shifted to 3967065, hence
                // about -0.132.
                seed = seed * 1664525u + 1013904223u;
                x = 0.25f * (static_cast<float> (seed >> 8) / 8388608.0f - 1.0f);
            }

        auto block = source;
        std::vector<float*> pointers;

        for (auto& ch : block)
            pointers.push_back (ch.data());

       #if defined (__SSE__)
        const auto previousMode = _mm_getcsr();
        // Sets flush-to-zero and denormals-are-zero, so decaying tails cannot slow the arithmetic.
        // The mode belongs to the thread, so it is put back after the loop.
        _mm_setcsr (previousMode | 0x8040);
       #endif

        // A full second through the public call sets the parameters and the steady state.
        for (int i = 0; i < 48000 / blockSize; ++i)
        {
            // Assigning vectors of equal size reuses their storage, so the addresses in pointers
            // stay valid.
            block = source;
            engine.process (s, pointers.data(), numChannels, blockSize);
        }

        for (auto _ : state)
        {
            block = source;
            double seconds[Access::numStages];
            Access::runPiece (engine, pointers.data(), blockSize, seconds);
            // The stage's own time stands in for the framework's clock, which keeps the input copy
            // and the other stages out of the figure.
            state.SetIterationTime (seconds[stage]);
        }

       #if defined (__SSE__)
        _mm_setcsr (previousMode);
       #endif

        const auto items = static_cast<double> (state.iterations()) * blockSize * numChannels;
        state.counters["ns_per_sample_channel"] = benchmark::Counter (items, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    // Initialising this constant runs the lambda before main, so the benchmarks are registered by
    // the time the library looks for them.
    const bool registered = []
    {
        struct Case { const char* name; Layout layout; bool watchers; };
        constexpr Case cases[] = { { "7.1.4", Layout::Surround7_1_4, false }, { "stereo", Layout::Stereo, false },
                                   { "7.1.4 preview+guard", Layout::Surround7_1_4, true } };

        for (const auto path : { SimdPath::avx512, SimdPath::avx2, SimdPath::sse2, SimdPath::scalar })
            for (const auto& c : cases)
                for (int stage = 0; stage < Access::numStages; ++stage)
                {
                    // The index follows the order of stageNames. Each path gets 11 + 11 + 12 = 34
                    // benchmarks.
                    if (stage == 7 && ! c.watchers)   // the clarity band runs only with the guard on
                        continue;

                    // The count is fixed because a very short stage would otherwise need a great
                    // many whole pieces to fill the library's minimum time.
                    benchmark::RegisterBenchmark ((std::string ("stage/") + c.name + "/" + Access::stageNames[stage] + "/" + kvnb::simd::nameOf (path)).c_str(),
                                                  engineStage, c.layout, path, stage, c.watchers)
                        ->UseManualTime()->Iterations (500)->Unit (benchmark::kMicrosecond);
                }

        return true;
    }();
}
