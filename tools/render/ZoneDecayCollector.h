#pragma once

#include "DecayPlot.h"
#include "ImpulseAnalysis.h"
#include "Layout.h"

#include <array>
#include <vector>

namespace kvnb::render
{

/** Sums the energy every zone's speakers receive over one or more impulse
    responses, for one decay curve and one set of figures per zone. */
class ZoneDecayCollector
{
public:
    ZoneDecayCollector (Layout layout, double sampleRate);

    /** One rendered impulse response, a vector per output channel in processor order. */
    void add (const std::vector<std::vector<float>>& outputChannels);

    /** Zones that have speakers in the layout. */
    std::vector<int> presentZones() const;

    DecayMeasures measure (int zone) const;
    DecayCurve curve (int zone) const;

private:
    Layout layout;
    double sampleRate;
    std::array<EnergyResponse, 4> zoneEnergy;
    std::array<EnergyResponse, 4> continuedEnergy;   // the part of zoneEnergy that lies past a cut
};

} // namespace kvnb::render
