// Every kernel table against the sample-by-sample arithmetic, bit for bit, on each
// instruction-set path this processor runs: the scalar table against loops written
// out here, and each vector table against those loops or the scalar table.
#include "dsp/Biquad.h"
#include "dsp/HashRandom.h"
#include "dsp/PreDelayLine.h"
#include "dsp/SimdKernels.h"
#include "dsp/ZoneFdn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace kvnb;

namespace
{
    // Filters simd::allPaths down to the paths that isSupported accepts, keeping their order, and
    // leaves out the scalar one when withScalar is false. On a processor with no vector path the
    // second form gives an empty list, and a loop over it compares nothing.
    std::vector<SimdPath> supportedPaths (bool withScalar)
    {
        std::vector<SimdPath> paths;

        for (const auto path : simd::allPaths)
            if (simd::isSupported (path) && (withScalar || path != SimdPath::scalar))
                paths.push_back (path);

        return paths;
    }

    /** Every path, for kernels checked against loops of the test's own. */
    std::vector<SimdPath> allPaths()        { return supportedPaths (true); }

    /** The vector paths, for kernels checked against the scalar table. */
    std::vector<SimdPath> vectorPaths()     { return supportedPaths (false); }

    // Callers give each lane or channel its own seed, so its signal differs from its neighbours'
    // and a kernel that mixed two of them up would show in the comparison.
    std::vector<float> noise (size_t length, std::uint32_t seed)
    {
        HashRandom random (seed);
        std::vector<float> v (length);

        for (auto& x : v)
            x = static_cast<float> (random.next() - 0.5);

        return v;
    }

    // Compares storage rather than values: 0.0f and -0.0f differ here although == calls them
    // equal, and a NaN matches a NaN of the same bits. The sizes are tested first, so memcmp is
    // not reached with vectors of different lengths.
    bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
    {

        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    }

    /** Piece lengths that are not multiples of the vector width, and single samples. */
    constexpr int pieceLengths[] = { 512, 37, 1, 3, 256, 129, 64, 7 };
}

//==============================================================================
TEST (SimdKernels, ZoneNetworkMatchesTheScalarTable)
{
    // numOutputs is how many of the four output buffers the network is asked to fill, and length
    // is the whole run in samples, cut into pieces further down.
    struct Case { const char* name; double sampleRate; int zone; float roomSize; double decay; int numOutputs; int length; };

    const Case cases[] = {
        { "48 kHz, four outputs, rings wrap", 48000.0, 3, 1.0f, 2.5, 4, 60000 },
        { "96 kHz, large room", 96000.0, 2, 1.5f, 8.0, 3, 40000 },
        { "44.1 kHz, small room, one output", 44100.0, 0, 0.5f, 0.3, 1, 30000 },
        // At this rate every line sits on the 16-sample minimum and the modulation
        // is a fraction of a sample: chunks of a few samples.
        { "low rate, minimum delays", 400.0, 1, 0.5f, 1.0, 2, 6000 },
        { "tiny rate, rings of 32", 60.0, 1, 0.5f, 1.0, 2, 3000 },
    };

    for (const auto path : vectorPaths())
        for (const auto& c : cases)
        {
            // Both networks get the same rate, zone, tuning and input. The kernel table handed to
            // prepare is the one thing that differs, so a mismatch points at the kernels.
            ZoneFdn reference, vector;
            reference.prepare (c.sampleRate, c.zone, simd::scalarKernels());
            vector.prepare (c.sampleRate, c.zone, *simd::kernelsFor (path));

            for (auto* network : { &reference, &vector })
                network->retune (c.roomSize, 9000.0f, c.decay);

            const auto input = noise (static_cast<size_t> (c.length), 5u);
            // Four buffers are made in every case, so the pointer arrays below hold four valid
            // addresses even when only one output is asked for.
            std::vector<std::vector<float>> expected (4, std::vector<float> (input.size())), actual = expected;

            // Retunes while the network rings: the loop gains and the damping glide,
            // new lengths crossfade, one of them asked for during a crossfade.
            const auto retune = [&c] (ZoneFdn& network, int turn)
            {
                // Eight pieces add up to 1009 samples, so turn 8 starts at sample 1009, turn 20 at
                // 2571 and turn 21 at 2827: the second length change comes 256 samples after the
                // first. The cycle of 48 turns is 6054 samples long, so the 6000-sample case goes
                // through the schedule once and the 60000-sample case almost ten times.
                switch (turn % 48)
                {
                    case 8:  network.retune (c.roomSize, 3000.0f, c.decay * 0.5, true); break;
                    case 20: network.retune (c.roomSize * 0.8f, 3000.0f, c.decay * 0.5, true); break;
                    case 21: network.retune (c.roomSize * 1.2f, 12000.0f, c.decay * 2.0, true); break;
                    case 40: network.retune (c.roomSize, 9000.0f, c.decay, true); break;
                    default: break;
                }
            };

            for (int offset = 0, turn = 0; offset < c.length; ++turn)
            {
                // The last piece is clipped to what is left, so the offset lands exactly on the
                // case's length and the loop ends.
                const auto length = std::min (pieceLengths[turn % 8], c.length - offset);
                float* e[4], * a[4];

                // Both retunes come before either network processes the piece, so the glides and
                // crossfades start at the same sample in both.
                retune (reference, turn);
                retune (vector, turn);

                for (size_t o = 0; o < 4; ++o)
                {
                    e[o] = expected[o].data() + offset;
                    a[o] = actual[o].data() + offset;
                }

                reference.process (input.data() + offset, e, c.numOutputs, length);
                vector.process (input.data() + offset, a, c.numOutputs, length);
                offset += length;
            }

            for (int o = 0; o < c.numOutputs; ++o)
                EXPECT_TRUE (sameBits (expected[static_cast<size_t> (o)], actual[static_cast<size_t> (o)]))
                    << simd::nameOf (path) << ", " << c.name << ", output " << o;

            // The state left inside is compared as well as the sound. A damping filter that
            // drifted near the end of the run might not have reached an output yet, but it shows
            // here.
            for (int k = 0; k < ZoneFdn::numLines; ++k)
                EXPECT_EQ (reference.getDampState (k), vector.getDampState (k)) << simd::nameOf (path) << ", " << c.name;

            EXPECT_EQ (reference.getWritePosition(), vector.getWritePosition()) << c.name;
        }
}

// Builds the expected signal one sample at a time from a plain delay line, then has the kernel
// read the same taps in runs from a WideDelayLine, and compares the floats bit for bit.
TEST (SimdKernels, ReflectionTapsMatchTheScalarRead)
{
    // Fractional and integral delays (exactly 1.0 among them), read points crossing
    // powers of two and the ring's end; then delays that leave room for a few hundred
    // samples a chunk, and delays so long that every chunk is a single sample.
    const std::vector<std::vector<double>> delaySets = {
        { 1.0, 1.5, 2.0, 7.25, 100.0, 333.3333, 1000.999, 2047.0, 2500.0001, 3001.75, 1.0000001 },
        { 3.0, 17.5, 3800.25, 1.0, 255.75 },
        { 1.0, 4093.5, 4094.0, 2.5 },
    };
    // There is a gain for each of the eleven delays of the first set. The shorter sets use the
    // leading gains, because the kernel is told the number of delays and reads no further.
    const std::vector<float> gains = { 0.5f, -0.25f, 0.125f, 0.3f, -0.7f, 0.01f, 0.9f, -0.05f, 0.2f, -0.3f, 0.4f };

    for (const auto path : allPaths())
    for (const auto& delays : delaySets)
    {
        const auto* kernels = simd::kernelsFor (path);
        DelayLine reference;        // floats: the widened ring must read exactly as they do
        WideDelayLine vector;
        reference.allocate (4096);
        vector.allocate (4096);

        // Long enough that a read point rounded to the wrong binade shows in the floats.
        const auto input = noise (300000, 9u);
        std::vector<float> expected (input.size()), actual (input.size());

        for (size_t n = 0; n < input.size(); ++n)
        {
            const auto x = input[n];
            reference.push (std::abs (x) < 1.0e-20 ? 0.0f : x);
            // The taps are added in double, in list order, and rounded to float once at the end. A
            // kernel that added them in another order or rounded earlier could differ in the last
            // bit.
            double sum = 0.0;

            for (size_t i = 0; i < delays.size(); ++i)
                sum += gains[i] * reference.readClamped (delays[i]);

            expected[n] = static_cast<float> (sum);
        }

        // As the bank runs them: each run written, then read, short of the longest tap.
        const auto longest = *std::max_element (delays.begin(), delays.end());
        // A run is written whole before it is read, so it must not overwrite samples that the
        // longest tap still needs for the run's first output. With a ring of 4096 slots, a longest
        // delay of 3800.25 leaves 4096 - 3800 - 4 = 292 samples a run; 4094.0 gives a negative
        // number, which max raises to 1 so that the loop still moves on.
        const auto runLimit = static_cast<size_t> (std::max (1, vector.size - static_cast<int> (longest) - 4));

        for (size_t offset = 0, turn = 0; offset < input.size(); ++turn)
        {
            const auto length = std::min ({ static_cast<size_t> (pieceLengths[turn % 8]), runLimit, input.size() - offset });
            // writeRun returns the ring index where this run begins. The kernel needs it, since by
            // the time it reads, the line's own write index has already moved past the run.
            const auto first = vector.writeRun (input.data() + offset, static_cast<int> (length));
            kernels->reflections (vector.buffer.data(), vector.size, vector.mask, first, delays.data(), gains.data(),
                                  static_cast<int> (delays.size()), actual.data() + offset, static_cast<int> (length));
            offset += length;
        }

        EXPECT_TRUE (sameBits (expected, actual)) << simd::nameOf (path) << ", longest delay " << delays[2];
        // Equal write indices show that writing in runs moved the ring as far as pushing each
        // sample did.
        EXPECT_EQ (reference.writeIndex, vector.writeIndex);
    }
}

TEST (SimdKernels, TapReadsMatchTheLineAtAnyDelay)
{
    // One delay a run, as the pre-delays and the preview's ears read: held, or moving
    // from run to run through the ring slot by slot and past both ends of the line.
    struct Case { const char* name; double from, to; };

    // The delays are in samples. Where from and to are equal the delay is held through the run;
    // the last case asks for far more than the line holds, to exercise clampDelay.
    const Case cases[] = {
        { "no delay (exactly one sample)", 1.0, 1.0 },
        { "settled", 960.0, 960.0 },
        { "a fraction of a sample", 1.25, 1.25 },
        { "moving up, index runs not consecutive", 1.0, 9000.0 },
        { "moving down to no delay", 5000.5, 1.0 },
        { "moving past the longest delay", 10.0, 1.0e6 },
    };

    for (const auto path : allPaths())
        for (const auto& c : cases)
        {
            const auto* kernels = simd::kernelsFor (path);
            DelayLine reference, vector;
            reference.allocate (10580);
            vector.allocate (10580);

            const auto input = noise (200000, 3u);
            std::vector<float> expected (input.size()), actual (input.size());

            for (size_t offset = 0, turn = 0; offset < input.size(); ++turn)
            {
                const auto t = static_cast<double> (offset) / static_cast<double> (input.size());
                // Squaring t makes the steps small at first and larger towards the end. Going from
                // 1 to 9000, the halfway point t = 0.5 gives 1 + 8999 * 0.25 = 2250.75. The value
                // is worked out once a piece and held through it, and the reference reads with the
                // same clamped number.
                const auto delay = vector.clampDelay (c.from + (c.to - c.from) * t * t);
                // The limit is worked out anew for each piece because the delay moves. As the
                // delay nears the ring's length the pieces shrink, down to a single sample.
                const auto runLimit = static_cast<size_t> (std::max (1, vector.size - static_cast<int> (delay) - 4));
                const auto length = std::min ({ static_cast<size_t> (pieceLengths[turn % 8]), runLimit, input.size() - offset });

                for (size_t n = offset; n < offset + length; ++n)
                {
                    // The reference pushes before it reads, so a delay of exactly one sample
                    // returns the sample just pushed. The run version has to agree, although there
                    // the whole piece is in the ring before the first read.
                    reference.push (std::abs (input[n]) < 1.0e-20f ? 0.0f : input[n]);
                    expected[n] = reference.readClamped (delay);
                }

                const auto first = vector.writeRun (input.data() + offset, static_cast<int> (length));
                kernels->readTap (vector.buffer.data(), vector.size, vector.mask, first, delay, actual.data() + offset,
                                  static_cast<int> (length));
                offset += length;
            }

            EXPECT_TRUE (sameBits (expected, actual)) << simd::nameOf (path) << ", " << c.name;
        }
}

// Two things are compared at once: the vector table against the scalar one, and the block form of
// process against the form that takes a single sample.
TEST (SimdKernels, PreDelayLineMatchesTheScalarTableSettledOrCrossfading)
{
    for (const auto path : vectorPaths())
    {
        PreDelayLine reference, vector;
        reference.prepare (48000.0, simd::scalarKernels());
        vector.prepare (48000.0, *simd::kernelsFor (path));

        // Both lines start from the same delay before the first sample. The later targets pass
        // false instead, which is how the test gets its crossfades.
        for (auto* line : { &reference, &vector })
            line->setTarget (481.0, true);

        const auto input = noise (60000, 9u);
        std::vector<float> expected (input.size()), actual (input.size());

        // New lengths now and then, some during a crossfade, one of them past the line.
        const auto retarget = [] (PreDelayLine& line, size_t at)
        {
            // The position alone decides the target, so both lines get the same one. A piece
            // starting at 7063 has 7063 % 7000 = 63 and asks for 1 + (7063 * 7919) % 9000 = 5898
            // samples. One starting at 20180 misses the first test with 6180, passes the second
            // with 180, and asks for a million.
            if (at % 7000 < 500)
                line.setTarget (1.0 + static_cast<double> ((at * 7919) % 9000), false);
            else if (at % 20000 < 300)
                line.setTarget (1.0e6, false);
        };

        for (size_t offset = 0, turn = 0; offset < input.size(); ++turn)
        {
            const auto length = std::min (static_cast<size_t> (pieceLengths[turn % 8]), input.size() - offset);
            // New targets are set only where a piece starts. A change inside a piece could not be
            // given to the block call at the right sample.
            retarget (reference, offset);
            retarget (vector, offset);

            for (size_t n = offset; n < offset + length; ++n)
                expected[n] = reference.process (input[n]);

            vector.process (input.data() + offset, actual.data() + offset, static_cast<int> (length));
            offset += length;
        }

        EXPECT_TRUE (sameBits (expected, actual)) << simd::nameOf (path);
        // The delay reached and the write index must agree too, or the two lines would part on the
        // next samples even though these outputs matched.
        EXPECT_EQ (reference.currentDelay, vector.currentDelay);
        EXPECT_EQ (reference.line.writeIndex, vector.line.writeIndex);
    }
}

TEST (SimdKernels, SectionLanesMatchTheBiquads)
{
    const auto lowPass = biquad::lowPass (48000.0, 3000.0);
    const auto highPass = biquad::highPass (48000.0, 120.0);
    const auto bell = biquad::peak (48000.0, 7500.0, 1.25, 6.0);
    const BiquadCoefficients identity;

    for (const auto path : allPaths())
        for (const int numLanes : { 1, 3, 4, 6, 11 })
            for (const int mode : { 0, 1, 2 })   // two sections; two with the residual; the first alone
            {
                // In mode 1 the output is the input minus a share of the filtered signal. In mode
                // 2 the lanes carry a null second state, which tells the kernel to run the first
                // section alone.
                const bool residual = mode == 1, single = mode == 2;
                std::vector<std::vector<float>> expected, actual;
                // These states belong to the kernel's lanes. The reference loop below keeps its
                // own pair, so neither side can disturb the other's filter memory.
                std::vector<BiquadState> firstStates (static_cast<size_t> (numLanes)), secondStates (firstStates);
                std::vector<SectionLane> lanes;

                for (int k = 0; k < numLanes; ++k)
                {
                    expected.push_back (noise (700, static_cast<std::uint32_t> (k + 1)));

                    // A silent stretch drives the states into the flush.
                    for (size_t n = 300; n < 600; ++n)
                        expected.back()[n] = 0.0f;
                }

                actual = expected;

                for (int k = 0; k < numLanes; ++k)
                {
                    // Neighbouring lanes get different filters and gains, and the pairing repeats
                    // after six lanes: lane 0 runs low pass then high pass, lane 1 the bell then
                    // the identity, lane 2 two high passes. A coefficient taken from the wrong
                    // lane changes the result.
                    const auto& a = k % 3 == 0 ? lowPass : (k % 3 == 1 ? bell : highPass);
                    const auto& b = k % 2 == 0 ? highPass : identity;
                    const auto gain = 0.5 + 0.25 * k;
                    const auto i = static_cast<size_t> (k);
                    BiquadState first, second;

                    for (auto& x : expected[i])
                    {
                        // The input is kept before x is overwritten, because the residual
                        // subtracts from the signal without the lane's gain; only the filter's
                        // input is scaled. The arithmetic stays in double until the single
                        // rounding to float.
                        const auto in = static_cast<double> (x);
                        const auto y = single ? first.process (a, in * gain) : second.process (b, first.process (a, in * gain));
                        x = static_cast<float> (residual ? in - 0.3 * y : y);
                    }

                    // The lane stores raw pointers into actual and the two state vectors. None of
                    // them may be resized after this, or the kernel would write through dangling
                    // pointers.
                    lanes.push_back ({ actual[i].data(), gain, a, b, &firstStates[i], single ? nullptr : &secondStates[i] });
                }

                // Two calls, so the states carry over from one piece to the next.
                simd::kernelsFor (path)->sections (lanes.data(), numLanes, 400, residual, 0.3);

                // The caller moves each signal pointer on by the 400 samples done, while the state
                // pointers stay put. The silent stretch from 300 to 600 spans this boundary, so a
                // decaying state is handed from one call to the next.
                for (auto& lane : lanes)
                    lane.signal += 400;

                simd::kernelsFor (path)->sections (lanes.data(), numLanes, 300, residual, 0.3);

                for (int k = 0; k < numLanes; ++k)
                    EXPECT_TRUE (sameBits (expected[static_cast<size_t> (k)], actual[static_cast<size_t> (k)]))
                        << simd::nameOf (path) << ", " << numLanes << " lanes, lane " << k << ", mode " << mode;
            }
}

// The expected signal comes from a one-pole low pass written out here. Each lane then mixes its
// input towards that low-passed copy by its share and applies its gain.
TEST (SimdKernels, ShadowLanesMatchTheOnePole)
{
    for (const auto path : allPaths())
        for (const int numLanes : { 1, 3, 4, 5, 10, 13 })
        {
            std::vector<std::vector<float>> expected, actual;
            std::vector<double> states (static_cast<size_t> (numLanes), 0.0);
            std::vector<ShadowLane> lanes;

            for (int k = 0; k < numLanes; ++k)
            {
                expected.push_back (noise (700, static_cast<std::uint32_t> (k + 20)));

                // A silent stretch drives the state into the flush.
                for (size_t n = 200; n < 650; ++n)
                    expected.back()[n] = 0.0f;
            }

            actual = expected;

            for (int k = 0; k < numLanes; ++k)
            {
                // The values differ from lane to lane and stay below one. With 13 lanes the last
                // has coefficient 0.89, share 0.85 * 13 / 14, about 0.79, and gain 0.9; a single
                // lane gets 0.05, 0.425 and 0.3.
                const auto coefficient = 0.05 + 0.07 * k, share = 0.85 * (k + 1) / (numLanes + 1), gain = 0.3 + 0.05 * k;
                const auto i = static_cast<size_t> (k);
                double state = 0.0;

                for (auto& v : expected[i])
                {
                    double x = v;
                    // The order matters for the bits: the state moves first, is flushed to zero if
                    // tiny, and only then is mixed in. With a coefficient of 0.12 silence shrinks
                    // the state by 0.88 a sample, and 0.88 to the power 450 is about 1e-25, below
                    // the threshold of 1e-24.
                    state += (x - state) * coefficient;
                    if (std::abs (state) < 1.0e-24) state = 0.0;
                    x += (state - x) * share;
                    v = static_cast<float> (x * gain);
                }

                lanes.push_back ({ actual[i].data(), &states[i], coefficient, share, gain });
            }

            // Lengths off the vector width, so both the four-sample blocks and the tail
            // run, and the states carry over between calls.
            int done = 0;

            // In blocks of four, 401 leaves one sample over, 3 does not fill a block, and 296 is
            // 74 whole blocks. Both boundaries, at 401 and 404, fall in the silent stretch, so a
            // decaying state crosses them.
            for (const int length : { 401, 3, 296 })
            {
                simd::kernelsFor (path)->shadows (lanes.data(), numLanes, length);

                for (auto& lane : lanes)
                    lane.signal += length;

                done += length;
            }

            // The expected signals were processed over all 700 samples. If the lengths above no
            // longer added up to that, the comparison would run into samples the kernel had not
            // touched.
            ASSERT_EQ (done, 700);

            for (int k = 0; k < numLanes; ++k)
                EXPECT_TRUE (sameBits (expected[static_cast<size_t> (k)], actual[static_cast<size_t> (k)]))
                    << simd::nameOf (path) << ", " << numLanes << " lanes, lane " << k;
        }
}

TEST (SimdKernels, SumsOfSquaresAddEachSignalInOrder)
{
    // Loud and quiet signals together, so a change of order would show in the low bits.
    std::vector<std::vector<float>> signals;

    for (int k = 0; k < 13; ++k)
    {
        signals.push_back (noise (600, static_cast<std::uint32_t> (k + 40)));

        // Every seventh sample is a thousand times louder, so its square is a million times
        // larger. Adding small squares to such a total rounds differently in a different order.
        for (size_t n = 0; n < signals.back().size(); n += 7)
            signals.back()[n] *= 1000.0f;
    }

    std::vector<const float*> pointers;

    for (auto& s : signals)
        pointers.push_back (s.data());

    for (const auto path : allPaths())
        for (const int numSignals : { 1, 4, 5, 12, 13 })
            for (const int length : pieceLengths)
            {
                // The sums start at -1 so that a kernel which added to the old contents, instead
                // of overwriting them, would be off by one.
                std::vector<double> sums (static_cast<size_t> (numSignals), -1.0);
                simd::kernelsFor (path)->sumSquares (pointers.data(), numSignals, length, sums.data());

                for (size_t k = 0; k < static_cast<size_t> (numSignals); ++k)
                {
                    double expected = 0.0;

                    // The product of two floats fits a double exactly (24 + 24 bits, against 53),
                    // so only the additions round. That makes the order of the additions decide
                    // the bits, and a fused multiply-add gives the same answer.
                    for (int n = 0; n < length; ++n)
                        expected += static_cast<double> (signals[k][static_cast<size_t> (n)]) * signals[k][static_cast<size_t> (n)];

                    EXPECT_EQ (std::memcmp (&expected, &sums[k], sizeof expected), 0)
                        << simd::nameOf (path) << ", " << numSignals << " signals of " << length << ", signal " << k;
                }
            }
}

// Each late signal is multiplied by the gains in place. The dry and early signals are then mixed
// into one sum per sample and the ducked late signals into another, either with fixed shares or
// with a wet share that changes each sample.
TEST (SimdKernels, DuckedSumsMatchTheChannelLoop)
{
    constexpr size_t length = 301;   // off the vector width
    const auto gains = noise (length, 7);
    std::vector<double> wetPath (length);

    // The wet share climbs from 0 to 0.7 * 300 / 301, just under 0.7, so a gliding kernel that
    // held one value for several samples would be caught.
    for (size_t n = 0; n < length; ++n)
        wetPath[n] = 0.7 * static_cast<double> (n) / static_cast<double> (length);

    for (const auto path : allPaths())
        for (const bool gliding : { false, true })
            for (const int numSignals : { 1, 5, 12 })
            {
                std::vector<std::vector<float>> dry, early, expectedLate;

                for (int c = 0; c < numSignals; ++c)
                {
                    const auto seed = static_cast<std::uint32_t> (3 * c);
                    dry.push_back (noise (length, seed + 100));
                    early.push_back (noise (length, seed + 101));
                    expectedLate.push_back (noise (length, seed + 102));
                }

                // The kernel's copy is taken before the loop below, which ducks expectedLate in
                // place.
                auto late = expectedLate;
                std::vector<double> expectedEarlySums (length, 0.0), expectedLateSums (length, 0.0);

                for (size_t c = 0; c < static_cast<size_t> (numSignals); ++c)
                    for (size_t n = 0; n < length; ++n)
                    {
                        const auto wet = gliding ? wetPath[n] : 0.7;
                        // The ducked value is a float and is rounded as one before it is widened
                        // for the sum. Multiplying in double all the way would give other low
                        // bits.
                        const auto ducked = gains[n] * expectedLate[c][n];
                        expectedLate[c][n] = ducked;
                        // The fixed form uses the literal 0.3, matching the argument passed to
                        // duckAndSum, because 1.0 - 0.7 in double is not the same number. The
                        // gliding form is given only the wet share and must take the dry one as 1
                        // - wet.
                        expectedEarlySums[n] += static_cast<double> (dry[c][n]) * (gliding ? 1.0 - wet : 0.3)
                                              + 2.0 * static_cast<double> (early[c][n]) * wet;
                        expectedLateSums[n] += 2.0 * static_cast<double> (ducked) * wet;
                    }

                std::vector<const float*> dryPointers, earlyPointers;
                std::vector<float*> latePointers;

                for (size_t c = 0; c < static_cast<size_t> (numSignals); ++c)
                {
                    dryPointers.push_back (dry[c].data());
                    earlyPointers.push_back (early[c].data());
                    latePointers.push_back (late[c].data());
                }

                const auto& kernels = *simd::kernelsFor (path);
                // Starting at -1 shows whether the kernel writes its sums from scratch or adds to
                // what the buffers held.
                std::vector<double> earlySums (length, -1.0), lateSums (length, -1.0);

                if (gliding)
                    kernels.duckAndSumGliding (dryPointers.data(), earlyPointers.data(), latePointers.data(), numSignals,
                                               gains.data(), wetPath.data(), earlySums.data(), lateSums.data(), static_cast<int> (length));
                else
                    kernels.duckAndSum (dryPointers.data(), earlyPointers.data(), latePointers.data(), numSignals,
                                        gains.data(), 0.3, 0.7, earlySums.data(), lateSums.data(), static_cast<int> (length));

                const auto context = std::string (simd::nameOf (path)) + (gliding ? ", gliding, " : ", ")
                                   + std::to_string (numSignals) + " signals";
                EXPECT_EQ (std::memcmp (earlySums.data(), expectedEarlySums.data(), length * sizeof (double)), 0) << context;
                EXPECT_EQ (std::memcmp (lateSums.data(), expectedLateSums.data(), length * sizeof (double)), 0) << context;

                for (size_t c = 0; c < static_cast<size_t> (numSignals); ++c)
                    EXPECT_TRUE (sameBits (expectedLate[c], late[c])) << context << ", signal " << c;
            }
}

TEST (SimdKernels, TheEnvironmentForcesAPathTheProcessorRuns)
{
    for (const auto path : simd::allPaths)
    {
        setenv ("KVNB_SIMD", simd::nameOf (path), 1);
        const auto chosen = simd::selectedPath();
        // Both directions are checked: a path that is supported must be the one chosen, and one
        // that is not must give way to another, which the next line requires to be supported. The
        // variable changes inside one process, so selectedPath has to read it again for each call.
        EXPECT_EQ (chosen == path, simd::isSupported (path)) << simd::nameOf (path);
        EXPECT_TRUE (simd::isSupported (chosen));
        EXPECT_EQ (simd::selectedKernels().path, chosen);
    }

    unsetenv ("KVNB_SIMD");
}
