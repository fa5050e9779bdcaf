// Bit-for-bit references of short renders and their meter readings. Other block tests compare two runs of
// the same build, so only these notice a change of rounding anywhere in the engine.
#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <array>
#include <cstring>
#include <functional>
#include <string>

using namespace kvnb;
using namespace kvnb::test;

namespace
{
    constexpr int kLength = 24000;   // long enough for every ring to wrap

    /** FNV-1a over bit patterns. */
    struct Hash
    {
        std::uint64_t value = 14695981039346656037ull;

        void add (float x)
        {
            std::uint32_t bits;
            std::memcpy (&bits, &x, sizeof bits);

            for (int b = 0; b < 4; ++b)
            {
                value ^= (bits >> (8 * b)) & 0xFFu;
                value *= 1099511628211ull;
            }
        }

        template <size_t n>
        void add (const std::array<float, n>& values)   { for (auto x : values) add (x); }
    };

    /** Every meter reading the engine publishes after a block. */
    void addReadings (Hash& h, const MeterReadings& m)
    {
        h.add (m.inputPeakDb);
        h.add (m.outputPeakDb);
        h.add (m.wetLevelDb);
        h.add (m.zoneSharePercent);
        h.add (m.zoneLevelDb);

        for (auto x : { m.dryLevelDb, m.wetTotalDb, m.wetMinusDryDb, m.wetPercent, m.duckerGainDb,
                        m.c80Db, m.clarityReductionDb, m.clarityEngaged ? 1.0f : 0.0f, m.binauralActive ? 1.0f : 0.0f })
            h.add (x);
    }

    /** A loud burst that works the ducker, then a quiet bed below its threshold
        with a click in it, so the tails ring out against near silence. */
    Bed programme (int numChannels)
    {
        Bed bed (numChannels, kLength);
        fillNoise (bed, 0.3f, 7);

        for (auto& ch : bed.data)
            for (size_t n = 6000; n < ch.size(); ++n)
                ch[n] *= 0.006f;

        for (auto& ch : bed.data)
            ch[9000] = 0.7f;

        return bed;
    }

    ParameterSnapshot preset (int index)
    {
        return freshSnapshot (kPresets[index].snapshot);
    }

    /** Called before each host block with its offset, to automate the snapshot. */
    using Automation = std::function<void (int offset, ParameterSnapshot&)>;

    struct GoldenCase
    {
        const char* name;
        Layout layout;
        double sampleRate;
        ParameterSnapshot snapshot;
        int blockSize;         // the engine's largest piece
        int hostBlocks[3];     // host block sizes, repeated in turn
        Automation automate;
        std::uint64_t expected;
    };

    /** The hash of every output sample, channel by channel, then of the meter
        readings after each host block. */
    std::uint64_t render (const GoldenCase& gc)
    {
        NimbrelEngine engine;
        engine.configure (gc.sampleRate, gc.blockSize, gc.layout);

        auto bed = programme (channelCountOf (gc.layout));
        auto s = gc.snapshot;
        Hash meters;

        for (int offset = 0, turn = 0; offset < kLength; ++turn)
        {
            if (gc.automate)
                gc.automate (offset, s);

            const auto length = std::min (gc.hostBlocks[turn % 3], kLength - offset);
            auto p = bed.at (offset);
            engine.process (s, p.data(), bed.numChannels(), length);
            addReadings (meters, engine.getMeterReadings());
            offset += length;
        }

        Hash h;

        for (const auto& ch : bed.data)
            for (const auto x : ch)
                h.add (x);

        return h.value ^ (meters.value * 31u);
    }

    ParameterSnapshot withWatchers (ParameterSnapshot s, bool preview, bool guard)
    {
        s.binauralPreview = preview;
        s.clarityGuard = guard;
        return s;
    }

    /** A preset change, a master pre-delay sweep that keeps the pre-delays moving,
        the ducker and the crossfeeds switched, and the preview and guard toggled.
        Each of these moves glides or crossfades over 20 ms, so the two automated
        cases below also hold the arithmetic of the glides and crossfades. */
    void automation (int offset, ParameterSnapshot& s)
    {
        if (offset >= 4000 && offset < 4512)
            s = preset (4);

        s.masterPreDelayMs = 10.0f + 60.0f * static_cast<float> (offset) / kLength;
        s.duckerOn = (offset / 3000) % 2 == 0;
        s.erCrossfeed = (offset / 5000) % 2 == 0 ? 0.3f : 0.0f;
        s.lateCrossfeed = (offset / 7000) % 2 == 0 ? 0.4f : 1.0f;
        s.binauralPreview = offset >= 15000 && offset < 20000;
        s.clarityGuard = offset >= 11000;
    }

    const GoldenCase goldenCases[] = {
        { "7.1.4",                 Layout::Surround7_1_4, 48000.0, preset (0), 512, { 512, 512, 512 }, {}, 0xe4a974c152ac06d5ull },
        { "7.1.2",                 Layout::Surround7_1_2, 48000.0, preset (1), 512, { 512, 512, 512 }, {}, 0x88dec58de5af7cf4ull },
        { "5.1",                   Layout::Surround5_1,   48000.0, preset (2), 512, { 512, 512, 512 }, {}, 0xeaf79f1ebcd1bc6bull },
        { "7.1 LFE passes",        Layout::Surround7_1,   44100.0, [] { auto s = preset (3); s.lfeMode = 1; return s; }(), 256, { 256, 256, 256 }, {}, 0xf4f026fe2a845f0cull },
        { "stereo",                Layout::Stereo,        48000.0, preset (0), 512, { 512, 512, 512 }, {}, 0x2e89b25f0ceeb41aull },
        { "mono",                  Layout::Mono,          48000.0, preset (4), 512, { 512, 512, 512 }, {}, 0x92b4850c5e34b8d6ull },
        { "7.1.4 preview, guard",  Layout::Surround7_1_4, 48000.0, withWatchers (preset (0), true, true),   512, { 512, 512, 512 }, {}, 0x6b61c8d0aeac1484ull },
        { "7.1.4 guard only",      Layout::Surround7_1_4, 48000.0, withWatchers (preset (4), false, true),  512, { 512, 512, 512 }, {}, 0xa18a7b044c83ad47ull },
        { "stereo preview, guard", Layout::Stereo,        48000.0, withWatchers (preset (1), true, true),   512, { 512, 512, 512 }, {}, 0x76cde3f22248c39eull },
        { "7.1.4 automated",       Layout::Surround7_1_4, 48000.0, preset (0), 512, { 512, 37, 700 }, automation, 0xb1d5f55462247e6full },
        { "stereo automated",      Layout::Stereo,        96000.0, preset (2), 128, { 64, 1, 300 }, automation, 0x25dc23c01a0e2d66ull },
        { "small room, low rate",  Layout::Surround5_1,   8000.0, [] { auto s = preset (1); s.roomSize = 0.5f; return s; }(), 64, { 64, 64, 64 }, {}, 0x0a5f56bf0a35d243ull },
    };
}

TEST (GoldenRender, EveryCaseMatchesItsReferenceBitForBit)
{
    for (const auto& gc : goldenCases)
    {
        const auto actual = render (gc);
        char text[32];
        std::snprintf (text, sizeof text, "0x%016llxull", static_cast<unsigned long long> (actual));
        EXPECT_EQ (actual, gc.expected) << gc.name << ": rendered " << text;
    }
}
