#include "ClickEnergy.h"

#include "dsp/MathConstants.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace kvnb::clicks
{

std::vector<BiquadCoefficients> butterworthHighPass (int order, double cornerHz, double sampleRate)
{
    // The analogue corner that the bilinear transform maps onto cornerHz.
    const auto twiceRate = 2.0 * sampleRate;
    const auto analogueCorner = twiceRate * std::tan (kPi * cornerHz / sampleRate);

    std::vector<BiquadCoefficients> sections;

    // One pole of each conjugate pair of the low-pass prototype, on the left half of the unit circle.
    for (int k = 0; k < order / 2; ++k)
    {
        const auto prototype = std::polar (1.0, kPi * (2.0 * k + order + 1.0) / (2.0 * order));
        const auto analogue = analogueCorner / prototype;   // low-pass to high-pass
        const auto pole = (twiceRate + analogue) / (twiceRate - analogue);

        BiquadCoefficients c;
        c.a1 = -2.0 * pole.real();
        c.a2 = std::norm (pole);

        // Both zeros sit at z = 1 (DC); the gain sets unity at z = -1 (Nyquist).
        const auto gain = (1.0 - c.a1 + c.a2) / 4.0;
        c.b0 = gain;
        c.b1 = -2.0 * gain;
        c.b2 = gain;
        sections.push_back (c);
    }

    return sections;
}

ClickEnergy::ClickEnergy (const Recording& r, double rate)
    : recording (r), sampleRate (rate)
{
    const auto sections = butterworthHighPass (8, 2500.0, sampleRate);

    for (const auto& channel : recording)
    {
        std::vector<BiquadState> states (sections.size());
        auto& out = highPassed.emplace_back();
        out.reserve (channel.size());

        for (const auto x : channel)
        {
            double y = x;

            for (size_t s = 0; s < sections.size(); ++s)
                y = states[s].process (sections[s], y);

            out.push_back (y);
        }
    }
}

double ClickEnergy::atStep (long stepSample) const
{
    const auto length = recording.empty() ? 0L : static_cast<long> (recording[0].size());
    const auto from = std::clamp (stepSample - static_cast<long> (0.002 * sampleRate), 0L, length);
    const auto to = std::clamp (stepSample + static_cast<long> (0.060 * sampleRate), from, length);

    double signal = 0.0, added = 0.0;

    for (size_t c = 0; c < recording.size(); ++c)
        for (auto n = from; n < to; ++n)
        {
            const auto i = static_cast<size_t> (n);
            signal += static_cast<double> (recording[c][i]) * recording[c][i];
            added += highPassed[c][i] * highPassed[c][i];
        }

    // Root-mean-square levels with small floors, so silence reads as a deep figure, not minus infinity.
    const auto count = std::max (1.0, static_cast<double> ((to - from) * static_cast<long> (recording.size())));
    const auto signalLevel = std::sqrt (signal / count) + 1.0e-12;
    const auto addedLevel = std::sqrt (added / count) + 1.0e-15;
    return 20.0 * std::log10 (addedLevel / signalLevel);
}

double largestSampleStep (const Recording& recording)
{
    double largest = 0.0;

    for (const auto& channel : recording)
        for (size_t n = 1; n < channel.size(); ++n)
            largest = std::max (largest, std::abs (static_cast<double> (channel[n]) - channel[n - 1]));

    return largest;
}

} // namespace kvnb::clicks
