#pragma once

#include <vector>

namespace kvnb::render
{

/** Room-acoustic figures of one impulse response, from its Schroeder backward
    integral. A figure the response cannot give (silence, too little decay range)
    is NaN. */
struct DecayMeasures
{
    double rt60Seconds;     // from the T30 range, -5 to -35 dB, extrapolated to 60 dB
    double edtSeconds;      // early decay time, 0 to -10 dB, extrapolated to 60 dB
    double c80Db;           // energy of the first 80 ms against the rest
    double onsetSeconds;    // where the response first comes within 20 dB of its peak
};

/** Squared samples, or summed squares of several channels. */
using EnergyResponse = std::vector<double>;

EnergyResponse energyOf (const float* samples, int numSamples);
void addEnergy (EnergyResponse& energy, const float* samples, int numSamples);
void addEnergy (EnergyResponse& energy, const EnergyResponse& more);

/** Continues a response that was cut off while still decaying along its own late
    slope (fitted over the last 20 dB of its 10 ms envelope) until it lies 60 dB
    below where it was cut. A render that stops at a fixed level would otherwise
    lose the energy after the cut, and the backward integral would bend down
    towards its end (the correction Lundeby describes). Does nothing to a response
    that ends in silence or does not decay at its end. */
void continueDecay (EnergyResponse& energy, double sampleRate);

/** Index of the first sample within 20 dB of the energy peak; -1 for silence. */
int findOnset (const EnergyResponse& energy);

/** The energy decay curve from the onset on, in dB re its start (0 dB first). */
std::vector<double> schroederDecayDb (const EnergyResponse& energy, int onset);

/** Seconds to fall 60 dB, from a least-squares line through the decay curve
    between two levels; NaN when the curve does not reach the lower one. */
double decayTimeBetween (const std::vector<double>& decayDb, double sampleRate, double upperDb, double lowerDb);

/** How far the response falls from its loudest 10 ms to its last 10 ms, in dB;
    infinite when it ends in silence. */
double decayRangeDb (const EnergyResponse& energy, int onset, double sampleRate);

/** The figures of a response, measured on its continued decay; a decay time needs
    the rendered response itself to span its range plus 10 dB. */
DecayMeasures measureDecay (const EnergyResponse& energy, double sampleRate);

} // namespace kvnb::render
