#pragma once

#include "../Layout.h"
#include "Biquad.h"
#include "SimdKernels.h"

#include <array>

namespace kvnb
{

/** Estimates the clarity of the output (early against late energy in the
    500 Hz - 2 kHz band, a C80-style figure) and, when it falls below the
    threshold, cuts the 200 - 800 Hz band of the late tail, where a muddy tail
    masks the direct sound most. */
class ClarityGuard
{
public:
    static constexpr double noReadingDb = 36.0;

    /** Designs the band filters for the sample rate; the band cut runs on the
        kernels given. */
    void prepare (double sampleRate, const SimdKernels& kernelsToUse) noexcept;

    /** Clears every filter state and the estimate; the guard gain back to unity. */
    void reset() noexcept;

    /** Restarts the displayed estimate. The guard keeps acting on an estimate of
        its own, so a meter reset never changes the sound. */
    void clearReading() noexcept;

    /** Removes the current share of one channel's 200 - 800 Hz band from its late mix. */
    float cutBand (int channel, float late) noexcept
    {
        auto& states = bandStates[static_cast<size_t> (channel)];
        const auto x = static_cast<double> (late);
        const auto band = states.low.process (bandLow, states.high.process (bandHigh, x));
        return static_cast<float> (x - bandCut * band);
    }

    /** cutBand over a piece of every active channel's late mix, in place. */
    void cutBands (float* const* late, const bool* active, int numChannels, int numSamples) noexcept;

    /** cutBands while the guard is switched on or off: share[n] of the cut in
        sample n, on every path the same sample code. A share of 1 cuts exactly as
        cutBand does; 0 leaves the signal as it is. */
    void cutBandsFading (float* const* late, const bool* active, int numChannels, int numSamples,
                         const double* share) noexcept;

    /** One sample of the early and late signals, averaged over the active channels. */
    void addSample (double early, double late) noexcept
    {
        const auto e = earlyLane.low.process (c80Low, earlyLane.high.process (c80High, early));
        const auto l = lateLane.low.process (c80Low, lateLane.high.process (c80High, late));
        earlySum += e * e;
        lateSum += l * l;
    }

    /** addSample over a piece, each value times scale. */
    void addSamples (const double* early, const double* late, double scale, int numSamples) noexcept;

    /** Closes a piece: smooths the band energies over 0.25 s, updates the estimate
        and moves the guard gain (cutting in 40 ms, recovering in 400 ms). */
    void endPiece (int numSamples, bool guardOn, float thresholdDb, float duckDb) noexcept;

    /** The displayed estimate; 36 dB also means no reading. */
    double getC80Db() const noexcept   { return shown.c80; }
    double getGain() const noexcept    { return gain; }
    double getTarget() const noexcept  { return target; }

private:
    struct BandPair
    {
        BiquadState high, low;
    };

    double sampleRate = 48000.0;
    const SimdKernels* kernels = &simd::scalarKernels();

    BiquadCoefficients bandHigh, bandLow;   // 200 Hz high-pass, 800 Hz low-pass
    BiquadCoefficients c80High, c80Low;     // 500 Hz high-pass, 2 kHz low-pass

    std::array<BandPair, kMaxChannels> bandStates {};
    BandPair earlyLane, lateLane;

    /** Band energies smoothed over 0.25 s and the clarity they give. */
    struct Estimate
    {
        double early = 0.0, late = 0.0;
        double c80 = noReadingDb;

        /** Returns false when there is too little energy for a reading. */
        bool update (double a, double meanEarly, double meanLate) noexcept;
    };

    double earlySum = 0.0, lateSum = 0.0;   // squared band outputs of the piece
    Estimate guarded;                       // what the guard acts on
    Estimate shown;                         // what the meters show

    double target = 1.0;
    double gain = 1.0;
    double bandCut = 0.0;                   // 1 - gain, held for the piece
};

} // namespace kvnb
