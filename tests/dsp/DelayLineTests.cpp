/*
 * Checks three small building blocks: the ring buffer for delayed reads, the seeded random
 * generator and the shared sine table. The ring is sized by allocate, filled by push and read at a
 * fractional distance behind the write position, with a mask doing the wrap. The other two are
 * tested for the properties their users depend on, namely repeatability and exact values at the
 * quarter points.
 */
#include "dsp/DelayLine.h"
#include "dsp/HashRandom.h"
#include "dsp/SineTable.h"

#include <gtest/gtest.h>

#include <cmath>

using kvnb::DelayLine;

TEST (DelayLine, SizesArePowersOfTwoOfAtLeastEight)
{
    // Lengths are rounded up, so 9 becomes 16 while 8 and 16384 stay; zero and negative lengths
    // end at the minimum of 8.
    const std::pair<int, int> cases[] = { { -5, 8 }, { 0, 8 }, { 8, 8 }, { 9, 16 }, { 4705, 8192 }, { 10580, 16384 }, { 16384, 16384 } };

    for (auto [length, expected] : cases)
    {
        DelayLine line;
        line.allocate (length);
        EXPECT_EQ (line.size, expected) << "length " << length;
        // With a power of two, size - 1 has all lower bits set and can wrap an index by a bitwise
        // and.
        EXPECT_EQ (line.mask, expected - 1);
        EXPECT_EQ (static_cast<int> (line.buffer.size()), expected);
    }
}

TEST (DelayLine, ReadsInterpolateBetweenStoredSamplesAndWrap)
{
    DelayLine line;
    line.allocate (16);

    // Run past the end of the ring twice so the reads cross the wrap.
    for (int n = 0; n < 40; ++n)
        line.push (static_cast<float> (n));

    // The last sample written (39) is one sample behind the write position.
    EXPECT_FLOAT_EQ (line.read (1.0), 39.0f);
    EXPECT_FLOAT_EQ (line.read (2.0), 38.0f);
    EXPECT_FLOAT_EQ (line.read (3.25), 36.75f);
    // After 40 pushes a read at delay d gives 40 - d; 10.5 lies halfway between the samples 30 and
    // 29.
    EXPECT_FLOAT_EQ (line.read (10.5), 29.5f);

    // Reads are held inside the ring: at least one sample, at most size - 2.
    EXPECT_FLOAT_EQ (line.read (0.0), 39.0f);
    EXPECT_FLOAT_EQ (line.read (-3.0), 39.0f);
    // The ring has 16 places, so a delay of 100 is held at 14.
    EXPECT_FLOAT_EQ (line.read (100.0), line.read (14.0));
}

TEST (DelayLine, ALineWithoutStorageReadsSilence)
{
    DelayLine line;
    EXPECT_FALSE (line.hasStorage());
    EXPECT_EQ (line.read (3.0), 0.0f);

    line.allocate (8);
    line.push (1.0f);
    line.clear();
    EXPECT_EQ (line.writeIndex, 0);
    EXPECT_EQ (line.read (1.0), 0.0f);
}

TEST (HashRandom, SameSeedSameSequenceInUnitRange)
{
    // The third seed differs from the other two by one, and even so the sequence must part from
    // theirs in nearly all draws.
    kvnb::HashRandom a (0x51ED270Bu), b (0x51ED270Bu), c (0x51ED270Au);
    double sum = 0.0;
    int different = 0;

    for (int i = 0; i < 10000; ++i)
    {
        const double u = a.next();
        ASSERT_GE (u, 0.0);
        ASSERT_LT (u, 1.0);
        ASSERT_EQ (u, b.next());
        different += u != c.next() ? 1 : 0;
        sum += u;
    }

    EXPECT_NEAR (sum / 10000.0, 0.5, 0.02);
    EXPECT_GT (different, 9990);
}

TEST (SineTable, HoldsOneCycle)
{
    const auto& table = kvnb::SineTable::instance();
    EXPECT_EQ (table[0], 0.0f);
    EXPECT_EQ (table[256], 1.0f);
    EXPECT_EQ (table[768], -1.0f);
    EXPECT_NEAR (table[512], 0.0f, 1.0e-7f);
    EXPECT_FLOAT_EQ (table[128], static_cast<float> (std::sqrt (0.5)));
    // A cycle has 1024 entries and the table goes on beyond it, so an index slightly past the end
    // still finds the start of the cycle.
    EXPECT_EQ (table[1024 + 5], table[5]);
}
