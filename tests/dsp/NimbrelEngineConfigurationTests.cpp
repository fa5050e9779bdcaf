/*
 * Checks how NimbrelEngine sizes, routes and clears its parts, mostly through its const getters;
 * Access is used where a test must alter inner state or look at private buffers. The calls under
 * test are configure, which settles rate, block size and layout and asks for a full parameter
 * update, and reset, which empties the signal history but keeps the design. Most of the tests
 * never call the engine's process: they run single parts by hand, so a wrong size or a leftover
 * sample can be traced to one part. The last test uses a PreDelayLine alone and compares its
 * output sample by sample.
 */
#include "NimbrelEngineTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using kvnb::Layout;
using kvnb::NimbrelEngine;
using Access = kvnb::NimbrelEngineTestAccess;

TEST (NimbrelEngineConfiguration, FallsBackToSafeSettings)
{
    NimbrelEngine engine;
    // Each argument is corrected on its own: a rate of 0 becomes 48000 and a block of 16 is raised
    // to the minimum of 32, while the valid layout is kept.
    engine.configure (0.0, 16, Layout::Stereo);
    EXPECT_EQ (engine.getSampleRate(), 48000.0);
    EXPECT_EQ (engine.getMaxBlockSize(), 32);
    EXPECT_EQ (engine.getNumChannels(), 2);
    EXPECT_EQ (engine.getBlockBufferLength(), 32);

    engine.configure (-44100.0, 32, Layout::Mono);
    EXPECT_EQ (engine.getSampleRate(), 48000.0);
    EXPECT_EQ (engine.getMaxBlockSize(), 32);

    // 33 is just above the minimum and is kept as it is, not rounded up to a convenient size.
    engine.configure (44100.0, 33, Layout::Mono);
    EXPECT_EQ (engine.getSampleRate(), 44100.0);
    EXPECT_EQ (engine.getMaxBlockSize(), 33);
    EXPECT_EQ (engine.getNumChannels(), 1);
}

TEST (NimbrelEngineConfiguration, AnUnknownLayoutKeepsTheCurrentChannelCount)
{
    NimbrelEngine engine;
    engine.configure (48000.0, 512, Layout::Surround7_1);
    // With no usable layout the engine goes by its channel count: 8 channels lead back to 7.1. The
    // same rule explains the stereo fallback below, where a count of 3 matches no layout.
    engine.configure (48000.0, 512, static_cast<Layout> (9));
    EXPECT_EQ (engine.getLayout(), Layout::Surround7_1);
    EXPECT_EQ (engine.getNumChannels(), 8);

    engine.configure (48000.0, 512, static_cast<Layout> (-1));
    EXPECT_EQ (engine.getLayout(), Layout::Surround7_1);

    // A count no layout has falls back to stereo.
    Access::setNumChannels (engine, 3);
    engine.configure (48000.0, 512, static_cast<Layout> (6));
    EXPECT_EQ (engine.getLayout(), Layout::Stereo);
    EXPECT_EQ (engine.getNumChannels(), 2);

    // An engine never configured runs as stereo.
    NimbrelEngine fresh;
    fresh.configure (48000.0, 512, static_cast<Layout> (42));
    EXPECT_EQ (fresh.getLayout(), Layout::Stereo);
}

TEST (NimbrelEngineConfiguration, EveryPartIsSizedForTheSampleRate)
{
    NimbrelEngine engine;
    engine.configure (48000.0, 256, Layout::Surround5_1);

    for (int z = 0; z < 4; ++z)
    {
        EXPECT_EQ (engine.getZoneNetwork (z).getZone(), z);
        EXPECT_EQ (engine.getZoneNetwork (z).getSampleRate(), 48000.0);
        EXPECT_EQ (engine.getZoneNetwork (z).getLineSize(), 8192);
    }

    const auto& bank = engine.getEarlyReflections();
    EXPECT_EQ (bank.getNumChannels(), 6);
    EXPECT_EQ (bank.getSampleRate(), 48000.0);
    // Configuring applies no room size yet, and the bank reads -1 until updateRoomSize is called,
    // as the reset test does with 1.3.
    EXPECT_EQ (bank.getRoomSize(), -1.0f);

    // The loop runs past the six channels of 5.1 on purpose. Lines and buffers are sized for
    // kMaxChannels whatever the layout, and only the active flag tells the channels in use apart;
    // channel 3, the LFE, is inactive too.
    for (int c = 0; c < kvnb::kMaxChannels; ++c)
    {
        SCOPED_TRACE (testing::Message() << "channel " << c);
        EXPECT_EQ (bank.getChannel (c).line.size, 8192);
        EXPECT_EQ (bank.getChannel (c).active, c < 6 && c != 3);

        // ceil (48000 * 0.22 + 4) + 16 = 10580 samples of pre-delay, rounded up.
        const auto& pre = engine.getPreDelay (c);
        EXPECT_EQ (pre.line.size, 16384);
        // The usable length is 48000 * 0.22 + 4 = 10564; the further 16 samples of the line are a
        // margin and do not count as capacity.
        EXPECT_DOUBLE_EQ (pre.capacity, 10564.0);
        // A length of 1 means no delay, as the PreDelayLine test shows. Current and target agree,
        // so no crossfade is pending after configure.
        EXPECT_EQ (pre.currentDelay, 1.0);
        EXPECT_EQ (pre.targetDelay, 1.0);
        EXPECT_EQ (pre.fadeLength, 960);   // a new length crossfades in over 20 ms
        EXPECT_FALSE (pre.isCrossfading());

        EXPECT_EQ (Access::dryCopy (engine, c).size(), 256u);
        EXPECT_EQ (Access::erOut (engine, c).size(), 256u);
    }

    // Twice the rate, twice the lines.
    engine.configure (96000.0, 256, Layout::Surround5_1);
    // 96000 * 0.22 + 4 + 16 = 21140 samples, which no longer fit in 16384 and round up to 32768.
    EXPECT_EQ (engine.getPreDelay (0).line.size, 32768);
    EXPECT_EQ (engine.getEarlyReflections().getChannel (0).line.size, 16384);
    EXPECT_EQ (engine.getZoneNetwork (3).getLineSize(), 16384);
}

TEST (NimbrelEngineConfiguration, RoutesEveryLayoutToItsZones)
{
    struct Case
    {
        Layout layout;
        std::vector<std::vector<int>> zoneChannels;   // per zone
        std::vector<float> send;                      // per channel, into its own zone
    };

    // The centre has a raw weight of 0.6 and left and right 0.34 each. Divided by their sum of
    // 1.28 they give 0.46875 and 0.265625, which add up to 1 again.
    const float front = 0.6f / (0.6f + 0.34f + 0.34f), side = 0.34f / (0.6f + 0.34f + 0.34f);

    // Channel numbers do not mean the same zone in each layout: 6 and 7 belong to zone 2 in 7.1
    // and 7.1.2 but to zone 3 in 7.1.4, where 10 and 11 take their place.
    const Case cases[] = {
        { Layout::Mono,          { { 0 }, {}, {}, {} },                                  { 1.0f } },
        { Layout::Stereo,        { { 0, 1 }, {}, {}, {} },                               { 0.5f, 0.5f } },
        { Layout::Surround5_1,   { { 0, 1, 2 }, { 4, 5 }, {}, {} },                      { side, side, front, 0.0f, 0.5f, 0.5f } },
        { Layout::Surround7_1,   { { 0, 1, 2 }, { 4, 5 }, { 6, 7 }, {} },                { side, side, front, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f } },
        { Layout::Surround7_1_2, { { 0, 1, 2 }, { 4, 5 }, { 6, 7 }, { 8, 9 } },          { side, side, front, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f } },
        { Layout::Surround7_1_4, { { 0, 1, 2 }, { 4, 5 }, { 10, 11 }, { 6, 7, 8, 9 } },  { side, side, front, 0.0f, 0.5f, 0.5f, 0.25f, 0.25f, 0.25f, 0.25f, 0.5f, 0.5f } },
    };

    EXPECT_NEAR (front, 0.46875f, 1.0e-6f);
    EXPECT_NEAR (side, 0.265625f, 1.0e-6f);

    // One engine serves all the cases in turn, so routing left over from the layout before would
    // fail the next case.
    NimbrelEngine engine;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "layout " << static_cast<int> (c.layout));
        engine.configure (48000.0, 512, c.layout);
        const auto& routing = engine.getRouting();
        const int numChannels = engine.getNumChannels();
        ASSERT_EQ (numChannels, static_cast<int> (c.send.size()));

        for (int z = 0; z < 4; ++z)
        {
            const auto& expected = c.zoneChannels[static_cast<size_t> (z)];
            // The count is asserted before the list is read, so the loop below compares only
            // entries that the routing has filled in.
            ASSERT_EQ (routing.zoneListCount[static_cast<size_t> (z)], static_cast<int> (expected.size())) << "zone " << z;
            EXPECT_EQ (routing.zoneMemberCount[static_cast<size_t> (z)], static_cast<int> (expected.size()));

            for (size_t j = 0; j < expected.size(); ++j)
                EXPECT_EQ (routing.zoneChannels[static_cast<size_t> (z)][j], expected[j]) << "zone " << z << " output " << j;

            float rowSum = 0.0f;

            // The sum runs over the whole row, including channels outside the layout. It must be 1
            // for a zone with members, however many there are (four times 0.25 for zone 3 of
            // 7.1.4), and 0 for an empty zone.
            for (float w : routing.zoneSend[static_cast<size_t> (z)])
                rowSum += w;

            EXPECT_NEAR (rowSum, expected.empty() ? 0.0f : 1.0f, 1.0e-6f) << "zone " << z;
        }

        for (int ch = 0; ch < kvnb::kMaxChannels; ++ch)
        {
            SCOPED_TRACE (testing::Message() << "channel " << ch);
            const auto info = kvnb::describeChannel (c.layout, ch);
            // describeChannel is also asked about channels the layout lacks, so its answer counts
            // only together with this test.
            const bool inLayout = ch < numChannels;

            EXPECT_EQ (routing.channelActive[static_cast<size_t> (ch)], inLayout && info.active);
            EXPECT_EQ (routing.channelZone[static_cast<size_t> (ch)], inLayout ? info.zone : kvnb::kNoZone);

            // A channel feeds its own zone only; the LFE and missing channels feed none.
            for (int z = 0; z < 4; ++z)
            {
                const float w = routing.zoneSend[static_cast<size_t> (z)][static_cast<size_t> (ch)];
                const bool own = inLayout && info.active && info.zone == z;
                EXPECT_NEAR (w, own ? c.send[static_cast<size_t> (ch)] : 0.0f, 1.0e-6f) << "zone " << z;
            }
        }
    }
}

TEST (NimbrelEngineConfiguration, ConfigurationAsksForAFullParameterUpdate)
{
    NimbrelEngine engine;
    engine.configure (48000.0, 512, Layout::Stereo);
    EXPECT_FALSE (Access::havePrevious (engine));

    // Nothing has been processed, so the flag is set by hand; otherwise the check after the second
    // configure would pass without configure clearing anything.
    Access::havePrevious (engine) = true;
    engine.configure (48000.0, 512, Layout::Stereo);
    EXPECT_FALSE (Access::havePrevious (engine));
}

TEST (NimbrelEngineConfiguration, ResetClearsHistoryAndKeepsTheDesign)
{
    NimbrelEngine engine;
    engine.configure (48000.0, 512, Layout::Surround7_1_4);

    // Put history everywhere: tuned networks that have rung, filled reflection lines,
    // filter states, and pre-delays in the middle of a glide.
    auto& bank = Access::earlyReflections (engine);
    bank.updateRoomSize (1.3f);
    std::vector<float> in (512, 0.3f), out (512);
    float late[4];

    for (int z = 0; z < 4; ++z)
    {
        auto& network = Access::zoneNetwork (engine, z);
        network.retune (1.3f, 9000.0f, 2.0);

        // 100 samples of signal and then 2900 of silence leave the feedback lines filled with a
        // ringing tail.
        for (int n = 0; n < 3000; ++n)
            network.process (n < 100 ? 0.5f : 0.0f, late, 4);
    }

    for (int c = 0; c < 12; ++c)
    {
        bank.process (c, in.data(), out.data(), 512);

        auto& pre = Access::preDelay (engine, c);
        // The 100 samples that follow are far fewer than the 960 of a crossfade, so the move to
        // the new length is unfinished when reset is called.
        pre.targetDelay = 960.0;

        for (int n = 0; n < 100; ++n)
            pre.process (0.5f);

        auto& filters = Access::zoneFilters (engine, c);
        // One state value of each of the four filters is made non-zero; the check after reset
        // reads both values of each.
        filters.erLowPass.s1 = filters.erHighPass.s2 = filters.lateLowPass.s1 = filters.lateHighPass.s2 = 0.25;
    }

    // configure cleared this flag and nothing above sets it, so it is set here to show that reset,
    // unlike configure, leaves it alone.
    Access::havePrevious (engine) = true;

    // These are copies, not references, so that the comparisons after reset are with the design as
    // it was before.
    const auto routing = engine.getRouting();
    const auto taps = engine.getEarlyReflections().getChannel (5).taps;
    const double delay = engine.getZoneNetwork (2).getDelay (4);
    const double gain = engine.getZoneNetwork (2).getFeedbackGain (4);

    engine.reset();

    for (int c = 0; c < 12; ++c)
    {
        SCOPED_TRACE (testing::Message() << "channel " << c);

        for (double x : engine.getEarlyReflections().getChannel (c).line.buffer)
            ASSERT_EQ (x, 0.0);

        const auto& pre = engine.getPreDelay (c);
        // Reset completes the pending move: the current length jumps to the target of 960 and does
        // not return to the initial 1.
        EXPECT_EQ (pre.currentDelay, 960.0);
        EXPECT_EQ (pre.targetDelay, 960.0);
        EXPECT_EQ (pre.line.writeIndex, 0);

        for (float x : pre.line.buffer)
            ASSERT_EQ (x, 0.0f);

        const auto& filters = engine.getZoneFilterStates (c);

        for (const auto* state : { &filters.erLowPass, &filters.erHighPass, &filters.lateLowPass, &filters.lateHighPass })
        {
            EXPECT_EQ (state->s1, 0.0);
            EXPECT_EQ (state->s2, 0.0);
        }
    }

    for (int z = 0; z < 4; ++z)
        for (int k = 0; k < kvnb::ZoneFdn::numLines; ++k)
            for (float x : engine.getZoneNetwork (z).getLine (k))
                ASSERT_EQ (x, 0.0f);

    // Kept: routing, taps, room size, tunings and the change detection.
    EXPECT_EQ (engine.getRouting().zoneSend, routing.zoneSend);
    EXPECT_EQ (engine.getRouting().zoneChannels, routing.zoneChannels);
    EXPECT_EQ (engine.getEarlyReflections().getRoomSize(), 1.3f);

    for (size_t i = 0; i < taps.size(); ++i)
    {
        EXPECT_EQ (engine.getEarlyReflections().getChannel (5).taps[i].delaySamples, taps[i].delaySamples);
        EXPECT_EQ (engine.getEarlyReflections().getChannel (5).taps[i].gain, taps[i].gain);
    }

    EXPECT_EQ (engine.getZoneNetwork (2).getDelay (4), delay);
    EXPECT_EQ (engine.getZoneNetwork (2).getFeedbackGain (4), gain);
    EXPECT_TRUE (Access::havePrevious (engine));

    // A host that processes again without preparing still gets a late tail.
    auto& network = Access::zoneNetwork (engine, 2);
    bool heard = false;

    for (int n = 0; n < 8000; ++n)
    {
        network.process (n == 0 ? 1.0f : 0.0f, late, 2);
        heard = heard || late[0] != 0.0f;
    }

    EXPECT_TRUE (heard);
}

TEST (PreDelayLine, DelaysByItsLengthAndCrossfadesToNewLengths)
{
    kvnb::PreDelayLine pre;
    pre.prepare (48000.0, kvnb::simd::selectedKernels());

    // A length of one sample is no delay at all.
    EXPECT_EQ (pre.process (0.75f), 0.75f);

    pre.reset();
    // 481 therefore delays by 480 samples, which is 10 ms at 48 kHz. Passing true takes the new
    // length at once; false starts a crossfade.
    pre.setTarget (481.0, true);   // 10 ms

    for (int n = 0; n < 1000; ++n)
    {
        const float y = pre.process (n == 0 ? 1.0f : 0.0f);
        ASSERT_EQ (y, n == 480 ? 1.0f : 0.0f) << n;
    }

    // A new length fades in over 960 samples: each output mixes the reads at the
    // old and the new length, weight n / 960 on the new one, then the new alone.
    // A third length asked for during the crossfade follows when it ends.
    std::vector<float> x (6000);

    // Two sines of unrelated periods make neighbouring samples differ, so a read that is off by
    // one sample does not match.
    for (size_t n = 0; n < x.size(); ++n)
        x[n] = static_cast<float> (std::sin (0.01 * static_cast<double> (n)) + 0.3 * std::sin (0.37 * static_cast<double> (n)));

    pre.reset();
    pre.setTarget (481.0, true);

    // 2000 samples of history come first, so the longest delay used below reads real input from
    // its start: at n = 2000 it reaches back to x[560].
    for (size_t n = 0; n < 2000; ++n)
        pre.process (x[n]);

    pre.setTarget (1441.0, false);
    std::vector<float> y (x.size(), 0.0f);

    for (size_t n = 2000; n < x.size(); ++n)
    {
        // This falls inside the first crossfade, which covers samples 2000 to 2959. The request
        // has to wait and must not bend the fade under way.
        if (n == 2100)
            pre.setTarget (97.0, false);

        y[n] = pre.process (x[n]);
    }

    const auto mixed = [&] (size_t n, size_t oldDelay, size_t newDelay, size_t start)
    {
        // The weight starts at 1 / 960 and reaches exactly 1 on the last sample of the fade, so
        // the next stage begins without a step. The mix is formed in double and rounded to float
        // once; the comparison is exact, so this arithmetic has to match that of the line.
        const auto w = static_cast<double> (n - start + 1) / 960.0;
        return static_cast<float> (static_cast<double> (x[n - oldDelay]) * (1.0 - w) + static_cast<double> (x[n - newDelay]) * w);
    };

    for (size_t n = 2000; n < 2960; ++n)
        ASSERT_EQ (y[n], mixed (n, 480, 1440, 2000)) << n;

    // The second fade starts from 1440, the length just reached, not from the 480 in force when it
    // was requested.
    for (size_t n = 2960; n < 3920; ++n)
        ASSERT_EQ (y[n], mixed (n, 1440, 96, 2960)) << n;

    for (size_t n = 3920; n < x.size(); ++n)
        ASSERT_EQ (y[n], x[n - 96]) << n;

    // Tiny values are flushed as they are written.
    pre.reset();
    pre.setTarget (1.0, true);
    // At length 1 the output is the sample just written, so an unflushed value would come back as
    // 1.0e-21 and not as 0.
    EXPECT_EQ (pre.process (1.0e-21f), 0.0f);
}
