#pragma once

#include "dsp/Biquad.h"

#include <vector>

namespace kvnb::clicks
{

/** A multichannel recording: one vector of samples per channel, all of one length. */
using Recording = std::vector<std::vector<float>>;

/** A Butterworth high-pass of even order as second-order sections, through the bilinear
    transform with the corner pre-warped; each section passes Nyquist at unity gain. */
std::vector<BiquadCoefficients> butterworthHighPass (int order, double cornerHz, double sampleRate);

/** What control steps added to a recording of a steady low tone. The tone and its reverb
    stay below 1 kHz, so whatever a causal 8th-order high-pass at 2.5 kHz, run over the
    whole recording, finds near a step is the step's own doing: a click or a zipper. */
class ClickEnergy
{
public:
    ClickEnergy (const Recording& recording, double sampleRate);

    /** The high-passed energy from 2 ms before to 60 ms after the step, summed over the
        channels, relative to the unfiltered energy there, in dB. */
    double atStep (long stepSample) const;

private:
    const Recording& recording;
    std::vector<std::vector<double>> highPassed;
    double sampleRate;
};

/** The largest difference between two successive samples on any channel. */
double largestSampleStep (const Recording& recording);

} // namespace kvnb::clicks
