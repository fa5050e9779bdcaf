/*
 * Accumulates energy per zone over several impulse responses and turns each sum into decay figures
 * and a plot curve. Each response is extended past its end before it is summed, and the extension
 * is also summed separately. The curve uses that second sum to tell how far it rests on rendered
 * samples.
 */
#include "ZoneDecayCollector.h"
#include "Parameters.h"

#include <algorithm>

namespace kvnb::render
{

ZoneDecayCollector::ZoneDecayCollector (Layout layoutToUse, double rate)
    : layout (layoutToUse), sampleRate (rate)
{
}

void ZoneDecayCollector::add (const std::vector<std::vector<float>>& outputChannels)
{
    for (size_t c = 0; c < outputChannels.size(); ++c)
    {
        const auto info = describeChannel (layout, static_cast<int> (c));

        if (! info.active || info.zone < 0 || info.zone >= kNumZones)
            continue;

        // Each response continued past its cut, so responses that stopped at
        // different times sum to a curve without steps.
        auto energy = energyOf (outputChannels[c].data(), static_cast<int> (outputChannels[c].size()));
        const auto zone = static_cast<size_t> (info.zone);
        // Taken before continueDecay extends the response, as it marks where rendered energy stops
        // and continued energy starts.
        const auto renderedLength = energy.size();
        continueDecay (energy, sampleRate);
        addEnergy (zoneEnergy[zone], energy);

        // Zeros stand in for the rendered part, which keeps this response aligned with the full
        // one index by index.
        EnergyResponse continued (energy.size(), 0.0);
        std::copy (energy.begin() + static_cast<std::ptrdiff_t> (renderedLength), energy.end(),
                   continued.begin() + static_cast<std::ptrdiff_t> (renderedLength));
        addEnergy (continuedEnergy[zone], continued);
    }
}

std::vector<int> ZoneDecayCollector::presentZones() const
{
    // Depends on the layout alone, so a zone is listed even before any response was added. The
    // fixed size requires kNumZones to be at most 4.
    std::array<bool, 4> present {};

    for (int c = 0; c < channelCountOf (layout); ++c)
    {
        const auto info = describeChannel (layout, c);

        if (info.active && info.zone >= 0 && info.zone < kNumZones)
            present[static_cast<size_t> (info.zone)] = true;
    }

    std::vector<int> zones;

    for (int z = 0; z < kNumZones; ++z)
        if (present[static_cast<size_t> (z)])
            zones.push_back (z);

    return zones;
}

DecayMeasures ZoneDecayCollector::measure (int zone) const
{
    return measureDecay (zoneEnergy[static_cast<size_t> (zone)], sampleRate);
}

DecayCurve ZoneDecayCollector::curve (int zone) const
{
    const auto& energy = zoneEnergy[static_cast<size_t> (zone)];
    const auto measures = measureDecay (energy, sampleRate);
    const auto onset = findOnset (energy);

    DecayCurve c;
    c.name = kZoneNames[zone];
    c.decayDb = schroederDecayDb (energy, onset);
    // A negative onset means none was found; the times then count from the first sample.
    c.onsetSeconds = onset >= 0 ? onset / sampleRate : 0.0;
    c.rt60Seconds = measures.rt60Seconds;

    // The curve counts as measured while less than a tenth of the energy still to
    // come was continued rather than rendered (an error under 0.5 dB).
    const auto& continued = continuedEnergy[static_cast<size_t> (zone)];
    double remaining = 0.0, remainingContinued = 0.0;
    auto measuredEnd = energy.size();

    // Runs backwards to sum what is still to come at each sample, onset included. It does not stop
    // at the first passing sample, because a short response's continuation can overlap a longer
    // one's rendered part; measuredEnd thus ends at the earliest failing sample. With 2 of 25
    // remaining continued (0.08) a sample passes, with 2 of 10 (0.2) it fails.
    for (auto i = energy.size(); i-- > static_cast<size_t> (std::max (0, onset));)
    {
        remaining += energy[i];
        remainingContinued += i < continued.size() ? continued[i] : 0.0;

        if (remainingContinued > 0.1 * remaining)
            measuredEnd = i;
    }

    c.renderedSeconds = static_cast<double> (measuredEnd - static_cast<size_t> (std::max (0, onset))) / sampleRate;
    c.colour = zoneColour (zone);
    return c;
}

} // namespace kvnb::render
