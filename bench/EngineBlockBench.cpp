// The engine's block call at 48 kHz: every layout, several host block sizes, the
// watchers, controls moving in every block, a bypassed instance, and each
// instruction-set path. The counter ns_per_sample_channel is the cost of one
// sample of one channel.
#include "FactoryPresets.h"
#include "dsp/NimbrelEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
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

    /** Input noise for every channel, restored before each block. */
    struct BenchBed
    {
        BenchBed (int numChannels, int numSamples)
            : source (static_cast<size_t> (numChannels), std::vector<float> (static_cast<size_t> (numSamples)))
        {
            std::uint32_t seed = 1;

            for (auto& ch : source)
                for (auto& x : ch)
                {
                    seed = seed * 1664525u + 1013904223u;
                    x = 0.25f * (static_cast<float> (seed >> 8) / 8388608.0f - 1.0f);
                }

            block = source;

            for (auto& ch : block)
                pointers.push_back (ch.data());
        }

        void restore()   { for (size_t c = 0; c < block.size(); ++c) std::copy (source[c].begin(), source[c].end(), block[c].begin()); }

        std::vector<std::vector<float>> source, block;
        std::vector<float*> pointers;
    };

    /** The plug-in runs its blocks with flush-to-zero and denormals-are-zero. */
    struct ScopedFlushToZero
    {
       #if defined (__SSE__)
        ScopedFlushToZero() : previous (_mm_getcsr())   { _mm_setcsr (previous | 0x8040); }
        ~ScopedFlushToZero()                             { _mm_setcsr (previous); }
        unsigned previous;
       #endif
    };

    kvnb::ParameterSnapshot benchSnapshot (bool preview, bool guard)
    {
        auto s = kvnb::kPresets[0].snapshot;
        s.referenceReverbTimeSec = s.masterReverbTimeSec;
        s.referencePreDelayMs = s.masterPreDelayMs;
        s.binauralPreview = preview;
        s.clarityGuard = guard;
        return s;
    }

    /** What the host does to the controls while the blocks run. */
    enum class Motion
    {
        none,
        mix,             // dry/wet, the Front late level and the master reverb time, a new value of each every block
        retuning,        // room size and the Front high and low cut, a new value of each every block: crossfades end to end
        bypassed,        // bypassed from the start while the input plays: the reverb listens
        bypassedSilent   // bypassed with silent input for longer than the tail: asleep
    };

    void moveControls (kvnb::ParameterSnapshot& s, Motion motion, int block)
    {
        const auto b = static_cast<double> (block);

        if (motion == Motion::mix)
        {
            s.dryWetPercent = static_cast<float> (35.0 + 30.0 * std::sin (b * 0.05));
            s.zones[0].lateLevelDb = static_cast<float> (-4.0 + 3.0 * std::sin (b * 0.07));
            s.masterReverbTimeSec = static_cast<float> (2.4 + 0.6 * std::sin (b * 0.03));
        }
        else if (motion == Motion::retuning)
        {
            s.roomSize = static_cast<float> (1.0 + 0.3 * std::sin (b * 0.05));
            s.zones[0].highCutHz = static_cast<float> (6000.0 + 4000.0 * std::sin (b * 0.07));
            s.zones[0].lowCutHz = static_cast<float> (120.0 + 80.0 * std::sin (b * 0.03));
        }
    }

    void configureFor (kvnb::NimbrelEngine& engine, SimdPath path, int blockSize, Layout layout)
    {
        // The engine takes its path from the environment at configure.
        setenv ("KVNB_SIMD", kvnb::simd::nameOf (path), 1);
        engine.configure (48000.0, blockSize, layout);
        unsetenv ("KVNB_SIMD");
    }

    void engineBlocks (benchmark::State& state, Layout layout, SimdPath path, int blockSize, bool preview, bool guard,
                       Motion motion)
    {
        if (! kvnb::simd::isSupported (path))
        {
            state.SkipWithError ("this processor does not run the path");
            return;
        }

        const auto numChannels = kvnb::channelCountOf (layout);
        kvnb::NimbrelEngine engine;
        configureFor (engine, path, blockSize, layout);

        auto s = benchSnapshot (preview, guard);
        s.bypass = motion == Motion::bypassed || motion == Motion::bypassedSilent;
        BenchBed bed (numChannels, blockSize);
        ScopedFlushToZero ftz;
        int block = 0;

        if (motion == Motion::bypassedSilent)
            for (auto& ch : bed.source)
                std::fill (ch.begin(), ch.end(), 0.0f);

        // Past the start-up, so the tails and the watchers are in their steady state
        // (past the tail length when the silence is to put the reverb to sleep).
        const int warmUpSeconds = motion == Motion::bypassedSilent ? 14 : 1;

        for (int i = 0; i < warmUpSeconds * 48000 / blockSize; ++i)
        {
            bed.restore();
            moveControls (s, motion, block++);

            engine.process (s, bed.pointers.data(), numChannels, blockSize);
        }

        // Timed by hand around the call alone: pausing the framework's timer reads the
        // thread's CPU clock, a system call that would weigh on short blocks.
        for (auto _ : state)
        {
            bed.restore();
            moveControls (s, motion, block++);

            const auto start = std::chrono::steady_clock::now();
            engine.process (s, bed.pointers.data(), numChannels, blockSize);
            const auto end = std::chrono::steady_clock::now();

            benchmark::DoNotOptimize (bed.pointers[0][0]);
            state.SetIterationTime (std::chrono::duration<double> (end - start).count());
        }

        const auto items = static_cast<double> (state.iterations()) * blockSize * numChannels;
        state.counters["ns_per_sample_channel"] = benchmark::Counter (items, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.SetLabel (kvnb::simd::nameOf (engine.getSimdPath()));
    }

    struct LayoutCase { const char* name; Layout layout; };

    constexpr LayoutCase layouts[] = {
        { "mono", Layout::Mono }, { "stereo", Layout::Stereo }, { "5.1", Layout::Surround5_1 },
        { "7.1", Layout::Surround7_1 }, { "7.1.2", Layout::Surround7_1_2 }, { "7.1.4", Layout::Surround7_1_4 }
    };

    constexpr SimdPath paths[] = { SimdPath::avx512, SimdPath::avx2, SimdPath::sse2, SimdPath::scalar };

    const bool registered = []
    {
        for (const auto path : paths)
        {
            const std::string suffix = std::string ("/") + kvnb::simd::nameOf (path);

            for (const auto& l : layouts)
                benchmark::RegisterBenchmark (("engine/" + std::string (l.name) + "/512" + suffix).c_str(),
                                              engineBlocks, l.layout, path, 512, false, false, Motion::none)->UseManualTime()->Unit (benchmark::kMicrosecond);

            for (const int block : { 64, 4096 })
                benchmark::RegisterBenchmark (("engine/7.1.4/" + std::to_string (block) + suffix).c_str(),
                                              engineBlocks, Layout::Surround7_1_4, path, block, false, false, Motion::none)->UseManualTime()->Unit (benchmark::kMicrosecond);

            benchmark::RegisterBenchmark (("engine/7.1.4/512/preview+guard" + suffix).c_str(),
                                          engineBlocks, Layout::Surround7_1_4, path, 512, true, true, Motion::none)->UseManualTime()->Unit (benchmark::kMicrosecond);
            benchmark::RegisterBenchmark (("engine/stereo/512/preview+guard" + suffix).c_str(),
                                          engineBlocks, Layout::Stereo, path, 512, true, true, Motion::none)->UseManualTime()->Unit (benchmark::kMicrosecond);
            struct MotionCase { const char* name; Motion motion; };
            constexpr MotionCase motions[] = { { "moving", Motion::mix }, { "retuning", Motion::retuning },
                                               { "bypassed", Motion::bypassed }, { "bypassed+silent", Motion::bypassedSilent } };

            for (const auto& m : motions)
                benchmark::RegisterBenchmark (("engine/7.1.4/512/" + std::string (m.name) + suffix).c_str(),
                                              engineBlocks, Layout::Surround7_1_4, path, 512, false, false, m.motion)->UseManualTime()->Unit (benchmark::kMicrosecond);
        }

        return true;
    }();
}
