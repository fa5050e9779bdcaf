/*
 * Checks the feedback delay network of a zone on its own, on the kernels that
 * simd::selectedKernels picks. The usual order is prepare, which sets rate, zone and ring size,
 * then retune, which sets delays, loop gains and damping, then processing one sample at a time
 * through the run helper. Some tests read the tuning back through getters, while others listen to
 * the response to noise or to an impulse. Tests share the helpers but no network, so each one
 * starts from a fresh object.
 */
#include "dsp/HashRandom.h"
#include "dsp/ZoneFdn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using kvnb::ZoneFdn;
namespace simd = kvnb::simd;

namespace
{
    /** numSamples of every output of a network, interleaved four to a frame. */
    std::vector<float> run (ZoneFdn& network, const std::vector<float>& input, int numOutputs = 4)
    {
        // A frame has four slots whatever numOutputs is, and the slots the network does not fill
        // keep the zeros set here. The network is passed by reference and keeps its state, so a
        // second run carries on from the tail of the first.
        std::vector<float> out (input.size() * 4, 0.0f);

        for (size_t n = 0; n < input.size(); ++n)
            network.process (input[n], out.data() + 4 * n, numOutputs);

        return out;
    }

    std::vector<float> noise (int numSamples, uint32_t seed = 12345u)
    {
        kvnb::HashRandom random (seed);
        std::vector<float> v (static_cast<size_t> (numSamples));

        for (auto& x : v)
            x = static_cast<float> (random.next() * 2.0 - 1.0) * 0.5f;

        return v;
    }

    // A single full-scale sample followed by silence, so the output is the network's impulse
    // response. numSamples must be at least 1, because the first element is written.
    std::vector<float> impulse (int numSamples)
    {
        std::vector<float> v (static_cast<size_t> (numSamples), 0.0f);
        v[0] = 1.0f;
        return v;
    }
}

TEST (ZoneFdn, LinesHoldTheLargestRoomAtAnySampleRate)
{
    // size is the expected ring length in samples, a power of two that grows with the rate: 8192
    // at 48 kHz, 16384 at 96 kHz and 32768 at 192 kHz. Zones 0 and 3 share the same size at 48 kHz
    // and at 8 kHz.
    struct Case { double rate; int zone; int size; };
    const Case cases[] = { { 48000.0, 0, 8192 }, { 48000.0, 3, 8192 }, { 44100.0, 0, 8192 },
                           { 96000.0, 0, 16384 }, { 192000.0, 3, 32768 }, { 22050.0, 3, 4096 },
                           { 8000.0, 0, 1024 }, { 8000.0, 3, 1024 }, { 1000.0, 0, 128 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, zone " << c.zone);
        ZoneFdn network;
        network.prepare (c.rate, c.zone, simd::selectedKernels());
        EXPECT_EQ (network.getLineSize(), c.size);

        for (int k = 0; k < ZoneFdn::numLines; ++k)
            EXPECT_EQ (static_cast<int> (network.getLine (k).size()), c.size);

        // At the largest room the longest line (plus its modulation) still fits.
        network.retune (1.5f, 12000.0f, 2.0);

        for (int k = 0; k < ZoneFdn::numLines; ++k)
        {
            EXPECT_LE (network.getDelay (k), c.size - 8);
            EXPECT_GE (network.getDelay (k), 16.0);
        }

        // The modulation moves the read point further back than the nominal delay, so the margin
        // is checked with it added: 0.0006 of a second is 28.8 samples at 48 kHz. Two slots must
        // still be left.
        EXPECT_LT (network.getDelay (7) + 0.0006 * c.rate, c.size - 2);
    }
}

// In proportion to the rate, the 1559 samples of zone 0's shortest line at 48 kHz would be about
// 6.5 at 200 Hz. The floor of 16 takes over on each line, the longest included.
TEST (ZoneFdn, ShortLinesAreHeldAtSixteenSamples)
{
    ZoneFdn network;
    network.prepare (200.0, 0, simd::selectedKernels());
    network.retune (0.5f, 12000.0f, 2.0);

    for (int k = 0; k < ZoneFdn::numLines; ++k)
        EXPECT_EQ (network.getDelay (k), 16.0);
}

// A rate of zero is replaced inside prepare, so everything derived from the rate must match a
// network prepared at 48 kHz, down to each output sample.
TEST (ZoneFdn, ZeroSampleRateRunsAsFortyEightKilohertz)
{
    for (int zone = 0; zone < 4; ++zone)
    {
        ZoneFdn a, b;
        a.prepare (0.0, zone, simd::selectedKernels());
        b.prepare (48000.0, zone, simd::selectedKernels());
        EXPECT_EQ (a.getSampleRate(), 48000.0);
        EXPECT_EQ (a.getLineSize(), b.getLineSize());

        a.retune (1.0f, 9000.0f, 1.5);
        b.retune (1.0f, 9000.0f, 1.5);

        const auto in = noise (6000);
        EXPECT_EQ (run (a, in), run (b, in)) << "zone " << zone;
    }
}

TEST (ZoneFdn, OneTenthOfASecondOnTheShortestLine)
{
    ZoneFdn network;
    network.prepare (48000.0, 0, simd::selectedKernels());
    network.retune (1.0f, 12000.0f, 0.1);

    EXPECT_EQ (network.getDelay (0), 1559.0);
    // The loop gain must take off 60 dB, a factor of 1000, over the passes that fit in the reverb
    // time. In 0.1 s, 4800 samples, a line of 1559 is passed 3.08 times, and 1000 to the power -1
    // / 3.08 is about 0.106.
    EXPECT_NEAR (network.getFeedbackGain (0), 0.106, 0.0005);

    // Every line loses 60 dB in 0.1 s (held as a float), whatever its length.
    for (int k = 0; k < ZoneFdn::numLines; ++k)
    {
        const double passes = 0.1 * 48000.0 / network.getDelay (k);
        EXPECT_NEAR (20.0 * std::log10 (std::pow (network.getFeedbackGain (k), passes)), -60.0, 1.0e-5);
    }
}

TEST (ZoneFdn, ExtremeSettingsAreClamped)
{
    ZoneFdn clamped, limit;
    clamped.prepare (48000.0, 1, simd::selectedKernels());
    limit.prepare (48000.0, 1, simd::selectedKernels());

    // Each value lies above its range, so the network must behave as if given the limits: room
    // 1.5, high cut 20000 Hz, decay 12 s.
    clamped.retune (3.0f, 50000.0f, 40.0);
    limit.retune (1.5f, 20000.0f, 12.0);

    for (int k = 0; k < ZoneFdn::numLines; ++k)
    {
        EXPECT_EQ (clamped.getDelay (k), limit.getDelay (k));
        EXPECT_EQ (clamped.getFeedbackGain (k), limit.getFeedbackGain (k));
    }

    EXPECT_EQ (clamped.getDamping(), limit.getDamping());

    // The same at the lower end. A decay of zero is raised to 0.1 s; taken as it stands it would
    // put a zero under the division that gives the loop gain.
    clamped.retune (0.1f, 10.0f, 0.0);
    limit.retune (0.5f, 500.0f, 0.1);

    for (int k = 0; k < ZoneFdn::numLines; ++k)
        EXPECT_EQ (clamped.getFeedbackGain (k), limit.getFeedbackGain (k));

    // Below 750 Hz of high cut the damping corner stays at 1200 Hz.
    EXPECT_NEAR (clamped.getDamping(), 1.0 - std::exp (-2.0 * 3.141592653589793 * 1200.0 / 48000.0), 1.0e-15);
}

TEST (ZoneFdn, SmallMovesDoNotRetune)
{
    // Each pair of cases moves one setting, first by less than its tolerance and then by more:
    // 0.00005 and 0.0003 for the room and the decay, 0.005 and 0.05 Hz for the high cut.
    struct Case { float room; float highCut; double decay; bool retunes; };
    const Case cases[] = {
        { 1.00005f, 8000.0f,  2.0,      false },
        { 1.0003f,  8000.0f,  2.0,      true },
        { 1.0f,     8000.005f, 2.0,     false },
        { 1.0f,     8000.05f, 2.0,      true },
        { 1.0f,     8000.0f,  2.00005,  false },
        { 1.0f,     8000.0f,  2.0003,   true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.room << " " << c.highCut << " " << c.decay);
        ZoneFdn network;
        network.prepare (48000.0, 2, simd::selectedKernels());
        ASSERT_TRUE (network.retune (1.0f, 8000.0f, 2.0));

        const auto delay = network.getDelay (3);
        const auto gain = network.getFeedbackGain (3);
        const auto damping = network.getDamping();

        EXPECT_EQ (network.retune (c.room, c.highCut, c.decay), c.retunes);

        // The returned flag and the visible tuning must agree. A refused retune may not change the
        // delay, the gain or the damping; an accepted one must change at least one of them.
        const bool changed = network.getDelay (3) != delay || network.getFeedbackGain (3) != gain
                              || network.getDamping() != damping;
        EXPECT_EQ (changed, c.retunes);
    }
}

TEST (ZoneFdn, CreepingValuesRetuneOnceTheyAddUp)
{
    ZoneFdn network;
    network.prepare (48000.0, 0, simd::selectedKernels());
    network.retune (1.0f, 8000.0f, 2.0);

    // Each step is inside the tolerance, but the cache holds the last tuned value.
    EXPECT_FALSE (network.retune (1.0f, 8000.0f, 2.00006));
    // This asks for 0.00006 more than the refused call but 0.00012 more than the 2.0 last tuned.
    // Were refused values stored as well, a slow glide could go on without a single retune.
    EXPECT_TRUE (network.retune (1.0f, 8000.0f, 2.00012));
}

TEST (ZoneFdn, SilentUntilTheFirstRetune)
{
    ZoneFdn network;
    const auto in = noise (3000);

    // Not even prepared: no storage, silence.
    for (float x : run (network, in))
        ASSERT_EQ (x, 0.0f);

    // Preparing and resetting give the network storage but no tuning, so it must stay silent even
    // with noise going in.
    network.prepare (48000.0, 1, simd::selectedKernels());
    network.reset();

    for (float x : run (network, in))
        ASSERT_EQ (x, 0.0f);

    network.retune (1.0f, 12000.0f, 2.0);
    bool heard = false;

    for (float x : run (network, in))
        heard = heard || x != 0.0f;

    EXPECT_TRUE (heard);
}

TEST (ZoneFdn, ResetSilencesButKeepsTheTuning)
{
    ZoneFdn network;
    network.prepare (48000.0, 3, simd::selectedKernels());
    network.retune (1.2f, 10000.0f, 3.0);
    // The output is thrown away. The run is there to fill the lines and the damping states, so
    // that reset has something to clear.
    run (network, noise (5000));

    const auto gain = network.getFeedbackGain (5);
    const auto delay = network.getDelay (5);
    network.reset();

    for (int k = 0; k < ZoneFdn::numLines; ++k)
    {
        EXPECT_EQ (network.getWritePosition(), 0);
        EXPECT_EQ (network.getDampState (k), 0.0);

        for (float x : network.getLine (k))
            ASSERT_EQ (x, 0.0f);
    }

    EXPECT_EQ (network.getFeedbackGain (5), gain);
    EXPECT_EQ (network.getDelay (5), delay);

    // Silence in, silence out; and the tail comes back with the next input.
    for (float x : run (network, std::vector<float> (2000, 0.0f)))
        ASSERT_EQ (x, 0.0f);

    bool heard = false;

    for (float x : run (network, impulse (8000)))
        heard = heard || x != 0.0f;

    EXPECT_TRUE (heard);
}

// Two networks of the same zone must give identical output, while different zones must differ in
// sound, in input signs and in output taps.
TEST (ZoneFdn, TheSameZoneSoundsTheSameEverywhere)
{
    const auto in = noise (20000, 777u);

    std::vector<std::vector<float>> outputs;

    for (int zone = 0; zone < 4; ++zone)
    {
        ZoneFdn a, b;
        a.prepare (48000.0, zone, simd::selectedKernels());
        b.prepare (48000.0, zone, simd::selectedKernels());
        a.retune (1.0f, 12000.0f, 2.5);
        b.retune (1.0f, 12000.0f, 2.5);

        outputs.push_back (run (a, in));
        EXPECT_EQ (outputs.back(), run (b, in)) << "zone " << zone;
    }

    for (int z1 = 0; z1 < 4; ++z1)
    {
        for (int z2 = z1 + 1; z2 < 4; ++z2)
        {
            EXPECT_NE (outputs[static_cast<size_t> (z1)], outputs[static_cast<size_t> (z2)]) << z1 << " vs " << z2;

            // These two are prepared but not retuned: the signs and taps depend on the zone and
            // are in place once prepare returns.
            ZoneFdn a, b;
            a.prepare (48000.0, z1, simd::selectedKernels());
            b.prepare (48000.0, z2, simd::selectedKernels());
            int sameSigns = 0, sameTaps = 0;

            for (int k = 0; k < ZoneFdn::numLines; ++k)
            {
                sameSigns += a.getInputSign (k) == b.getInputSign (k) ? 1 : 0;

                for (int o = 0; o < ZoneFdn::maxOutputs; ++o)
                    sameTaps += a.getOutputTap (o, k) == b.getOutputTap (o, k) ? 1 : 0;
            }

            // The signs take few values, so some agreement between zones is expected and only a
            // match on eight lines is ruled out. The taps are finer grained, and not one may
            // coincide.
            EXPECT_LT (sameSigns, 8);
            EXPECT_EQ (sameTaps, 0);
        }
    }
}

TEST (ZoneFdn, OutputsAreDecorrelatedUnitRows)
{
    ZoneFdn network;
    network.prepare (48000.0, 0, simd::selectedKernels());

    for (int o = 0; o < ZoneFdn::maxOutputs; ++o)
    {
        double energy = 0.0;

        // The squared taps of a row must add up to one, so that each output carries the same share
        // of the lines' energy. The tolerance leaves room for taps stored as floats.
        for (int k = 0; k < ZoneFdn::numLines; ++k)
            energy += static_cast<double> (network.getOutputTap (o, k)) * network.getOutputTap (o, k);

        EXPECT_NEAR (energy, 1.0, 1.0e-6);
    }

    // Four outputs of one impulse response: alike in level, far from identical.
    network.retune (1.0f, 12000.0f, 2.0);
    const auto out = run (network, impulse (48000));
    double power[4] {}, cross01 = 0.0;

    for (size_t n = 0; n < 48000; ++n)
    {
        for (size_t o = 0; o < 4; ++o)
            power[o] += static_cast<double> (out[4 * n + o]) * out[4 * n + o];

        cross01 += static_cast<double> (out[4 * n]) * out[4 * n + 1];
    }

    for (double p : power)
        EXPECT_NEAR (10.0 * std::log10 (p / power[0]), 0.0, 3.0);

    // The cross sum divided by the root of both powers is 1 for identical signals and 0 for
    // unrelated ones, so 0.5 asks for clearly different outputs.
    EXPECT_LT (std::abs (cross01) / std::sqrt (power[0] * power[1]), 0.5);
}

// Asking for fewer outputs must leave the first ones unchanged, so the number of outputs may not
// influence what circulates in the lines.
TEST (ZoneFdn, FewerOutputsGiveTheFirstRows)
{
    ZoneFdn four, two;
    four.prepare (48000.0, 3, simd::selectedKernels());
    two.prepare (48000.0, 3, simd::selectedKernels());
    four.retune (1.0f, 12000.0f, 2.0);
    two.retune (1.0f, 12000.0f, 2.0);

    const auto in = noise (4000);
    const auto a = run (four, in, 4);
    const auto b = run (two, in, 2);

    for (size_t n = 0; n < in.size(); ++n)
    {
        ASSERT_EQ (a[4 * n], b[4 * n]);
        ASSERT_EQ (a[4 * n + 1], b[4 * n + 1]);
        ASSERT_EQ (b[4 * n + 2], 0.0f);   // untouched
    }
}

/** Reverb time measured the way an acoustician would: the backward-integrated
    energy decay of an impulse response in the band below 500 Hz (where the
    damping takes nothing), fitted between -5 and -35 dB and extrapolated to 60 dB. */
TEST (ZoneFdn, ImpulseResponseDecaysAtTheSetReverbTime)
{
    // Coefficient of a one-pole low pass with its corner at 500 Hz, about 0.063 at 48 kHz.
    const double smoothing = 1.0 - std::exp (-2.0 * 3.141592653589793 * 500.0 / 48000.0);

    for (double t60 : { 0.6, 2.0 })
    {
        for (int zone : { 0, 3 })
        {
            SCOPED_TRACE (testing::Message() << t60 << " s, zone " << zone);
            ZoneFdn network;
            network.prepare (48000.0, zone, simd::selectedKernels());
            network.retune (1.0f, 6000.0f, t60);

            // The response runs for 1.6 reverb times, 46080 samples for 0.6 s. By then the tail is
            // near -96 dB, so cutting it off there hardly bends the curve at the -35 dB point.
            const auto length = static_cast<size_t> (48000.0 * t60 * 1.6);
            const auto out = run (network, impulse (static_cast<int> (length)));

            std::vector<double> energy (length, 0.0);
            double low[4] {};

            for (size_t n = 0; n < length; ++n)
            {
                for (size_t o = 0; o < 4; ++o)
                {
                    low[o] += (out[4 * n + o] - low[o]) * smoothing;
                    energy[n] += low[o] * low[o];
                }
            }

            // Running backwards, each entry becomes the energy from that sample to the end, and
            // energy[0] the total. The curve can then only fall, so each level in timeAt is
            // crossed once.
            for (size_t n = length - 1; n > 0; --n)
                energy[n - 1] += energy[n];

            auto timeAt = [&] (double db)
            {
                // The entries are energies, so the level is divided by 10 and not by 20; -5 dB is
                // about 0.316 of the total.
                const double threshold = energy[0] * std::pow (10.0, db / 10.0);
                size_t n = 0;

                while (n < length && energy[n] > threshold)
                    ++n;

                return static_cast<double> (n) / 48000.0;
            };

            // The fit covers 30 dB, so the time is doubled to stand for 60. At a setting of 2 s
            // the step from -5 to -35 dB should take 1 s, and 12 percent either way is accepted.
            EXPECT_NEAR ((timeAt (-35.0) - timeAt (-5.0)) * 2.0 / t60, 1.0, 0.12);
        }
    }
}

TEST (ZoneFdn, ALowerHighCutDullsTheTail)
{
    // Energy above a few kHz in the second half-second of a two-second tail.
    auto brightness = [] (float highCut)
    {
        ZoneFdn network;
        network.prepare (48000.0, 1, simd::selectedKernels());
        network.retune (1.0f, highCut, 2.0);
        const auto out = run (network, impulse (48000));

        double high = 0.0, previous = 0.0;

        // Starting half a second in leaves out the early response and measures what the damping
        // has done over many passes. Only the first of the four outputs is read.
        for (size_t n = 24000; n < 48000; ++n)
        {
            const double x = out[4 * n];
            high += (x - previous) * (x - previous);   // a first difference favours the highs
            previous = x;
        }

        return high;
    };

    // One tenth of the energy is 10 dB: the tail with the 2 kHz high cut must be at least that
    // much weaker in the highs than the one at 16 kHz.
    EXPECT_LT (brightness (2000.0f), brightness (16000.0f) * 0.1);
}
