#pragma once

namespace kvnb
{

/** Turns the late tail down while the dry input is loud, so the tail blooms in
    the gaps. The detector follows the RMS of the active channels with a fast
    attack and a settable release; the gain reaches the full depth 12 dB above
    the threshold and is smoothed over 10 ms. */
class Ducker
{
public:
    /** Derives the time constants; the release starts at 200 ms. */
    void prepare (double sampleRate) noexcept;

    /** Envelope to silence, gain to unity. */
    void reset() noexcept;

    void setReleaseMs (float releaseMs) noexcept;

    /** The switch, threshold and depth for the next piece. */
    void setSettings (bool on, float thresholdDb, float depthDb) noexcept;

    /** One sample of the detector, fed the RMS of the active channels' dry input;
        returns the smoothed gain for the late tail. */
    double process (double rms) noexcept;

    /** process over a piece: the detector hears sqrt (power[n] * scale), and each
        sample's gain goes to gains[n]. */
    void process (const double* power, double scale, float* gains, int numSamples) noexcept;

    double getGain() const noexcept       { return gain; }
    double getEnvelope() const noexcept   { return envelope; }

private:
    double targetFor (double level) const noexcept;

    double sampleRate = 48000.0;
    double attack = 1.0;
    double release = 1.0;
    double smoothing = 1.0;

    double envelope = 0.0;
    double gain = 1.0;

    bool enabled = false;
    double thresholdDb = -34.0;
    double depthDb = 6.0;
    double onsetLevel = 1.0e-7;   // envelope above which the gain law applies
    double fullLevel = 1.0e-7;    // envelope from which the law surely gives the full depth
    double fullTarget = 1.0;      // the gain at the full depth
};

} // namespace kvnb
