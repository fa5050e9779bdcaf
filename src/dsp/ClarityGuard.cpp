/*
 * Weighs early against late energy in a mid band and turns too low a ratio into a cut of the late
 * signal's low-mid band. Squared sums gather over a piece; endPiece averages them, updates two
 * separate estimates and moves the gain. The cut it leaves holds until the next endPiece, so the
 * band cutters work with the last closed piece's result. They share one set of filter states per
 * channel, so either can carry on where the other stopped.
 */
#include "ClarityGuard.h"

#include <algorithm>
#include <cmath>

namespace kvnb
{

void ClarityGuard::prepare (double newSampleRate, const SimdKernels& kernelsToUse) noexcept
{
    kernels = &kernelsToUse;
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    bandHigh = biquad::highPass (sampleRate, 200.0);
    bandLow = biquad::lowPass (sampleRate, 800.0);
    c80High = biquad::highPass (sampleRate, 500.0);
    c80Low = biquad::lowPass (sampleRate, 2000.0);
}

void ClarityGuard::reset() noexcept
{
    for (auto& s : bandStates)
    {
        s.high.reset();
        s.low.reset();
    }

    for (auto* lane : { &earlyLane, &lateLane })
    {
        lane->high.reset();
        lane->low.reset();
    }

    earlySum = lateSum = 0.0;
    guarded = {};
    shown = {};
    target = 1.0;
    gain = 1.0;
    bandCut = 0.0;
}

void ClarityGuard::cutBands (float* const* late, const bool* active, int numChannels, int numSamples) noexcept
{
    std::array<SectionLane, kMaxChannels> lanes;
    int count = 0;

    for (int c = 0; c < numChannels; ++c)
    {
        if (! active[c])
            continue;

        auto& states = bandStates[static_cast<size_t> (c)];
        // Lanes are packed: with channels 0 and 2 active, they fill lanes 0 and 1, each still
        // pointing at its own channel's states.
        lanes[static_cast<size_t> (count++)] = { late[c], 1.0, bandHigh, bandLow, &states.high, &states.low };
    }

    kernels->sections (lanes.data(), count, numSamples, true, bandCut);
}

void ClarityGuard::cutBandsFading (float* const* late, const bool* active, int numChannels, int numSamples,
                                   const double* share) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        if (! active[c])
            continue;

        auto& states = bandStates[static_cast<size_t> (c)];

        for (int n = 0; n < numSamples; ++n)
        {
            const auto x = static_cast<double> (late[c][n]);
            // The filters run even where the share is 0, so their states stay current and the cut
            // can rise without a filter start-up.
            const auto band = states.low.process (bandLow, states.high.process (bandHigh, x));
            late[c][n] = static_cast<float> (x - bandCut * share[n] * band);
        }
    }
}

void ClarityGuard::addSamples (const double* early, const double* late, double scale, int numSamples) noexcept
{
    // The early and late lanes side by side in one register pair: each lane does
    // what BiquadState::process does, in the same order.
    typedef double Pair __attribute__ ((vector_size (16)));

    const auto flush = [] (Pair s) noexcept
    {
        // Each lane gets its own mask, so one can be flushed to zero while the other keeps its
        // state.
        const auto tiny = (s < 1.0e-24) & (s > -1.0e-24);
        return tiny ? Pair { 0.0, 0.0 } : s;
    };

    const auto section = [&flush] (const BiquadCoefficients& c, Pair x, Pair& s1, Pair& s2) noexcept
    {
        const auto y = c.b0 * x + s1;
        s1 = flush (c.b1 * x - c.a1 * y + s2);
        s2 = flush (c.b2 * x - c.a2 * y);
        return y;
    };

    Pair high1 { earlyLane.high.s1, lateLane.high.s1 }, high2 { earlyLane.high.s2, lateLane.high.s2 };
    Pair low1 { earlyLane.low.s1, lateLane.low.s1 }, low2 { earlyLane.low.s2, lateLane.low.s2 };
    Pair energy { earlySum, lateSum };

    for (int n = 0; n < numSamples; ++n)
    {
        const auto y = section (c80Low, section (c80High, Pair { early[n] * scale, late[n] * scale }, high1, high2), low1, low2);
        energy += y * y;
    }

    // Without this write-back the next piece, or addSample, would carry on from stale filter
    // states.
    earlyLane.high.s1 = high1[0];  lateLane.high.s1 = high1[1];
    earlyLane.high.s2 = high2[0];  lateLane.high.s2 = high2[1];
    earlyLane.low.s1 = low1[0];    lateLane.low.s1 = low1[1];
    earlyLane.low.s2 = low2[0];    lateLane.low.s2 = low2[1];
    earlySum = energy[0];
    lateSum = energy[1];
}

void ClarityGuard::clearReading() noexcept
{
    shown = {};
}

bool ClarityGuard::Estimate::update (double a, double meanEarly, double meanLate) noexcept
{
    // Both energies start at zero and move by the same fraction, so the first piece already gives
    // the true ratio of its means.
    early += a * (meanEarly - early);
    late += a * (meanLate - late);

    if (early > 1.0e-9 && late > 1.0e-12)
    {
        // Early 0.004 against late 0.001 gives about 6 dB.
        c80 = std::clamp (10.0 * std::log10 (early / late), -24.0, noReadingDb);
        return true;
    }

    c80 = noReadingDb;
    return false;
}

void ClarityGuard::endPiece (int numSamples, bool guardOn, float thresholdDb, float duckDb) noexcept
{
    // An empty piece would divide by zero below; the sums stay for the next one.
    if (numSamples <= 0)
        return;

    const auto seconds = numSamples / sampleRate;
    // Deriving the step from the duration keeps the smoothing speed independent of piece length:
    // 480 samples at 48 kHz give a = 0.039.
    const auto a = 1.0 - std::exp (-4.0 * seconds);

    const auto meanEarly = earlySum / numSamples;
    const auto meanLate = lateSum / numSamples;
    earlySum = lateSum = 0.0;

    shown.update (a, meanEarly, meanLate);
    target = 1.0;

    // The update sits outside the guardOn test, so the estimate is current when the guard is
    // switched on.
    if (guarded.update (a, meanEarly, meanLate))
    {
        const auto shortfall = static_cast<double> (thresholdDb) - guarded.c80;

        if (guardOn && shortfall > 0.0)
        {
            // With a threshold of 3 dB, a reading of -2 dB and duckDb at 6, the shortfall is 5,
            // the duck 4 dB and the target 0.631.
            const auto duck = std::min (std::clamp (static_cast<double> (duckDb), 0.0, 12.0), 0.8 * shortfall);
            target = std::pow (10.0, -duck / 20.0);
        }
    }

    // The gain keeps recovering while the guard is off; it is applied only while on.
    const auto k = std::exp (-seconds / (gain > target ? 0.04 : 0.4));
    // From gain 1 towards 0.631, a 10 ms piece has k = 0.779, giving a gain of 0.918 and a bandCut
    // of 0.082.
    gain = std::clamp (gain + (target - gain) * (1.0 - k), 0.0, 1.0);
    bandCut = 1.0 - gain;
}

} // namespace kvnb
