/*
 * Turns an impulse response into reverberation figures, working on squared samples so that
 * channels can be summed as energy. measureDecay drives the chain: it finds the onset, checks how
 * much decay was really rendered, extends the tail on a copy, integrates backwards and fits lines
 * to the resulting curve. The functions share no state, and a figure that cannot be had comes back
 * as NaN for the caller to test.
 */
#include "ImpulseAnalysis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvnb::render
{

namespace
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kOnsetRangeDb = 20.0;
}

EnergyResponse energyOf (const float* samples, int numSamples)
{
    EnergyResponse energy (static_cast<size_t> (std::max (0, numSamples)), 0.0);
    addEnergy (energy, samples, numSamples);
    return energy;
}

void addEnergy (EnergyResponse& energy, const float* samples, int numSamples)
{
    // The sum grows to the longer response; the shorter one counts as zero energy past its end.
    if (energy.size() < static_cast<size_t> (numSamples))
        energy.resize (static_cast<size_t> (numSamples), 0.0);

    for (int i = 0; i < numSamples; ++i)
        energy[static_cast<size_t> (i)] += static_cast<double> (samples[i]) * samples[i];
}

void addEnergy (EnergyResponse& energy, const EnergyResponse& more)
{
    if (energy.size() < more.size())
        energy.resize (more.size(), 0.0);

    for (size_t i = 0; i < more.size(); ++i)
        energy[i] += more[i];
}

void continueDecay (EnergyResponse& energy, double sampleRate)
{
    constexpr double fitRangeDb = 20.0;
    constexpr double continueRangeDb = 60.0;
    const auto window = static_cast<size_t> (std::max (1.0, 0.01 * sampleRate));

    // The envelope in 10 ms windows up to the last sample that holds anything.
    auto end = energy.size();

    while (end > 0 && energy[end - 1] <= 0.0)
        --end;

    if (end == 0 || sampleRate <= 0.0)
        return;

    std::vector<double> levels;   // dB, one per window ending at `end`, counted backwards

    // Steps back from the end in whole windows, so a remainder shorter than a window at the start
    // is left out. Testing stop >= window also keeps the unsigned subtraction from wrapping.
    for (auto stop = end; stop >= window && levels.size() < 100000; stop -= window)
    {
        double sum = 0.0;

        for (auto i = stop - window; i < stop; ++i)
            sum += energy[i];

        // Windows without energy get -400 dB, since the logarithm of zero would put an infinity
        // into the sums below.
        levels.push_back (sum > 0.0 ? 10.0 * std::log10 (sum / static_cast<double> (window)) : -400.0);
    }

    if (levels.size() < 4)
        return;

    // Least-squares line through the windows of the last 20 dB above the end.
    const auto endLevel = levels.front();
    double sumT = 0.0, sumL = 0.0, sumTT = 0.0, sumTL = 0.0;
    int count = 0;

    // Moves back in time and stops at the first window more than 20 dB above the last. With an end
    // level of -70 dB, the fit ends before the first window above -50 dB, even if quieter ones lie
    // further back.
    for (size_t w = 0; w < levels.size() && levels[w] <= endLevel + fitRangeDb; ++w)
    {
        const auto t = -static_cast<double> (w * window) / sampleRate;   // seconds before the end
        sumT += t;
        sumL += levels[w];
        sumTT += t * t;
        sumTL += t * levels[w];
        ++count;
    }

    const auto denominator = count * sumTT - sumT * sumT;

    if (count < 4 || denominator <= 0.0)
        return;

    const auto slope = (count * sumTL - sumT * sumL) / denominator;   // dB per second, negative when decaying
    // Time zero is the last window, so the intercept is the fitted level there, less exposed to
    // fluctuation than the measured level of that one window.
    const auto levelAtEnd = (sumL - slope * sumT) / count;

    // A tail that rises, stays level or falls by no more than 0.1 dB per second is left alone;
    // dividing by such a slope would give an enormous or meaningless length.
    if (slope >= -0.1)
        return;

    // Go on along the line from the middle of the last window.
    const auto samples = static_cast<size_t> (continueRangeDb / -slope * sampleRate);
    const auto perSample = slope / sampleRate;
    // Drops trailing zeros first, so the continuation joins the last sample that holds energy
    // without a gap.
    energy.resize (end);
    energy.reserve (end + samples);

    const auto ratio = std::pow (10.0, perSample / 10.0);
    // The fitted level belongs to the middle of the last window, so half a window of decay is
    // added to reach its end. At -30 dB per second and 48 kHz that is 240 samples, or 0.15 dB.
    auto next = std::pow (10.0, (levelAtEnd + perSample * 0.5 * static_cast<double> (window)) / 10.0);

    for (size_t i = 0; i < samples; ++i, next *= ratio)
        energy.push_back (next);
}

int findOnset (const EnergyResponse& energy)
{
    const auto peak = energy.empty() ? 0.0 : *std::max_element (energy.begin(), energy.end());

    if (peak <= 0.0)
        return -1;

    // Energy is already squared, hence the division by 10: 20 dB down is a hundredth of the peak
    // energy, or a tenth of the peak amplitude.
    const auto threshold = peak * std::pow (10.0, -kOnsetRangeDb / 10.0);

    for (size_t i = 0; i < energy.size(); ++i)
        if (energy[i] >= threshold)
            return static_cast<int> (i);

    return -1;
}

std::vector<double> schroederDecayDb (const EnergyResponse& energy, int onset)
{
    if (onset < 0 || static_cast<size_t> (onset) >= energy.size())
        return {};

    std::vector<double> decay (energy.size() - static_cast<size_t> (onset));
    double remaining = 0.0;

    // Backward integration: the energy still to arrive after each moment.
    for (size_t i = energy.size(); i-- > static_cast<size_t> (onset);)
    {
        remaining += energy[i];
        decay[i - static_cast<size_t> (onset)] = remaining;
    }

    const auto total = decay.front();

    for (auto& d : decay)
        d = d > 0.0 && total > 0.0 ? 10.0 * std::log10 (d / total) : -400.0;

    return decay;
}

double decayTimeBetween (const std::vector<double>& decayDb, double sampleRate, double upperDb, double lowerDb)
{
    if (decayDb.empty() || sampleRate <= 0.0)
        return kNaN;

    const auto first = std::find_if (decayDb.begin(), decayDb.end(), [upperDb] (double d) { return d <= upperDb; });
    // Searching on from the first crossing keeps the two in order; if the upper level is never
    // reached, this search is empty and also returns the end.
    const auto last = std::find_if (first, decayDb.end(), [lowerDb] (double d) { return d <= lowerDb; });

    if (first == decayDb.end() || last == decayDb.end())
        return kNaN;

    // Least-squares line through the curve between the two crossings.
    const auto begin = static_cast<size_t> (first - decayDb.begin());
    const auto end = static_cast<size_t> (last - decayDb.begin());

    // Demands at least three points, counting both crossings.
    if (end <= begin + 1)
        return kNaN;

    double sumT = 0.0, sumD = 0.0, sumTT = 0.0, sumTD = 0.0;
    const auto n = static_cast<double> (end - begin + 1);

    for (auto i = begin; i <= end; ++i)
    {
        const auto t = static_cast<double> (i) / sampleRate;
        sumT += t;
        sumD += decayDb[i];
        sumTT += t * t;
        sumTD += t * decayDb[i];
    }

    const auto denominator = n * sumTT - sumT * sumT;

    if (denominator <= 0.0)
        return kNaN;

    const auto slopeDbPerSecond = (n * sumTD - sumT * sumD) / denominator;
    // The slope is scaled to 60 dB whatever range was fitted: -20 dB per second gives 3 s.
    return slopeDbPerSecond < 0.0 ? -60.0 / slopeDbPerSecond : kNaN;
}

double decayRangeDb (const EnergyResponse& energy, int onset, double sampleRate)
{
    if (onset < 0 || static_cast<size_t> (onset) >= energy.size())
        return 0.0;

    const auto window = std::max<size_t> (1, static_cast<size_t> (0.01 * sampleRate));
    const auto begin = static_cast<size_t> (onset);
    double loudest = 0.0;

    for (auto start = begin; start < energy.size(); start += window)
    {
        const auto end = std::min (energy.size(), start + window);
        double sum = 0.0;

        for (auto i = start; i < end; ++i)
            sum += energy[i];

        // The final window may be short, so it is averaged over its actual length and stays
        // comparable with the full ones.
        loudest = std::max (loudest, sum / static_cast<double> (end - start));
    }

    // The last window is counted back from the end, not taken from the grid above, and never
    // reaches back before the onset.
    const auto lastStart = energy.size() - std::min (energy.size() - begin, window);
    double last = 0.0;

    for (auto i = lastStart; i < energy.size(); ++i)
        last += energy[i];

    last /= static_cast<double> (energy.size() - lastStart);

    if (last <= 0.0)
        return std::numeric_limits<double>::infinity();

    return loudest > 0.0 ? 10.0 * std::log10 (loudest / last) : 0.0;
}

DecayMeasures measureDecay (const EnergyResponse& energy, double sampleRate)
{
    DecayMeasures m { kNaN, kNaN, kNaN, kNaN };
    const auto onset = findOnset (energy);

    if (onset < 0 || sampleRate <= 0.0)
        return m;

    m.onsetSeconds = onset / sampleRate;

    // The range has to come from the response as rendered. Taken after continueDecay, it would
    // include the artificial 60 dB and let short renders pass the limits below.
    const auto range = decayRangeDb (energy, onset, sampleRate);
    auto continued = energy;
    continueDecay (continued, sampleRate);
    const auto decay = schroederDecayDb (continued, onset);

    // 45 dB is the 35 dB depth of the fit plus 10 dB of margin; the early decay below needs 10
    // plus 10. Falling short leaves the figure NaN, while an infinite range passes both.
    if (range >= 45.0)
        m.rt60Seconds = decayTimeBetween (decay, sampleRate, -5.0, -35.0);

    if (range >= 20.0)
        m.edtSeconds = decayTimeBetween (decay, sampleRate, 0.0, -10.0);

    // 80 ms is 3840 samples at 48 kHz, counted from the onset. A response shorter than that has no
    // late part, so C80 stays NaN; four times as much early as late energy gives about 6 dB.
    const auto split = std::min (continued.size(), static_cast<size_t> (onset) + static_cast<size_t> (std::lround (0.08 * sampleRate)));
    double early = 0.0, late = 0.0;

    for (auto i = static_cast<size_t> (onset); i < continued.size(); ++i)
        (i < split ? early : late) += continued[i];

    if (early > 0.0 && late > 0.0)
        m.c80Db = 10.0 * std::log10 (early / late);

    return m;
}

} // namespace kvnb::render
