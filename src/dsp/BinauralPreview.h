#pragma once

#include "../Layout.h"
#include "Biquad.h"
#include "DelayLine.h"
#include "LinearRamp.h"
#include "SimdKernels.h"

#include <array>
#include <vector>

namespace kvnb
{

/** Folds the loudspeaker bed down to two ears for a headphone check, with a
    spherical-head model: the far ear hears a speaker later (up to 0.65 ms),
    quieter and duller (its head shadow), and height speakers get a presence
    boost. The ear signals replace channels 0 and 1, every other channel fades
    out, and a soft limiter catches what the fold-down piles up.

    A preview already on when audio starts fades in over about 20 ms, stepping
    once per piece. Every switch after that moves the mix per sample in a straight
    line over 20 ms, from wherever it is, so a switch while audio runs does not
    click and lands at the same sample however the host cuts its blocks. */
class BinauralPreview
{
public:
    /** Designs every channel for the layout and sizes the ear buffers, to render
        on the kernels given; allocates. */
    void configure (double sampleRate, Layout layout, int maxBlockSize, const SimdKernels& kernelsToUse);

    /** Silences the lines and filter states; the preview starts faded out, and the
        next setting it is given is where it starts. */
    void reset() noexcept;

    /** Silences the lines and filter states only; the mix stays where it is. */
    void clearHistory() noexcept;

    /** The switch, once per host block: the first setting after configure or reset
        is the start, any change after it glides. */
    void setOn (bool on) noexcept;

    /** Runs on the final output of one piece, in place: channels[c] points at the
        piece's first sample of channel c (null where the host gave none). */
    void render (float* const* channels, int numChannels, int numSamples) noexcept;

    /** True while the preview is audibly faded in. */
    bool isActive() const noexcept      { return mix > 0.02; }
    double getMix() const noexcept      { return mix; }

    /** The soft limiter: transparent up to 0.9, approaching 1.0 above. */
    static float limit (float v) noexcept;

    /** One channel's head model, fixed by its direction. */
    struct Channel
    {
        DelayLine line;
        BiquadCoefficients peak;
        BiquadState peakState;
        double shadowStateLeft = 0.0, shadowStateRight = 0.0;
        double shadowCoefficient = 1.0;
        double gainLeft = 0.65, gainRight = 0.65;
        double delayLeft = 1.0, delayRight = 1.0;    // samples; 1 is no delay
        double shadowLeft = 0.0, shadowRight = 0.0;  // share of the dulled signal, 0..0.85
        float inputGain = 1.0f;
        bool active = false;
    };

    const Channel& getChannel (int index) const noexcept   { return channels[static_cast<size_t> (index)]; }

private:
    /** Moves the mix over one piece; true when it glides within it (the shares
        then hold one value a sample). */
    bool advanceMix (int numSamples) noexcept;

    void renderEars (float* const* channels, int count, int length) noexcept;
    void blend (float* const* channels, int count, int length, bool gliding) noexcept;

    std::array<Channel, kMaxChannels> channels;
    double sampleRate = 48000.0;
    int numLayoutChannels = 2;
    double mix = 0.0;

    // How the mix moves: until the switch first changes after configure or reset,
    // towards where it started, by a one-pole stepped per piece; from then on, by
    // the glide.
    bool on = false;
    bool started = false;
    bool switched = false;
    LinearRamp glide;
    std::vector<double> wetPath;                 // the glide's mix for each sample of a piece
    std::vector<float> wetShare, dryShare;       // the same as the blend's single-precision shares

    std::vector<float> earLeft, earRight;

    // One piece per channel: the presence-filtered signal, then the two ear reads.
    std::vector<float> filtered, readLeft, readRight;
    int stride = 0;
    const SimdKernels* kernels = &simd::scalarKernels();
};

} // namespace kvnb
