#include "FactoryPresets.h"
#include "dsp/NimbrelEngine.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#if defined (__SSE__)
 #include <xmmintrin.h>
#endif

namespace
{
    /** A steady stream of host blocks of 512 samples at 48 kHz, the engine's whole
        block call: parameter check, every piece stage, watchers and meters. */
    void runEngineBlocks (benchmark::State& state, kvnb::Layout layout, bool preview, bool guard)
    {
        constexpr int blockSize = 512;
        const auto numChannels = kvnb::channelCountOf (layout);

        kvnb::NimbrelEngine engine;
        engine.configure (48000.0, blockSize, layout);

        auto s = kvnb::kPresets[0].snapshot;
        s.referenceReverbTimeSec = s.masterReverbTimeSec;
        s.referencePreDelayMs = s.masterPreDelayMs;
        s.binauralPreview = preview;
        s.clarityGuard = guard;

        std::vector<std::vector<float>> source (static_cast<size_t> (numChannels), std::vector<float> (blockSize));
        std::vector<std::vector<float>> block = source;
        std::vector<float*> pointers;
        std::uint32_t seed = 1;

        for (auto& ch : source)
            for (auto& x : ch)
            {
                seed = seed * 1664525u + 1013904223u;
                x = 0.25f * (static_cast<float> (seed >> 8) / 8388608.0f - 1.0f);
            }

        for (auto& ch : block)
            pointers.push_back (ch.data());

       #if defined (__SSE__)
        // The plug-in runs its blocks with flush-to-zero and denormals-are-zero.
        const auto previousMode = _mm_getcsr();
        _mm_setcsr (previousMode | 0x8040);
       #endif

        for (auto _ : state)
        {
            state.PauseTiming();
            block = source;
            state.ResumeTiming();

            engine.process (s, pointers.data(), numChannels, blockSize);
            benchmark::DoNotOptimize (pointers[0][0]);
        }

       #if defined (__SSE__)
        _mm_setcsr (previousMode);
       #endif

        state.SetItemsProcessed (state.iterations() * blockSize);
    }
}

static void engineBlock714 (benchmark::State& state)            { runEngineBlocks (state, kvnb::Layout::Surround7_1_4, false, false); }
static void engineBlock714AllWatchers (benchmark::State& state) { runEngineBlocks (state, kvnb::Layout::Surround7_1_4, true, true); }
static void engineBlock51 (benchmark::State& state)             { runEngineBlocks (state, kvnb::Layout::Surround5_1, false, false); }
static void engineBlockStereo (benchmark::State& state)         { runEngineBlocks (state, kvnb::Layout::Stereo, false, false); }

BENCHMARK (engineBlock714)->Unit (benchmark::kMicrosecond);
BENCHMARK (engineBlock714AllWatchers)->Unit (benchmark::kMicrosecond);
BENCHMARK (engineBlock51)->Unit (benchmark::kMicrosecond);
BENCHMARK (engineBlockStereo)->Unit (benchmark::kMicrosecond);
