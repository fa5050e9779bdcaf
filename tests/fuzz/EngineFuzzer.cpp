// libFuzzer harness for the audio path: the engine driven as a hostile host would drive
// it, with no processor and no message loop.
//
// An input is read as a layout, a sample rate, the prepared block size, an input signal
// and a run of host blocks of any length, each with any number of control changes: any
// parameter to any value in its range, bypass flips, factory preset switches (the block
// where a preset first shows plays its stored record with the running switches, as the
// processor's readParameters hands it over, and later blocks its values), state loads
// (every value at once) and, once per input, a bypassed silence long enough for the
// reverb to go to sleep. One engine per instruction-set path runs the same blocks. After
// every block the output must be finite and within the bound below, every path must
// agree with the scalar one bit for bit, an engine asleep must have passed the block
// through untouched, and nothing may have been allocated.

#include "FactoryPresets.h"
#include "ParameterTable.h"
#include "dsp/NimbrelEngine.h"
#include "dsp/SimdKernels.h"
#include "../dsp/NimbrelEngineTestAccess.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <sanitizer/allocator_interface.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#if ! defined (__has_feature)
 #error "the engine fuzzer counts allocations through the address sanitizer's hooks"
#elif ! __has_feature (address_sanitizer)
 #error "the engine fuzzer counts allocations through the address sanitizer's hooks"
#endif

namespace
{
    using namespace kvnb;

    [[noreturn]] void fail (const char* what)
    {
        std::fprintf (stderr, "engine fuzzer: %s\n", what);
        std::abort();
    }

    void require (bool condition, const char* what)
    {
        if (! condition)
            fail (what);
    }

    //==============================================================================
    // Allocations on the thread that runs the blocks, while it runs them. Every heap
    // allocation passes the sanitizer's allocator, so its hook sees malloc and new alike.
    thread_local bool watching = false;
    thread_local long allocationsSeen = 0;

    void onAllocate (const volatile void*, std::size_t)
    {
        if (watching)
            ++allocationsSeen;
    }

    void onFree (const volatile void*) {}

    //==============================================================================
    // The largest output any setting can give for inputs within +-1, from the gains of
    // each path at the top of every range (at any sample rate up to 192 kHz):
    //   reflections: twelve taps of unit energy sum to at most sqrt 12 in magnitude;
    //   late tail: a zone's input is its channels' average; the network's impulse
    //     response at 12 s (the longest reverb time), room size 0.5 and no damping sums
    //     to at most 967 in magnitude on any output (measured at 48 and 192 kHz; its
    //     loop gains stay below one, so nothing else can build up);
    //   zone levels: +12 dB (3.98); zone low and high cut in series: impulse responses
    //     summing to at most 3.31; clarity cut: x - c * band (x) with c <= 1 and the
    //     band's impulse response summing to 1.54; the ducker only lowers;
    //   the wet signal is twice reflections plus tail, pre-delayed by interpolation;
    //   the output mixes dry and wet with weights summing to one, times at most +24 dB
    //     (15.85); the binaural preview's limiter holds it under 1 while it renders.
    constexpr double kInputPeak = 1.0;
    constexpr double kTrimGain = 15.849;
    constexpr double kLevelGain = 3.9811;
    constexpr double kReflectionSum = 3.4642;
    constexpr double kNetworkSum = 967.2;
    constexpr double kZoneFilterSum = 3.308;
    constexpr double kClarityCut = 1.0 + 1.538;
    constexpr double kWetPeak = 2.0 * kLevelGain * kZoneFilterSum * (kReflectionSum + kNetworkSum * kClarityCut) * kInputPeak;
    constexpr double kOutputBound = kTrimGain * (kWetPeak > kInputPeak ? kWetPeak : kInputPeak);   // about 1.03e6

    //==============================================================================
    constexpr int kMaxBlock = 4096;           // the longest host block an input asks for
    constexpr int kMaxSamples = 8192;         // per input, so an input stays a few milliseconds
    constexpr int kMaxChangesPerBlock = 8;

    constexpr double kSampleRates[] = { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

    /** One engine with the host buffers it works in place on. */
    struct PathRun
    {
        explicit PathRun (SimdPath p) : path (p), engine (std::make_unique<NimbrelEngine>())
        {
            for (auto& channel : buffers)
                channel.assign (static_cast<size_t> (kMaxBlock), 0.0f);

            for (size_t c = 0; c < buffers.size(); ++c)
                pointers[c] = buffers[c].data();
        }

        void configure (double rate, int blockSize, Layout layout)
        {
            // The engine takes its kernels from the environment when it is configured.
            setenv ("KVNB_SIMD", simd::nameOf (path), 1);
            engine->configure (rate, blockSize, layout);
            require (engine->getSimdPath() == path, "an engine runs another path than it was configured for");
        }

        SimdPath path;
        std::unique_ptr<NimbrelEngine> engine;
        std::array<std::vector<float>, kMaxChannels> buffers;
        std::array<float*, kMaxChannels> pointers {};
    };

    std::vector<PathRun>* runs = nullptr;     // scalar first
    bool tracing = false;                     // KVNB_FUZZ_TRACE set: print what an input does, to triage a crash
    std::array<std::vector<float>, kMaxChannels>* input = nullptr;

    //==============================================================================
    /** The rows a host can set: every parameter the block record holds. */
    std::vector<const ParameterInfo*> settableRows()
    {
        std::vector<const ParameterInfo*> rows;

        for (const auto& info : parameterTable())
            if (info.hasField())
                rows.push_back (&info);

        return rows;
    }

    float valueInRange (const ParameterInfo& info, float proportion)
    {
        if (info.kind == ParameterKind::toggle || info.kind == ParameterKind::choice)
            return proportion > 0.5f ? 1.0f : 0.0f;

        return info.range.start + proportion * (info.range.end - info.range.start);
    }

    /** What the processor's parameter tree holds and what readParameters makes of it. */
    struct HostModel
    {
        explicit HostModel (int preset)
            : parameters (kPresets[preset].snapshot)
        {
            // A fresh instance takes its references from its own master controls.
            parameters.referenceReverbTimeSec = parameters.masterReverbTimeSec;
            parameters.referencePreDelayMs = parameters.masterPreDelayMs;
        }

        /** The record of the block in which a newly chosen preset first shows, before the
            message thread has written its values: the stored record with the switches and
            clarity settings a preset never sets. Later blocks follow the written values,
            whose references the preset sets to its own master values. */
        ParameterSnapshot switchToPreset (int preset)
        {
            auto firstBlock = kPresets[preset].snapshot;

            for (const auto& info : parameterTable())
                if (info.presetRole == PresetRole::kept)
                    copyField (firstBlock, parameters, info);

            for (const auto& info : parameterTable())
                if (info.presetRole == PresetRole::written)
                    copyField (parameters, kPresets[preset].snapshot, info);

            parameters.referenceReverbTimeSec = kPresets[preset].snapshot.masterReverbTimeSec;
            parameters.referencePreDelayMs = kPresets[preset].snapshot.masterPreDelayMs;
            return firstBlock;
        }

        ParameterSnapshot parameters;
    };

    //==============================================================================
    /** The input signal, the same for every path: a function of the sample number. */
    struct InputSignal
    {
        enum Kind { silence, sine, noise, clicks, square, brokenNoise, numKinds };

        explicit InputSignal (FuzzedDataProvider& data)
            : kind (data.ConsumeIntegralInRange<int> (0, numKinds - 1)),
              amplitude (data.ConsumeProbability<float>()),
              frequencyHz (20.0 + 19980.0 * data.ConsumeProbability<double>()),
              seed (data.ConsumeIntegral<std::uint32_t>())
        {
        }

        void fill (int numChannels, long firstSample, int numSamples, double rate)
        {
            for (int c = 0; c < numChannels; ++c)
            {
                auto* out = (*input)[static_cast<size_t> (c)].data();

                for (int n = 0; n < numSamples; ++n)
                    out[n] = sample (c, firstSample + n, rate);
            }
        }

        float sample (int channel, long n, double rate) const
        {
            switch (kind)
            {
                case sine:
                    return amplitude * static_cast<float> (std::sin (6.283185307179586 * std::fmod (frequencyHz * static_cast<double> (n) / rate, 1.0)));
                case noise:
                case brokenNoise:
                {
                    if (kind == brokenNoise && (n + channel) % 97 == 0)
                        return (n / 97) % 3 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                                 : ((n / 97) % 3 == 1 ? std::numeric_limits<float>::infinity()
                                                                      : -std::numeric_limits<float>::infinity());

                    auto h = static_cast<std::uint32_t> (n) * 2654435761u ^ (seed + static_cast<std::uint32_t> (channel) * 40503u);
                    h ^= h >> 15;
                    h *= 2246822519u;
                    h ^= h >> 13;
                    return amplitude * (static_cast<float> (h >> 8) / 8388608.0f - 1.0f);
                }
                case clicks:
                    return n % static_cast<long> (1 + seed % 4800) == 0 ? amplitude : 0.0f;
                case square:
                    return std::fmod (frequencyHz * static_cast<double> (n) / rate, 1.0) < 0.5 ? amplitude : -amplitude;
                default:
                    return 0.0f;
            }
        }

        int kind;
        float amplitude;
        double frequencyHz;
        std::uint32_t seed;
    };

    //==============================================================================
    void compareReadings (const MeterReadings& a, const MeterReadings& b)
    {
        auto same = [] (const auto& x, const auto& y) { return std::memcmp (&x, &y, sizeof (x)) == 0; };

        require (same (a.inputPeakDb, b.inputPeakDb) && same (a.outputPeakDb, b.outputPeakDb)
                     && same (a.wetLevelDb, b.wetLevelDb) && same (a.dryLevelDb, b.dryLevelDb)
                     && same (a.wetTotalDb, b.wetTotalDb) && same (a.wetMinusDryDb, b.wetMinusDryDb)
                     && same (a.wetPercent, b.wetPercent) && same (a.zoneSharePercent, b.zoneSharePercent)
                     && same (a.zoneLevelDb, b.zoneLevelDb) && same (a.duckerGainDb, b.duckerGainDb)
                     && same (a.c80Db, b.c80Db) && same (a.clarityReductionDb, b.clarityReductionDb)
                     && a.clarityEngaged == b.clarityEngaged && a.binauralActive == b.binauralActive,
                 "a path's meter readings differ from the scalar path's");
    }

    void checkBlock (int numChannels, int numSamples, bool bypassed)
    {
        const auto& scalar = runs->front();

        for (int c = 0; c < numChannels; ++c)
        {
            const auto* in = (*input)[static_cast<size_t> (c)].data();
            const auto* out = scalar.buffers[static_cast<size_t> (c)].data();

            for (int n = 0; n < numSamples; ++n)
            {
                // Bypassed, the host's own samples come back as they were, broken ones too.
                require (std::isfinite (out[n]) || (bypassed && ! std::isfinite (in[n])), "a non-finite output sample");

                if (std::isfinite (out[n]) && std::abs (static_cast<double> (out[n])) > kOutputBound)
                {
                    std::fprintf (stderr, "engine fuzzer: channel %d sample %d is %g\n", c, n, static_cast<double> (out[n]));
                    fail ("an output sample beyond the bound");
                }
            }
        }

        // Asleep, an engine runs nothing: the block must have passed as it came.
        for (const auto& run : *runs)
            if (run.engine->isAsleep())
                for (int c = 0; c < numChannels; ++c)
                    require (std::memcmp (run.buffers[static_cast<size_t> (c)].data(), (*input)[static_cast<size_t> (c)].data(),
                                          static_cast<size_t> (numSamples) * sizeof (float)) == 0,
                             "an engine that reports itself asleep changed the block");

        for (size_t r = 1; r < runs->size(); ++r)
        {
            const auto& other = (*runs)[r];

            for (int c = 0; c < numChannels; ++c)
                if (std::memcmp (other.buffers[static_cast<size_t> (c)].data(), scalar.buffers[static_cast<size_t> (c)].data(),
                                 static_cast<size_t> (numSamples) * sizeof (float)) != 0)
                {
                    std::fprintf (stderr, "engine fuzzer: the %s path differs on channel %d\n", simd::nameOf (other.path), c);
                    fail ("a path's output differs from the scalar path's");
                }

            compareReadings (other.engine->getMeterReadings(), scalar.engine->getMeterReadings());
            require (other.engine->isAsleep() == scalar.engine->isAsleep(), "a path sleeps when the scalar path does not");
        }
    }

    /** Every path runs one block of the input buffers, then the block is checked. */
    void runBlock (const ParameterSnapshot& snapshot, int numChannels, int numSamples)
    {
        for (auto& run : *runs)
        {
            for (int c = 0; c < numChannels; ++c)
                std::memcpy (run.pointers[static_cast<size_t> (c)], (*input)[static_cast<size_t> (c)].data(),
                             static_cast<size_t> (numSamples) * sizeof (float));

            watching = true;
            run.engine->process (snapshot, run.pointers.data(), numChannels, numSamples);
            watching = false;
        }

        require (allocationsSeen == 0, "the engine allocated while processing");
        checkBlock (numChannels, numSamples, snapshot.bypass);
    }

    /** A session left bypassed through a quiet passage longer than the tail, so the
        reverb goes to sleep. Its first quarter second runs (every fade and glide is over
        by then); the rest, which would only let the tail die away under the bypass
        before the engine clears it, is skipped by setting the engine's count of quiet
        samples, since 12.5 s of audio on twelve channels would take the fuzzer seconds. */
    void sleepThroughSilence (ParameterSnapshot& parameters, int numChannels, double rate)
    {
        parameters.bypass = true;

        for (int c = 0; c < numChannels; ++c)
            std::fill ((*input)[static_cast<size_t> (c)].begin(), (*input)[static_cast<size_t> (c)].end(), 0.0f);

        for (auto left = static_cast<long> (0.25 * rate); left > 0; left -= kMaxBlock)
            runBlock (parameters, numChannels, static_cast<int> (std::min<long> (left, kMaxBlock)));

        for (auto& run : *runs)
            NimbrelEngineTestAccess::quietSamples (*run.engine) = static_cast<long long> (NimbrelEngine::tailSeconds * rate) - 1;

        runBlock (parameters, numChannels, 32);
        require (runs->front().engine->isAsleep(), "a bypassed engine stays awake through a silence longer than its tail");
    }
}

// The entry points libFuzzer calls.
extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    __sanitizer_install_malloc_and_free_hooks (onAllocate, onFree);
    tracing = std::getenv ("KVNB_FUZZ_TRACE") != nullptr;

    runs = new std::vector<PathRun>();
    runs->reserve (std::size (simd::allPaths));

    for (const auto path : simd::allPaths)
        if (simd::isSupported (path))
            runs->emplace_back (path);

    input = new std::array<std::vector<float>, kMaxChannels>();

    for (auto& channel : *input)
        channel.assign (static_cast<size_t> (kMaxBlock), 0.0f);

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider fuzz (data, size);

    const auto layout = static_cast<Layout> (fuzz.ConsumeIntegralInRange<int> (0, 5));
    const auto rate = fuzz.PickValueInArray (kSampleRates);
    const auto preparedBlock = fuzz.ConsumeIntegralInRange<int> (1, 2048);
    const auto numChannels = channelCountOf (layout);
    InputSignal signal (fuzz);
    HostModel host (fuzz.ConsumeIntegralInRange<int> (0, kNumFactoryPresets - 1));

    if (tracing)
        std::fprintf (stderr, "layout %d, %.0f Hz, prepared %d, signal %d at %g (%g Hz)\n", static_cast<int> (layout), rate,
                      preparedBlock, signal.kind, static_cast<double> (signal.amplitude), signal.frequencyHz);

    // A host prepares with its largest block; the processor never asks for less than 32.
    for (auto& run : *runs)
        run.configure (rate, preparedBlock < 33 ? 32 : preparedBlock, layout);

    static const auto rows = settableRows();
    const auto* bypassRow = findParameterInfo ("bypass");
    long done = 0;
    bool slept = false;

    // At least one block, then as many as the input describes.
    do
    {
        // Mostly blocks within the prepared size, sometimes longer ones, as some hosts send.
        const auto longest = fuzz.ConsumeBool() ? preparedBlock : kMaxBlock;
        const auto numSamples = static_cast<int> (std::min<long> (fuzz.ConsumeIntegralInRange<int> (1, longest), kMaxSamples - done));

        auto snapshot = host.parameters;
        bool presetShows = false, sleepAfter = false;
        const auto numChanges = fuzz.ConsumeIntegralInRange<int> (0, kMaxChangesPerBlock);

        for (int i = 0; i < numChanges; ++i)
        {
            // After the rows: a bypass flip, a preset switch, a state load, a long silence.
            const auto which = fuzz.ConsumeIntegralInRange<int> (0, static_cast<int> (rows.size()) + 3);
            const auto value = fuzz.ConsumeProbability<float>();

            if (which < static_cast<int> (rows.size()))
            {
                const auto& row = *rows[static_cast<size_t> (which)];
                storeHostValue (host.parameters, row, valueInRange (row, value));

                if (tracing)
                    std::fprintf (stderr, "  %s = %g\n", row.id, static_cast<double> (valueInRange (row, value)));
            }
            else if (which == static_cast<int> (rows.size()))
            {
                storeHostValue (host.parameters, *bypassRow, host.parameters.bypass ? 0.0f : 1.0f);

                if (tracing)
                    std::fprintf (stderr, "  bypass %s\n", host.parameters.bypass ? "on" : "off");
            }
            else if (which == static_cast<int> (rows.size()) + 1)
            {
                const auto preset = static_cast<int> (value * (kNumFactoryPresets - 1) + 0.5f);
                snapshot = host.switchToPreset (preset);
                presetShows = true;

                if (tracing)
                    std::fprintf (stderr, "  preset %d\n", preset);
                continue;
            }
            else if (which == static_cast<int> (rows.size()) + 3)
            {
                sleepAfter = ! slept;
                slept = true;
                continue;
            }
            else
            {
                // A state load: every value at once, with references from its own master controls.
                for (const auto* row : rows)
                    storeHostValue (host.parameters, *row, valueInRange (*row, fuzz.ConsumeProbability<float>()));

                host.parameters.referenceReverbTimeSec = host.parameters.masterReverbTimeSec;
                host.parameters.referencePreDelayMs = host.parameters.masterPreDelayMs;

                if (tracing)
                    std::fprintf (stderr, "  state load\n");
            }

            if (! presetShows)
                snapshot = host.parameters;
            else
                for (const auto& info : parameterTable())
                    if (info.presetRole == PresetRole::kept)
                        copyField (snapshot, host.parameters, info);
        }

        if (tracing)
            std::fprintf (stderr, "block of %d at %ld%s\n", numSamples, done, snapshot.bypass ? ", bypassed" : "");

        signal.fill (numChannels, done, numSamples, rate);
        runBlock (snapshot, numChannels, numSamples);
        done += numSamples;

        if (sleepAfter)
        {
            if (tracing)
                std::fprintf (stderr, "bypassed silence until asleep\n");

            sleepThroughSilence (host.parameters, numChannels, rate);
        }
    }
    while (fuzz.remaining_bytes() > 0 && done < kMaxSamples);

    return 0;
}
