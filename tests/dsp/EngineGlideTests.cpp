// Settings that move while audio runs: gains glide, retunings crossfade, the bypass
// fades and listens. What a host changes lands at the same sample however it cuts
// its blocks, and every instruction-set path gives the scalar code's bits.
#include "ClickEnergy.h"
#include "EngineHarness.h"
#include "dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace kvnb;
using namespace kvnb::test;

namespace
{
    constexpr double kRate = 48000.0;

    NimbrelEngine makeEngine (Layout layout, int blockSize = 512, SimdPath path = simd::selectedPath())
    {
        // The engine takes its path from the environment at configure.
        const char* previous = std::getenv ("KVNB_SIMD");
        const std::string kept = previous != nullptr ? previous : "";
        setenv ("KVNB_SIMD", simd::nameOf (path), 1);

        NimbrelEngine engine;
        engine.configure (kRate, blockSize, layout);

        if (previous != nullptr)
            setenv ("KVNB_SIMD", kept.c_str(), 1);
        else
            unsetenv ("KVNB_SIMD");

        return engine;
    }

    bool sameBits (const std::vector<float>& a, const std::vector<float>& b, size_t from = 0)
    {
        return a.size() == b.size() && std::memcmp (a.data() + from, b.data() + from, (a.size() - from) * sizeof (float)) == 0;
    }

    struct Event
    {
        int at;
        std::function<void (ParameterSnapshot&)> change;
    };

    /** A host automating nearly everything, several changes faster than a glide,
        the bypass switched on and off (once during its own crossfade, once with a
        room size moving while bypassed), the preview switched (back during its own
        glide, and off while bypassed) and a preset change. */
    const std::vector<Event>& automation()
    {
        static const std::vector<Event> events = {
            { 4800,  [] (auto& s) { s.dryWetPercent = 100.0f; } },
            { 5120,  [] (auto& s) { s.outputTrimDb = 6.0f; } },
            { 6000,  [] (auto& s) { s.binauralPreview = true; } },
            { 6400,  [] (auto& s) { s.binauralPreview = false; } },
            { 6600,  [] (auto& s) { s.binauralPreview = true; } },
            { 9600,  [] (auto& s) { s.zones[0].erLevelDb = -60.0f; } },
            { 9664,  [] (auto& s) { s.zones[0].lateLevelDb = 6.0f; } },
            { 12000, [] (auto& s) { s.roomSize = 1.3f; } },
            { 12288, [] (auto& s) { s.roomSize = 0.7f; } },
            { 12352, [] (auto& s) { s.roomSize = 1.1f; } },
            { 16000, [] (auto& s) { s.zones[0].highCutHz = 2000.0f; s.zones[1].lowCutHz = 300.0f; } },
            { 16500, [] (auto& s) { s.zones[0].highCutHz = 800.0f; } },
            { 20000, [] (auto& s) { s.masterReverbTimeSec = 0.5f; s.zones[2].reverbTimeSec = 6.0f; } },
            { 20200, [] (auto& s) { s.masterReverbTimeSec = 4.0f; } },
            { 24000, [] (auto& s) { s.lfeMode = 1; } },
            { 26000, [] (auto& s) { s.erCrossfeed = 1.0f; s.lateCrossfeed = 0.0f; } },
            { 28000, [] (auto& s) { s.masterPreDelayMs = 80.0f; } },
            { 28100, [] (auto& s) { s.masterPreDelayMs = 5.0f; } },
            { 32000, [] (auto& s) { s.bypass = true; } },
            { 32500, [] (auto& s) { s.bypass = false; } },
            { 36000, [] (auto& s) { s.bypass = true; } },
            { 36500, [] (auto& s) { s.binauralPreview = false; } },
            { 40000, [] (auto& s) { s.roomSize = 1.4f; } },
            { 44000, [] (auto& s) { s.bypass = false; } },
            { 48000, [] (auto& s) { s = freshSnapshot (kPresets[4].snapshot); s.lfeMode = 1; } },
            { 52000, [] (auto& s) { s.lfeMode = 0; s.dryWetPercent = 0.0f; } },
            { 56000, [] (auto& s) { s.zones[0].erLevelDb = -3.0f; s.dryWetPercent = 50.0f; } },
        };

        return events;
    }

    /** The automated render, in host blocks that take the sizes in turn and are cut
        where a change lands, as a host sending sample-accurate automation cuts them. */
    Bed renderAutomation (SimdPath path, int preparedBlock, std::vector<int> hostBlocks)
    {
        constexpr int length = 60000;
        auto engine = makeEngine (Layout::Surround7_1_4, preparedBlock, path);
        Bed bed (12, length);
        fillNoise (bed, 0.3f, 5);

        auto s = freshSnapshot (kPresets[0].snapshot);
        const auto& events = automation();
        size_t next = 0;

        for (int offset = 0, turn = 0; offset < length; ++turn)
        {
            while (next < events.size() && events[next].at == offset)
                events[next++].change (s);

            auto block = std::min (hostBlocks[static_cast<size_t> (turn) % hostBlocks.size()], length - offset);

            if (next < events.size())
                block = std::min (block, events[next].at - offset);

            auto p = bed.at (offset);
            engine.process (s, p.data(), bed.numChannels(), block);
            offset += block;
        }

        return bed;
    }
}

//==============================================================================
TEST (EngineGlide, AutomationSoundsTheSameOnEveryPathAndInAnyHostBlocks)
{
    const auto reference = renderAutomation (SimdPath::scalar, 512, { 512 });

    struct Case { const char* name; int prepared; std::vector<int> hostBlocks; };
    const Case cases[] = {
        { "64-sample blocks", 512, { 64 } },
        { "irregular blocks", 512, { 37, 700, 1, 300 } },
        { "pieces of 128", 128, { 512, 1000 } },
    };

    std::vector<SimdPath> paths;

    for (const auto path : simd::allPaths)
        if (simd::isSupported (path))
            paths.push_back (path);

    for (const auto path : paths)
    {
        if (path != SimdPath::scalar)
        {
            const auto same = renderAutomation (path, 512, { 512 });

            for (int c = 0; c < 12; ++c)
                EXPECT_TRUE (sameBits (same[c], reference[c])) << simd::nameOf (path) << ", channel " << c;
        }

        for (const auto& c : cases)
        {
            const auto cut = renderAutomation (path, c.prepared, c.hostBlocks);

            for (int ch = 0; ch < 12; ++ch)
                EXPECT_TRUE (sameBits (cut[ch], reference[ch])) << simd::nameOf (path) << ", " << c.name << ", channel " << ch;
        }
    }
}

TEST (EngineGlide, AMovedMixEndsOnExactlyTheMixOfTheNewSetting)
{
    // Moves that leave the reverb itself alone: after 20 ms (960 samples) the moved
    // engine and one set to the new values from the start agree bit for bit.
    struct Case { const char* name; int lfeBefore; std::function<void (ParameterSnapshot&)> change; };
    const Case cases[] = {
        { "dry/wet to 100 %", 1, [] (auto& s) { s.dryWetPercent = 100.0f; } },
        { "dry/wet to 0 %", 1, [] (auto& s) { s.dryWetPercent = 0.0f; } },
        { "trim to +12 dB", 1, [] (auto& s) { s.outputTrimDb = 12.0f; } },
        { "LFE passed", 0, [] (auto& s) { s.lfeMode = 1; } },
        { "LFE muted, trim down", 1, [] (auto& s) { s.lfeMode = 0; s.outputTrimDb = -20.0f; } },
    };

    for (const auto& c : cases)
    {
        auto before = freshSnapshot();
        before.lfeMode = c.lfeBefore;
        auto after = before;
        c.change (after);

        Bed first (8, 1024), second (8, 3000);
        fillNoise (first, 0.4f, 3);
        fillNoise (second, 0.4f, 4);

        auto moved = makeEngine (Layout::Surround7_1);
        auto set = makeEngine (Layout::Surround7_1);
        auto a1 = first, a2 = second, b1 = first, b2 = second;

        run (moved, before, a1, 256);
        run (moved, after, a2, 256);
        run (set, after, b1, 256);
        run (set, after, b2, 256);

        bool moving = false;

        for (int ch = 0; ch < 8; ++ch)
        {
            EXPECT_TRUE (sameBits (a2[ch], b2[ch], 960)) << c.name << ", channel " << ch;
            moving = moving || ! sameBits (a2[ch], b2[ch], 0);
        }

        EXPECT_TRUE (moving) << c.name << ": the move takes its time";
    }
}

TEST (EngineGlide, ABypassedReverbKeepsListening)
{
    // Bypassed for a second while the music plays, then back: once the crossfade in
    // is done the reverb sounds exactly as one that was never bypassed, its tail
    // built from what played meanwhile, with nothing older coming back.
    constexpr int length = 96000, on = 9600, off = on + 48000;
    Bed input (12, length);
    fillNoise (input, 0.3f, 8);

    auto s = freshSnapshot();
    auto bypassed = s;
    bypassed.bypass = true;

    auto always = makeEngine (Layout::Surround7_1_4);
    auto toggled = makeEngine (Layout::Surround7_1_4);
    auto a = input, b = input;

    for (int offset = 0; offset < length; offset += 480)
    {
        auto pa = a.at (offset), pb = b.at (offset);
        always.process (s, pa.data(), 12, 480);
        toggled.process (offset >= on && offset < off ? bypassed : s, pb.data(), 12, 480);
    }

    for (int c = 0; c < 12; ++c)
    {
        EXPECT_EQ (std::memcmp (b[c].data() + on + 960, input[c].data() + on + 960, sizeof (float) * (off - on - 960)), 0)
            << "bypassed, channel " << c;
        EXPECT_EQ (std::memcmp (b[c].data() + off + 960, a[c].data() + off + 960, sizeof (float) * (length - off - 960)), 0)
            << "back in, channel " << c;
    }
}

TEST (EngineGlide, ABypassedReverbSleepsOnceTheTailOfSilenceHasPassed)
{
    auto engine = makeEngine (Layout::Stereo);
    auto s = freshSnapshot();
    s.masterReverbTimeSec = 12.0f;   // the longest tail there is

    Bed loud (2, 48000);
    fillNoise (loud, 0.8f, 6);
    run (engine, s, loud, 512);

    s.bypass = true;
    const auto tail = static_cast<int> (NimbrelEngine::tailSeconds * kRate);
    Bed silent (2, tail - 4800);
    run (engine, s, silent, 512);
    EXPECT_FALSE (engine.isAsleep()) << "the tail may still ring";

    Bed more (2, 9600);
    run (engine, s, more, 512);
    EXPECT_TRUE (engine.isAsleep());

    // Back in on silence: nothing of the old tail is left to hear.
    s.bypass = false;
    Bed after (2, 9600);
    run (engine, s, after, 512);

    for (int c = 0; c < 2; ++c)
        for (const auto x : after[c])
            ASSERT_EQ (x, 0.0f);

    // Music heard in between starts the count again: its own tail must ring out.
    s.bypass = true;
    Bed quietBypassed (2, tail - 9600);
    run (engine, s, quietBypassed, 512);
    s.bypass = false;
    Bed music (2, 9600);
    fillNoise (music, 0.5f, 10);
    run (engine, s, music, 512);
    s.bypass = true;
    Bed quietAgain (2, 48000);
    run (engine, s, quietAgain, 512);
    EXPECT_FALSE (engine.isAsleep());

    // Asleep again after another tail of silence, the first sound wakes it.
    s.bypass = true;
    Bed quiet (2, tail + 4800);
    run (engine, s, quiet, 512);
    ASSERT_TRUE (engine.isAsleep());

    Bed sound (2, 512);
    fillNoise (sound, 0.1f, 9);
    auto heard = sound;
    run (engine, s, heard, 512);
    EXPECT_FALSE (engine.isAsleep());

    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE (sameBits (heard[c], sound[c])) << "still bypassed, channel " << c;
}

TEST (EngineGlide, SwitchingThePreviewWhileAudioRunsDoesNotClick)
{
    // The click table's test on the engine: a 440 Hz tone on every channel after a
    // second of it, the preview switched on at a block boundary, off again 0.8 s
    // later, in 512-sample host blocks. On 7.1.4 the tone is at -20 dBFS, where the
    // eleven speakers summed into each ear stay below the soft limiter's knee:
    // louder, the limiter's own distortion is what the high-pass hears, switch or
    // not. Stereo takes the table's -6 dBFS.
    struct Case { Layout layout; float amplitude; };
    constexpr int block = 512, there = 94 * block, back = there + 75 * block, length = back + 47 * block;

    for (const auto c : { Case { Layout::Surround7_1_4, 0.1f }, Case { Layout::Stereo, 0.5f } })
    {
        const auto channels = channelCountOf (c.layout);

        auto render = [&] (bool switched)
        {
            auto engine = makeEngine (c.layout);
            Bed bed (channels, length);

            for (int n = there - 48000; n < length; ++n)
                for (int ch = 0; ch < channels; ++ch)
                    bed[ch][static_cast<size_t> (n)] = c.amplitude * static_cast<float> (std::sin (2.0 * kPi * 440.0 * (n - (there - 48000)) / kRate));

            auto s = freshSnapshot();

            for (int offset = 0; offset < length; offset += block)
            {
                s.binauralPreview = switched && offset >= there && offset < back;
                auto p = bed.at (offset);
                engine.process (s, p.data(), channels, block);
            }

            return bed;
        };

        const auto steady = render (false);
        const auto switched = render (true);

        const clicks::ClickEnergy clicks (switched.data, kRate);
        EXPECT_LE (clicks.atStep (there), -70.0) << channels << " channels, on";
        EXPECT_LE (clicks.atStep (back), -70.0) << channels << " channels, off";

        // The switch was heard, and once off has arrived the preview is out of the
        // path altogether.
        double changed = 0.0;

        for (int ch = 0; ch < channels; ++ch)
        {
            for (auto n = static_cast<size_t> (there); n < static_cast<size_t> (back); ++n)
                changed += std::pow (static_cast<double> (switched[ch][n]) - steady[ch][n], 2.0);

            EXPECT_TRUE (sameBits (switched[ch], steady[ch], static_cast<size_t> (back + 960))) << channels << " channels, channel " << ch;
        }

        EXPECT_GT (changed, 0.1 * energy (steady[0], static_cast<size_t> (back))) << channels << " channels";
    }
}
