#pragma once

#include "../Layout.h"
#include "Biquad.h"
#include "DelayLine.h"
#include "SimdKernels.h"

#include <array>
#include <vector>

namespace kvnb
{

/** Folds the loudspeaker bed down to two ears for a headphone check, with a
    spherical-head model: the far ear hears a speaker later (up to 0.65 ms),
    quieter and duller (its head shadow), and height speakers get a presence
    boost. The ear signals replace channels 0 and 1, every other channel fades
    out, and a soft limiter catches what the fold-down piles up. Switching
    cross-fades over about 20 ms. */
class BinauralPreview
{
public:
    /** Designs every channel for the layout and sizes the ear buffers, to render
        on the kernels given; allocates. */
    void configure (double sampleRate, Layout layout, int maxBlockSize, const SimdKernels& kernelsToUse);

    /** Silences the lines and filter states; the preview starts faded out. */
    void reset() noexcept;

    /** Silences the lines and filter states only; the mix stays where it is. */
    void clearHistory() noexcept;

    /** Runs on the final output of one piece, in place: channels[c] points at the
        piece's first sample of channel c (null where the host gave none). */
    void render (float* const* channels, int numChannels, int numSamples, bool previewOn) noexcept;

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
    void renderEars (float* const* channels, int count, int length) noexcept;

    std::array<Channel, kMaxChannels> channels;
    double sampleRate = 48000.0;
    int numLayoutChannels = 2;
    double mix = 0.0;

    std::vector<float> earLeft, earRight;

    // One piece per channel: the presence-filtered signal, then the two ear reads.
    std::vector<float> filtered, readLeft, readRight;
    int stride = 0;
    const SimdKernels* kernels = &simd::scalarKernels();
};

} // namespace kvnb
