/*
 * Checks the design of the early reflection taps and the sound they make. prepare sets the rate,
 * layout and line lengths and leaves a first design, updateRoomSize makes a new design when the
 * size has moved enough, and process then writes samples into a channel's line and reads them back
 * at the tap delays. Most tests compare the taps of two banks or convert them to milliseconds; the
 * later ones run audio through a bank. Channel index and zone decide the design, so the channel
 * numbers used here depend on the layout.
 */
#include "dsp/EarlyReflectionBank.h"
#include "dsp/HashRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using kvnb::EarlyReflectionBank;
using kvnb::Layout;
namespace simd = kvnb::simd;

namespace
{
    constexpr int numTaps = EarlyReflectionBank::numTaps;

    EarlyReflectionBank makeBank (Layout layout, float roomSize, double sampleRate = 48000.0)
    {
        EarlyReflectionBank bank;
        bank.prepare (sampleRate, layout, simd::selectedKernels());
        // The size goes in after prepare, as the design needs the rate and layout.
        bank.updateRoomSize (roomSize);
        return bank;
    }

    bool sameTaps (const EarlyReflectionBank::Channel& a, const EarlyReflectionBank::Channel& b)
    {
        // Delays and gains are compared exactly, which works only because equal inputs go through
        // the same arithmetic.
        for (int i = 0; i < numTaps; ++i)
            if (a.taps[static_cast<size_t> (i)].delaySamples != b.taps[static_cast<size_t> (i)].delaySamples
                 || a.taps[static_cast<size_t> (i)].gain != b.taps[static_cast<size_t> (i)].gain)
                return false;

        return true;
    }

    double tapMs (const EarlyReflectionBank& bank, int channel, int tap)
    {
        // A delay of one sample reads the sample just written, so the stored delays are one higher
        // than the time they stand for. At 48 kHz a stored 241 means 240 samples, or 5 ms.
        return (bank.getChannel (channel).taps[static_cast<size_t> (tap)].delaySamples - 1.0) * 1000.0 / bank.getSampleRate();
    }
}

TEST (EarlyReflectionBank, LinesHold120Milliseconds)
{
    // 120 ms at 48 kHz are 5760 samples, rounded up to 8192; at 96 kHz 11520 become 16384, and at
    // 8 kHz 960 become 1024.
    const std::pair<double, int> cases[] = { { 48000.0, 8192 }, { 44100.0, 8192 }, { 96000.0, 16384 }, { 8000.0, 1024 }, { 100.0, 32 } };

    for (auto [rate, size] : cases)
    {
        EarlyReflectionBank bank;
        bank.prepare (rate, Layout::Surround7_1_4, simd::selectedKernels());

        // The loop runs to the maximum channel count, so a line must have its storage even where
        // the layout gives the channel nothing to do.
        for (int c = 0; c < kvnb::kMaxChannels; ++c)
            EXPECT_EQ (bank.getChannel (c).line.size, size) << rate << " Hz, channel " << c;
    }
}

TEST (EarlyReflectionBank, EachChannelHasItsOwnRepeatableDesign)
{
    const auto a = makeBank (Layout::Surround7_1_4, 1.0f);
    const auto b = makeBank (Layout::Surround7_1_4, 1.0f);

    for (int c = 0; c < 12; ++c)
        EXPECT_TRUE (sameTaps (a.getChannel (c), b.getChannel (c))) << "channel " << c;

    // L and R of the front zone: different offsets, gains and polarities.
    const auto& left = a.getChannel (0);
    const auto& right = a.getChannel (1);
    int samePolarity = 0;

    for (size_t i = 0; i < numTaps; ++i)
    {
        EXPECT_NE (left.taps[i].delaySamples, right.taps[i].delaySamples);
        EXPECT_NE (std::abs (left.taps[i].gain), std::abs (right.taps[i].gain));
        samePolarity += (left.taps[i].gain > 0.0f) == (right.taps[i].gain > 0.0f) ? 1 : 0;
    }

    // One tap of opposite sign is enough to pass; the test does not ask for a given balance of
    // signs.
    EXPECT_LT (samePolarity, numTaps);

    // The design follows channel index and zone, not the layout: channel 0 is the
    // front left speaker everywhere, while channel 6 is Height in 7.1.4 and Rear in 7.1.
    const auto stereo = makeBank (Layout::Stereo, 1.0f);
    const auto sevenOne = makeBank (Layout::Surround7_1, 1.0f);
    EXPECT_TRUE (sameTaps (stereo.getChannel (0), a.getChannel (0)));
    EXPECT_FALSE (sameTaps (sevenOne.getChannel (6), a.getChannel (6)));
}

TEST (EarlyReflectionBank, ZonesStretchTheirReflections)
{
    const auto bank = makeBank (Layout::Surround7_1_4, 1.0f);

    // The last tap of each zone, in order Front < Height < Surround < Rear.
    const double front = tapMs (bank, 0, 11), surround = tapMs (bank, 4, 11);
    const double height = tapMs (bank, 6, 11), rear = tapMs (bank, 10, 11);
    EXPECT_LT (front, height);
    EXPECT_LT (height, surround);
    EXPECT_LT (surround, rear);

    // Front tap 11 at room size 1: 34.9 ms spread by 1.66, plus the channel's 0.15 to 1.1 ms.
    EXPECT_GE (front, 34.9 * 1.66 + 0.15);
    EXPECT_LE (front, 34.9 * 1.66 + 1.10);
}

TEST (EarlyReflectionBank, RoomSizeIsClampedWhenTheTapsAreDesigned)
{
    struct Case { float asked; float equivalent; };
    // Sizes outside 0.5 to 1.5 go to the nearer limit, but a negative size counts as not set and
    // is designed as 1, not as 0.5.
    const Case cases[] = { { 2.0f, 1.5f }, { 0.2f, 0.5f }, { -0.3f, 1.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "room " << c.asked);
        const auto asked = makeBank (Layout::Surround7_1_2, c.asked);
        const auto equivalent = makeBank (Layout::Surround7_1_2, c.equivalent);

        // Clamping happens only inside the design. A caller that reads the size back gets its own
        // value, here 2.0 and not 1.5.
        EXPECT_EQ (asked.getRoomSize(), c.asked);   // stored as asked

        for (int ch = 0; ch < 10; ++ch)
            EXPECT_TRUE (sameTaps (asked.getChannel (ch), equivalent.getChannel (ch))) << "channel " << ch;
    }

    // Before any room size is set, channel 0 is designed for a room of 1.
    EarlyReflectionBank fresh;
    fresh.prepare (48000.0, Layout::Stereo, simd::selectedKernels());
    // The negative start value means that no size has been given yet.
    EXPECT_EQ (fresh.getRoomSize(), -1.0f);
    EXPECT_TRUE (sameTaps (fresh.getChannel (0), makeBank (Layout::Stereo, 1.0f).getChannel (0)));
}

TEST (EarlyReflectionBank, TapTimesStayBetweenOneAndAHalfAnd105Milliseconds)
{
    for (double rate : { 48000.0, 44100.0, 8000.0 })
    {
        SCOPED_TRACE (testing::Message() << rate << " Hz");

        // Rear, tap 11, room 1.5 would be over 126 ms: limited to 105 ms.
        const auto large = makeBank (Layout::Surround7_1_4, 1.5f, rate);
        // At 48 kHz the limit is 5041 samples: 5040 for 105 ms and one for the read position.
        EXPECT_DOUBLE_EQ (large.getChannel (10).taps[11].delaySamples, 0.105 * rate + 1.0);
        EXPECT_DOUBLE_EQ (large.getChannel (11).taps[11].delaySamples, 0.105 * rate + 1.0);

        // Front tap 0 at the smallest room: (3.1 + offset) / 2, at least 1.625 ms.
        const auto small = makeBank (Layout::Surround7_1_4, 0.5f, rate);
        // The smallest offset of 0.15 ms gives (3.1 + 0.15) / 2 = 1.625 ms and the largest gives
        // 2.1 ms.
        EXPECT_GE (tapMs (small, 2, 0), 1.625 - 1.0e-9);
        EXPECT_LE (tapMs (small, 2, 0), (3.1 + 1.1) * 0.5 + 1.0e-9);

        for (const auto* bank : { &large, &small })
        {
            for (int c = 0; c < 12; ++c)
            {
                // Inactive channels, such as the LFE, have no designed taps whose times could be
                // held to the limits.
                if (! bank->getChannel (c).active)
                    continue;

                for (int i = 0; i < numTaps; ++i)
                {
                    EXPECT_GE (tapMs (*bank, c, i), 1.5 - 1.0e-9);
                    EXPECT_LE (tapMs (*bank, c, i), 105.0 + 1.0e-9);
                }
            }
        }
    }
}

TEST (EarlyReflectionBank, EveryChannelHasUnitEnergy)
{
    for (float room : { 0.5f, 1.0f, 1.37f, 1.5f })
    {
        const auto bank = makeBank (Layout::Surround7_1_4, room);

        for (int c = 0; c < 12; ++c)
        {
            if (c == 3)
                continue;   // LFE

            double energy = 0.0;

            // Unit energy means that the squared gains add up to one, so the loudness of the
            // reflections stays the same when the room size changes. The sum is taken in double to
            // keep rounding small against the tolerance.
            for (const auto& tap : bank.getChannel (c).taps)
                energy += static_cast<double> (tap.gain) * tap.gain;

            EXPECT_NEAR (energy, 1.0, 1.0e-6) << "room " << room << ", channel " << c;
        }
    }
}

TEST (EarlyReflectionBank, RedesignsOnlyWhenTheRoomMoves)
{
    auto bank = makeBank (Layout::Stereo, 1.0f);
    // This is a copy, so the later update cannot change it along with the bank.
    const auto before = bank.getChannel (1);

    EXPECT_FALSE (bank.updateRoomSize (1.00005f));
    // The stored size stays at 1 when a move is ignored. Later sizes are therefore measured
    // against the last design, and many tiny steps in one direction still lead to a redesign in
    // the end.
    EXPECT_EQ (bank.getRoomSize(), 1.0f);
    EXPECT_TRUE (sameTaps (bank.getChannel (1), before));

    EXPECT_TRUE (bank.updateRoomSize (1.0002f));
    EXPECT_FALSE (sameTaps (bank.getChannel (1), before));
}

TEST (EarlyReflectionBank, AnImpulseComesBackAtTheTapTimes)
{
    auto bank = makeBank (Layout::Stereo, 1.0f);
    // The output starts at one, not zero, so the test fails if process adds to the buffer or
    // leaves part of it unwritten.
    std::vector<float> in (8000, 0.0f), out (8000, 1.0f);
    in[0] = 1.0f;

    // Two calls, so the ring position carries across pieces.
    bank.process (1, in.data(), out.data(), 3000);
    bank.process (1, in.data() + 3000, out.data() + 3000, 5000);

    const auto& taps = bank.getChannel (1).taps;
    // The impulse sits at index 0, so a tap shows up at its delay minus one. The cast drops the
    // fraction: a delay of 241.25 lands on samples 240 and 241.
    const auto first = static_cast<size_t> (taps[0].delaySamples - 1.0);
    // The extra one is the second sample that the interpolation of the last tap touches.
    const auto last = static_cast<size_t> (taps[11].delaySamples - 1.0) + 1;

    for (size_t n = 0; n < first; ++n)
        ASSERT_EQ (out[n], 0.0f) << n;

    // Which of the two samples gets how much depends on the fraction, so their sum is tested and
    // not one of them.
    EXPECT_NE (out[first] + out[first + 1], 0.0f);

    for (size_t n = last + 1; n < out.size(); ++n)
        ASSERT_EQ (out[n], 0.0f) << n;

    // Linear interpolation shares each tap between two samples without changing its sum.
    double sum = 0.0, gains = 0.0;

    for (float x : out)
        sum += x;

    for (const auto& tap : taps)
        gains += tap.gain;

    // A unit impulse makes the output sum equal to the sum of the tap gains. The buffer must reach
    // beyond the last tap for this to hold, and 8000 samples are about 167 ms.
    EXPECT_NEAR (sum, gains, 1.0e-5);
}

TEST (EarlyReflectionBank, LfeAndChannelsOutsideTheLayoutAreSilent)
{
    auto bank = makeBank (Layout::Surround5_1, 1.0f);
    std::vector<float> in (2000), out (2000, 1.0f);
    kvnb::HashRandom random (9u);

    for (auto& x : in)
        x = static_cast<float> (random.next() - 0.5);

    // 5.1 uses the indices 0 to 5, of which 3 is the LFE. 6, 7 and 11 lie outside the layout but
    // still have a line, while 12 and -1 have none and must not be used as an index.
    for (int c : { 3, 6, 7, 11, 12, -1 })
    {
        // The ones are written again for each channel, so silence has to come from this call and
        // not from the one before.
        std::fill (out.begin(), out.end(), 1.0f);
        bank.process (c, in.data(), out.data(), 2000);

        for (float x : out)
            ASSERT_EQ (x, 0.0f) << "channel " << c;
    }

    EXPECT_FALSE (bank.getChannel (3).active);
    EXPECT_FALSE (bank.getChannel (6).active);

    for (const auto& tap : bank.getChannel (3).taps)
        EXPECT_EQ (tap.gain, 0.0f);

    // A channel without an input buffer is silent too.
    std::fill (out.begin(), out.end(), 1.0f);
    bank.process (0, nullptr, out.data(), 2000);

    for (float x : out)
        ASSERT_EQ (x, 0.0f);
}

TEST (EarlyReflectionBank, ResetSilencesTheLinesAndKeepsTheTaps)
{
    auto bank = makeBank (Layout::Stereo, 1.2f);
    std::vector<float> in (4000, 0.25f), out (4000);
    bank.process (0, in.data(), out.data(), 4000);

    // The taps are copied before the reset, as a reference would show the values after it on both
    // sides.
    const auto taps = bank.getChannel (0).taps;
    bank.reset();

    EXPECT_EQ (bank.getChannel (0).line.writeIndex, 0);

    // The whole ring is checked and not just the part that was filled, since an old sample left
    // anywhere would be heard when the read position gets there.
    for (double x : bank.getChannel (0).line.buffer)
        ASSERT_EQ (x, 0.0);

    EXPECT_EQ (bank.getRoomSize(), 1.2f);

    for (size_t i = 0; i < numTaps; ++i)
    {
        EXPECT_EQ (bank.getChannel (0).taps[i].delaySamples, taps[i].delaySamples);
        EXPECT_EQ (bank.getChannel (0).taps[i].gain, taps[i].gain);
    }
}
