/*
 * Runs noise and tones through the whole engine and compares the result with a reference computed
 * here or taken from a second engine. processed builds a new engine, copies the input bed and runs
 * it in host blocks, so the input remains for comparison. An engine keeps tails, glides and meters
 * between calls; tests about changes therefore stay with one engine across several runs. Many
 * comparisons are bit for bit, which works because engines given the same settings and the same
 * pieces do the same arithmetic.
 */
#include "EngineHarness.h"
#include "dsp/MathConstants.h"

#include "dsp/Biquad.h"
#include "dsp/EarlyReflectionBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace kvnb;
using namespace kvnb::test;

namespace
{
    constexpr double kRate = 48000.0;

    /** Early reflections only, flat, undelayed and without crossfeed: the wet
        signal of a channel is then its own reflections through the zone filters. */
    ParameterSnapshot reflectionsOnly (float dryWet = 100.0f, float trimDb = 0.0f)
    {
        auto s = freshSnapshot();

        for (auto& z : s.zones)
        {
            z.erLevelDb = 0.0f;
            // This is the bottom of the level range, where the late reverb drops out.
            z.lateLevelDb = -60.0f;
            z.preDelayMs = z.preDelayRightMs = 0.0f;
            // The two cuts are not alike at these settings. The low-pass still runs at 20 kHz and
            // has to be part of any reference, while the low cut at 20 Hz is out of the path.
            z.highCutHz = 20000.0f;
            z.lowCutHz = 20.0f;
        }

        s.erCrossfeed = s.lateCrossfeed = 0.0f;
        s.dryWetPercent = dryWet;
        s.outputTrimDb = trimDb;
        return s;
    }

    NimbrelEngine makeEngine (Layout layout, int blockSize = 512)
    {
        NimbrelEngine engine;
        engine.configure (kRate, blockSize, layout);
        return engine;
    }

    Bed processed (Layout layout, const ParameterSnapshot& s, const Bed& input, int hostBlock = 512, int prepared = 512)
    {
        // The engine is new for this call, so two results differ only through their arguments and
        // never through an earlier tail.
        auto engine = makeEngine (layout, prepared);
        auto bed = input;
        run (engine, s, bed, hostBlock);
        return bed;
    }

    /** What the mono reflections-only path must produce before the wet factor:
        the channel's reflections through the 20 kHz zone low-pass. */
    std::vector<float> monoReflections (const std::vector<float>& input)
    {
        EarlyReflectionBank bank;
        // A separate bank stands in for the engine's own, with the same rate, layout and room
        // size, so its taps are the same.
        bank.prepare (kRate, Layout::Mono, simd::selectedKernels());
        bank.updateRoomSize (1.0f);

        std::vector<float> er (input.size());
        bank.process (0, input.data(), er.data(), static_cast<int> (input.size()));

        const auto lowPass = biquad::lowPass (kRate, 20000.0);
        BiquadState state;

        // The filter works in double and the result is rounded to float sample by sample; the
        // strict comparisons further on leave almost no room for another order of rounding.
        for (auto& x : er)
            x = static_cast<float> (state.process (lowPass, static_cast<double> (x)));

        return er;
    }

    bool bitIdentical (const Bed& a, const Bed& b)
    {
        // Comparing the bytes makes equal NaN patterns count as equal and tells -0 from +0, which
        // == would not do. The count and the lengths are taken from the first bed, so both beds
        // must have the same shape.
        for (int c = 0; c < a.numChannels(); ++c)
            if (std::memcmp (a[c].data(), b[c].data(), a[c].size() * sizeof (float)) != 0)
                return false;

        return true;
    }
}

//==============================================================================
TEST (EngineBlock, DryWetLawWithTheFixedWetFactorOfTwo)
{
    Bed input (1, 4096);
    fillNoise (input, 0.5f);
    const auto er = monoReflections (input[0]);

    for (const auto trimDb : { 0.0f, -6.0f })
    {
        const auto trim = std::pow (10.0, trimDb / 20.0);
        const auto dry = processed (Layout::Mono, reflectionsOnly (0.0f, trimDb), input);
        const auto half = processed (Layout::Mono, reflectionsOnly (50.0f, trimDb), input);
        const auto wet = processed (Layout::Mono, reflectionsOnly (100.0f, trimDb), input);

        for (size_t n = 0; n < 4096; ++n)
        {
            const auto x = static_cast<double> (input[0][n]);
            const auto p = 2.0 * er[n];   // the wet input carries a factor of two

            // With the wet share at zero nothing but the trim acts on the input, so exact equality
            // is asked for. The wet and mixed cases allow a few units in the last place.
            ASSERT_EQ (dry[0][n], static_cast<float> (x * trim)) << n;
            ASSERT_FLOAT_EQ (wet[0][n], static_cast<float> (p * trim)) << n;
            ASSERT_FLOAT_EQ (half[0][n], static_cast<float> ((0.5 * x + 0.5 * p) * trim)) << n;
        }
    }
}

TEST (EngineBlock, DryOnlyPassesEveryActiveChannelExactly)
{
    Bed input (12, 2048);
    fillNoise (input, 0.8f, 7);
    auto s = freshSnapshot();
    s.dryWetPercent = 0.0f;
    // Mode 1 lets the LFE through; with mode 0 channel 3 would be zero and the beds would differ.
    s.lfeMode = 1;
    const auto out = processed (Layout::Surround7_1_4, s, input);

    EXPECT_TRUE (bitIdentical (out, input));
}

TEST (EngineBlock, TrimIsHeldBetweenMinusAndPlusThirtySixDecibels)
{
    Bed input (1, 2048);
    fillNoise (input, 0.5f);

    // A trim of 4 dB beyond either limit must give the same bits as the limit itself.
    EXPECT_TRUE (bitIdentical (processed (Layout::Mono, reflectionsOnly (50.0f, -40.0f), input),
                               processed (Layout::Mono, reflectionsOnly (50.0f, -36.0f), input)));
    EXPECT_TRUE (bitIdentical (processed (Layout::Mono, reflectionsOnly (50.0f, 40.0f), input),
                               processed (Layout::Mono, reflectionsOnly (50.0f, 36.0f), input)));

    const auto quiet = processed (Layout::Mono, reflectionsOnly (0.0f, -40.0f), input);
    // -36 dB is 10 to the power of -36 / 20 = -1.8, a factor of about 0.0158.
    EXPECT_EQ (quiet[0][100], static_cast<float> (input[0][100] * std::pow (10.0, -1.8)));
}

TEST (EngineBlock, LfeIsMutedOrPassedDryWithTrim)
{
    Bed input (6, 4096);
    fillNoise (input, 0.5f, 3);

    auto s = freshSnapshot();
    s.outputTrimDb = -6.0f;
    s.lfeMode = 0;
    const auto muted = processed (Layout::Surround5_1, s, input);

    for (const auto v : muted[3])
        ASSERT_EQ (v, 0.0f);

    s.lfeMode = 1;
    const auto passed = processed (Layout::Surround5_1, s, input);
    const auto trim = std::pow (10.0, -6.0 / 20.0);

    for (size_t n = 0; n < 4096; ++n)
        ASSERT_EQ (passed[3][n], static_cast<float> (input[3][n] * trim)) << n;

    // The LFE feeds no reverb: alone at the input it leaves every other speaker silent.
    Bed lfeOnly (6, 4096);
    // Only channel 3 gets a signal, so anything heard elsewhere must have come from the LFE.
    lfeOnly[3] = input[3];
    const auto alone = processed (Layout::Surround5_1, s, lfeOnly);

    for (int c = 0; c < 6; ++c)
    {
        if (c == 3)
            continue;

        for (const auto v : alone[c])
            ASSERT_EQ (v, 0.0f) << "channel " << c;
    }
}

TEST (EngineBlock, BypassLeavesEverySampleAsItArrived)
{
    // Bypassed from the first block, every sample passes from the first one; switched
    // on while a tail rings, from the end of the 20 ms crossfade (960 samples) on.
    struct Case { const char* name; bool warmUp; int exactFrom; };
    const Case cases[] = { { "bypassed from the start", false, 0 }, { "switched on while ringing", true, 960 } };

    for (const auto& c : cases)
    {
        Bed input (12, 3000);
        fillNoise (input, 0.9f, 11);
        // The special values are placed after this point, in the part where the output must
        // already be exact.
        const auto from = static_cast<size_t> (c.exactFrom);
        input[3][from + 5] = std::numeric_limits<float>::quiet_NaN();
        input[0][from + 17] = std::numeric_limits<float>::infinity();
        input[7][from + 9] = 1.0e-40f;   // a denormal stays a denormal

        auto engine = makeEngine (Layout::Surround7_1_4);
        auto s = freshSnapshot();
        // The 12 dB trim and the muted LFE are set so that either would show in the output if the
        // bypass did not skip it.
        s.outputTrimDb = 12.0f;
        s.lfeMode = 0;

        if (c.warmUp)
        {
            Bed warmUp (12, 4096);
            fillNoise (warmUp, 0.5f, 2);
            run (engine, s, warmUp, 512);   // a tail is ringing when the bypass comes
        }

        s.bypass = true;
        auto out = input;
        // 700 is more than the prepared 512, so the bypass is also tested on blocks that are split
        // into pieces.
        run (engine, s, out, 700);

        // memcmp is needed because a NaN is never equal to itself under ==.
        for (int ch = 0; ch < 12; ++ch)
            EXPECT_EQ (std::memcmp (out[ch].data() + from, input[ch].data() + from, (input[ch].size() - from) * sizeof (float)), 0)
                << c.name << ", channel " << ch;

        if (c.exactFrom > 0)
        {
            // 900 samples end before the crossfade does, so some wet signal must still be in them.
            EXPECT_NE (std::memcmp (out[1].data(), input[1].data(), sizeof (float) * 900), 0) << "the crossfade takes its time";
        }
    }
}

TEST (EngineBlock, BottomOfTheLevelRangeRemovesAZonesReflections)
{
    Bed input (12, 4096);
    fillNoise (input, 0.5f, 5);

    auto s = reflectionsOnly();
    const auto full = processed (Layout::Surround7_1_4, s, input);

    // Just above -60 dB the level already counts as off and must give exact zeros; at -59.9 dB the
    // zone plays again with a gain of about 0.001.
    s.zones[2].erLevelDb = -59.95f;   // Rear
    const auto off = processed (Layout::Surround7_1_4, s, input);

    s.zones[2].erLevelDb = -59.9f;
    const auto faint = processed (Layout::Surround7_1_4, s, input);
    const auto gain = std::pow (10.0, -59.9 / 20.0);

    for (const auto rear : { 10, 11 })
    {
        EXPECT_EQ (energy (off[rear]), 0.0) << rear;
        ASSERT_GT (energy (full[rear]), 1.0);

        // The margin is relative to the full signal, so it allows for rounding at the tiny gain
        // but not for a different gain.
        for (size_t n = 0; n < 4096; ++n)
            ASSERT_NEAR (faint[rear][n], full[rear][n] * gain, 1.0e-5 * std::abs (full[rear][n]) + 1.0e-12) << n;
    }

    // These channels stand for the front, surround and height zones, which must not notice a
    // change in the rear.
    for (const auto other : { 0, 4, 6 })
        EXPECT_EQ (off[other], full[other]) << other;
}

TEST (EngineBlock, LongHostBlocksRunAsPiecesOfThePreparedSize)
{
    // 4096 is eight full pieces; 1000 leaves a short one of 488, so the split must cope with a
    // remainder as well.
    struct Case { int hostBlock; std::vector<int> pieces; };

    auto s = freshSnapshot();
    // The guard acts at the end of a piece, so a split at other places could give other samples.
    s.clarityGuard = true;
    s.binauralPreview = true;

    for (const auto& c : { Case { 4096, { 512, 512, 512, 512, 512, 512, 512, 512 } }, Case { 1000, { 512, 488 } } })
    {
        Bed input (12, c.hostBlock);
        fillNoise (input, 0.5f, 9);

        auto whole = makeEngine (Layout::Surround7_1_4);
        auto wholeOut = input;
        run (whole, s, wholeOut, c.hostBlock);

        auto cut = makeEngine (Layout::Surround7_1_4);
        auto cutOut = input;
        int offset = 0;

        for (const auto length : c.pieces)
        {
            auto p = cutOut.at (offset);
            // The hand-cut engine never sees a block above its prepared size, which makes it the
            // reference for the automatic split.
            cut.process (s, p.data(), 12, length);
            offset += length;
        }

        EXPECT_TRUE (bitIdentical (wholeOut, cutOut)) << c.hostBlock;
        // The meters are compared too, as they might otherwise report only the last piece of a
        // long block.
        EXPECT_EQ (whole.getMeterReadings().c80Db, cut.getMeterReadings().c80Db);
        EXPECT_EQ (whole.getMeterReadings().outputPeakDb, cut.getMeterReadings().outputPeakDb);
        EXPECT_EQ (whole.getMeterReadings().zoneSharePercent, cut.getMeterReadings().zoneSharePercent);
    }
}

TEST (EngineBlock, DryWetChangeGlidesInTwentyMillisecondsThenIsTheNewMix)
{
    Bed first (8, 512), second (8, 2048);
    fillNoise (first, 0.5f, 21);
    fillNoise (second, 0.5f, 22);

    auto before = freshSnapshot();
    auto after = before;
    after.dryWetPercent = 80.0f;

    // Three engines get the same input: one changes the mix after 512 samples, one has the new mix
    // throughout and one keeps the old mix. The moving one is compared with the third at the
    // change and with the second once the glide is over.
    auto moving = makeEngine (Layout::Surround7_1);
    auto steady = makeEngine (Layout::Surround7_1);
    auto stays = makeEngine (Layout::Surround7_1);
    auto a1 = first, a2 = second, b1 = first, b2 = second, c1 = first, c2 = second;

    run (moving, before, a1, 512);
    run (moving, after, a2, 512);
    run (steady, after, b1, 512);
    run (steady, after, b2, 512);
    run (stays, before, c1, 512);
    run (stays, before, c2, 512);

    // The wet signal does not depend on the mix: from the 960th sample after the
    // change on, the moved mix is the new one exactly; the first sample after it
    // is within one step of the old mix.
    for (int c = 0; c < 8; ++c)
    {
        // 20 ms at 48 kHz are 960 samples. Equality from there on means that the glide lands on
        // the new value itself and does not just come close to it.
        EXPECT_EQ (std::memcmp (a2[c].data() + 960, b2[c].data() + 960, sizeof (float) * (2048 - 960)), 0) << "channel " << c;
        // One step is about a thousandth of the way if the glide is even, so the margin of 0.01
        // lets the first step pass but not a jump.
        EXPECT_NEAR (a2[c][0], c2[c][0], 0.01 * (std::abs (b2[c][0]) + std::abs (c2[c][0])) + 1.0e-6) << "channel " << c;
        if (c != 3)   // the LFE is muted
        {
            EXPECT_NE (a2[c][500], b2[c][500]) << "halfway, the mix is still moving";
        }
    }
}

TEST (EngineBlock, LowCutAtTheBottomOfItsRangeIsOutOfThePath)
{
    Bed input (1, 48000);

    // At 10 Hz the tone lies below all the corners tried here, so a low cut in the path takes a
    // clear part of it away.
    for (size_t n = 0; n < input[0].size(); ++n)
        input[0][n] = static_cast<float> (0.5 * std::sin (2.0 * kPi * 10.0 * static_cast<double> (n) / kRate));

    auto withLowCut = [&input] (float lowCut)
    {
        auto s = reflectionsOnly();
        s.zones[0].lowCutHz = lowCut;
        return processed (Layout::Mono, s, input);
    };

    const auto at20 = withLowCut (20.0f);
    const auto at21 = withLowCut (21.0f);
    const auto at21_5 = withLowCut (21.5f);

    // 21 Hz is a little above the bottom of the range and still counts as off; the filter comes in
    // between 21 and 21.5 Hz.
    EXPECT_TRUE (bitIdentical (at20, at21));

    // A 10 Hz tone meets a 21.5 Hz Butterworth high-pass: about -13.5 dB.
    const auto x = 10.0 / 21.5;
    // This is the magnitude of a second-order Butterworth high-pass, with x as the frequency over
    // the corner, here about 0.465.
    const auto expectedDb = 20.0 * std::log10 (x * x / std::sqrt (1.0 + x * x * x * x));
    // Dividing by the run without a low cut removes what the reflections and the low-pass do to
    // the tone. The first half second is skipped for settling, and the other half holds five whole
    // cycles.
    const auto measuredDb = 10.0 * std::log10 (energy (at21_5[0], 24000) / energy (at21[0], 24000));
    EXPECT_NEAR (measuredDb, expectedDb, 0.5);
}

TEST (EngineBlock, PreDelaysShiftTheWetSignalBySampleExactAmounts)
{
    Bed input (6, 8192);
    fillNoise (input, 0.5f, 13);

    const auto undelayed = processed (Layout::Surround5_1, reflectionsOnly(), input);

    auto s = reflectionsOnly();
    s.zones[0].preDelayMs = s.zones[0].preDelayRightMs = 5.0f;
    // A zone has separate left and right times, so the two surround channels can be told apart by
    // their shifts.
    s.zones[1].preDelayMs = 10.0f;        // Ls
    s.zones[1].preDelayRightMs = 30.0f;   // Rs
    const auto delayed = processed (Layout::Surround5_1, s, input);

    struct Case { int channel; size_t shift; };

    // At 48 samples per millisecond, 5 ms are 240 samples, 10 ms are 480 and 30 ms are 1440. The
    // centre, channel 2, belongs to the front zone and moves with it.
    for (const auto c : { Case { 0, 240 }, Case { 1, 240 }, Case { 2, 240 }, Case { 4, 480 }, Case { 5, 1440 } })
    {
        for (size_t n = 0; n < c.shift; ++n)
            ASSERT_EQ (delayed[c.channel][n], 0.0f) << c.channel;

        // These delays are whole numbers of samples, so the shifted signal must match exactly; any
        // interpolation would change the values.
        for (size_t n = 0; n + c.shift < 8192; ++n)
            ASSERT_EQ (delayed[c.channel][n + c.shift], undelayed[c.channel][n]) << c.channel << " at " << n;
    }
}

TEST (EngineBlock, LoadedSettingSoundsAsInAFreshInstance)
{
    auto withReferences = [] (int preset)
    {
        return freshSnapshot (kPresets[preset].snapshot);
    };

    const auto hall = withReferences (0);
    const auto cathedral = withReferences (4);
    // This is the bare preset, without the freshSnapshot step that the other two settings go
    // through, so the engine has to cope with it for one block.
    auto switchBlock = kPresets[4].snapshot;   // the block in which the preset index first shows

    Bed silence (6, 24000);
    Bed burst (6, 96000);
    fillNoise (burst, 0.3f, 17);

    // The noise lasts 100 ms and the rest of the two seconds shows the tail.
    for (auto& ch : burst.data)
        std::fill (ch.begin() + 4800, ch.end(), 0.0f);

    // One instance plays the hall and then switches; the other starts on the cathedral.
    auto switched = makeEngine (Layout::Surround5_1);
    auto a = silence;
    run (switched, hall, a, 512);
    Bed oneBlock (6, 512);
    run (switched, switchBlock, oneBlock, 512);
    // With this the switched engine has run 24000 + 512 + 23488 = 48000 samples, as many as the
    // fresh one gets from two silent beds. The burst then starts at the same point in both, so
    // anything that moves with running time is equally far along.
    Bed settle (6, 24000 - 512);
    run (switched, cathedral, settle, 512);
    auto switchedOut = burst;
    run (switched, cathedral, switchedOut, 512);

    auto fresh = makeEngine (Layout::Surround5_1);
    auto b = silence;
    run (fresh, cathedral, b, 512);
    auto c = silence;
    run (fresh, cathedral, c, 512);
    auto freshOut = burst;
    run (fresh, cathedral, freshOut, 512);

    double peak = 0.0, worst = 0.0;

    for (int ch = 0; ch < 6; ++ch)
        for (size_t n = 0; n < freshOut[ch].size(); ++n)
        {
            peak = std::max (peak, static_cast<double> (std::abs (freshOut[ch][n])));
            worst = std::max (worst, static_cast<double> (std::abs (freshOut[ch][n] - switchedOut[ch][n])));
        }

    // The peak is checked first, as two silent outputs would pass the comparison below.
    ASSERT_GT (peak, 0.1);
    // The limit is 100 dB below the peak; exact equality is not asked for, since the switched
    // engine reached its values by another way.
    EXPECT_LT (worst, 1.0e-5 * peak);

    // And later master moves act relative to the loaded values: twice the master
    // reverb time rings longer than the fresh instance.
    auto longer = cathedral;
    longer.masterReverbTimeSec = 9.6f;
    auto louderTail = burst;
    run (switched, longer, louderTail, 512);
    auto freshTail = burst;
    run (fresh, cathedral, freshTail, 512);
    // Only the second half of the two seconds is counted, long after the burst, where the longer
    // decay shows clearly.
    EXPECT_GT (energy (louderTail[0], 48000), 2.0 * energy (freshTail[0], 48000));
}

TEST (EngineBlock, NonFiniteInputEntersAsSilence)
{
    for (const auto preview : { false, true })
    {
        auto s = freshSnapshot();
        s.clarityGuard = true;
        s.binauralPreview = preview;
        s.lfeMode = 1;
        s.dryWetPercent = 100.0f;   // wet only, so the output shows the reverb itself

        Bed clean (12, 48000);
        fillNoise (clean, 0.5f, 31);

        auto dirty = clean;

        // Channels 0, 2, 4 and so on get 300 samples that go through NaN, plus infinity and minus
        // infinity in turn. The clean copy has zeros at the same places, so equal outputs show
        // that the bad values were taken as silence.
        for (int c = 0; c < 12; c += 2)
            for (size_t n = 12000; n < 12300; ++n)
            {
                dirty[c][n] = (n % 3 == 0) ? std::numeric_limits<float>::quiet_NaN()
                                           : (n % 3 == 1 ? std::numeric_limits<float>::infinity()
                                                         : -std::numeric_limits<float>::infinity());
                clean[c][n] = 0.0f;
            }

        const auto fromDirty = processed (Layout::Surround7_1_4, s, dirty);
        const auto fromClean = processed (Layout::Surround7_1_4, s, clean);

        for (const auto& ch : fromDirty.data)
            for (const auto v : ch)
                ASSERT_TRUE (std::isfinite (v));

        // Finite output alone would not be enough: a replacement by some other finite value would
        // still leave a trace in the reverb.
        EXPECT_TRUE (bitIdentical (fromDirty, fromClean)) << "preview " << preview;
        EXPECT_GT (energy (fromDirty[0], 36000), 1.0);   // the reverb still rings afterwards
    }
}

TEST (EngineBlock, AbsurdlyLoudInputStillGivesFiniteOutput)
{
    auto s = freshSnapshot();
    // 36 dB is a factor of about 63, so the trim alone would take a value of this size far past
    // the largest float, about 3.4e38.
    s.outputTrimDb = 36.0f;
    s.zones[0].reverbTimeSec = 12.0f;
    s.masterReverbTimeSec = 12.0f;

    Bed input (2, 24000);
    std::fill (input[0].begin(), input[0].begin() + 4800, 3.0e38f);
    // The opposite sign makes the difference between the channels twice as large, which no longer
    // fits into a float.
    std::fill (input[1].begin(), input[1].begin() + 4800, -3.0e38f);

    const auto out = processed (Layout::Stereo, s, input);

    for (const auto& ch : out.data)
        for (const auto v : ch)
            ASSERT_TRUE (std::isfinite (v));
}

//==============================================================================
TEST (EngineBlock, LayoutChannelCountsReconfigureTheEngine)
{
    auto engine = makeEngine (Layout::Stereo);
    auto s = freshSnapshot();

    // The order goes up and down in size, so channels have to be both added and taken away on a
    // running engine.
    for (const auto count : { 6, 12, 1, 8, 10, 2 })
    {
        Bed bed (count, 512);
        fillNoise (bed, 0.3f);
        engine.process (s, bed.pointers.data(), count, 512);

        EXPECT_EQ (engine.getNumChannels(), count);
        EXPECT_EQ (engine.getMeterReadings().channelCount, count);
        EXPECT_EQ (engine.getMeterReadings().layoutIndex, static_cast<int> (layoutForChannelCount (count)));
    }

    // More than twelve run as 7.1.4; the rest pass through.
    Bed wide (14, 512);
    fillNoise (wide, 0.3f, 4);
    const auto untouched = wide;
    engine.process (s, wide.pointers.data(), 14, 512);
    EXPECT_EQ (engine.getNumChannels(), 12);
    // The two channels beyond the twelfth must come out as they went in, without trim or mix.
    EXPECT_EQ (wide[12], untouched[12]);
    EXPECT_EQ (wide[13], untouched[13]);
}

TEST (EngineBlock, CountsWithoutALayoutKeepTheRunningReverb)
{
    auto s = freshSnapshot();
    Bed stereoInput (2, 48000);
    fillNoise (stereoInput, 0.4f, 8);

    // Reference: the same stereo signal on a stereo bus throughout.
    const auto reference = processed (Layout::Stereo, s, stereoInput);

    // None of these counts has a layout of its own, so the engine is expected to go on with the
    // one it is running.
    for (const auto count : { 3, 4, 5, 7, 9, 11 })
    {
        auto engine = makeEngine (Layout::Stereo);
        Bed bus (count, 48000);
        // The extra channels carry loud noise, which would show in the first two if any of it got
        // into the reverb.
        fillNoise (bus, 0.7f, 40);
        bus[0] = stereoInput[0];
        bus[1] = stereoInput[1];
        const auto arrived = bus;

        // The first half arrives as plain stereo, the second half on the wider bus.
        for (int offset = 0; offset < 48000; offset += 512)
        {
            auto p = bus.at (offset);
            // The bus widens at a block border: the last narrow block starts at 23552, so the
            // change comes at sample 24064. The final block has 384 samples, since 48000 is not a
            // multiple of 512.
            engine.process (s, p.data(), offset < 24000 ? 2 : count, std::min (512, 48000 - offset));
        }

        EXPECT_EQ (engine.getNumChannels(), 2) << count;
        // The reference ran in the same blocks of 512 on an unchanged stereo bus, so a reset at
        // the change would break the equality.
        EXPECT_EQ (bus[0], reference[0]) << count;   // not reset: no break in the tail
        EXPECT_EQ (bus[1], reference[1]) << count;

        for (int c = 2; c < count; ++c)
            EXPECT_EQ (bus[c], arrived[c]) << count << " channel " << c;
    }

    // A running layout wider than such a bus falls back once to stereo and stays there.
    auto wide = makeEngine (Layout::Surround7_1_4);
    Bed five (5, 512);
    fillNoise (five, 0.3f, 41);
    const auto fiveIn = five;
    wide.process (s, five.pointers.data(), 5, 512);
    EXPECT_EQ (wide.getNumChannels(), 2);

    for (int c = 2; c < 5; ++c)
        EXPECT_EQ (five[c], fiveIn[c]);

    Bed second (5, 512);
    fillNoise (second, 0.3f, 42);
    auto secondRef = second;
    wide.process (s, second.pointers.data(), 5, 512);

    // The reference is a new stereo engine that gets the first two channels of the same two
    // blocks.
    auto stereoEngine = makeEngine (Layout::Stereo);
    Bed firstStereo (2, 512), secondStereo (2, 512);
    firstStereo[0] = fiveIn[0];
    firstStereo[1] = fiveIn[1];
    secondStereo[0] = secondRef[0];
    secondStereo[1] = secondRef[1];
    stereoEngine.process (s, firstStereo.pointers.data(), 2, 512);
    stereoEngine.process (s, secondStereo.pointers.data(), 2, 512);
    // The second block holds the tail of the first. If the wide engine had been reset again on the
    // second call, that tail would be missing and the outputs would differ.
    EXPECT_EQ (second[0], secondStereo[0]);
}
