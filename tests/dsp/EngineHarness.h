#pragma once

#include "FactoryPresets.h"
#include "dsp/NimbrelEngine.h"

#include <cstdint>
#include <vector>

namespace kvnb::test
{

/** A multichannel buffer as a host hands it over: one array per channel. */
struct Bed
{
    Bed (int numChannels, int numSamples)
        : data (static_cast<size_t> (numChannels), std::vector<float> (static_cast<size_t> (numSamples), 0.0f))
    {
        for (auto& ch : data)
            pointers.push_back (ch.data());
    }

    int numChannels() const   { return static_cast<int> (data.size()); }
    int numSamples() const    { return data.empty() ? 0 : static_cast<int> (data[0].size()); }

    std::vector<float>& operator[] (int c)               { return data[static_cast<size_t> (c)]; }
    const std::vector<float>& operator[] (int c) const   { return data[static_cast<size_t> (c)]; }

    /** Pointers into the host block starting at a sample offset. */
    std::vector<float*> at (int offset)
    {
        std::vector<float*> p;

        for (auto& ch : data)
            p.push_back (ch.data() + offset);

        return p;
    }

    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
};

/** Deterministic white noise in [-amplitude, amplitude]. */
inline void fillNoise (Bed& bed, float amplitude, std::uint32_t seed = 1)
{
    auto s = seed;

    for (auto& ch : bed.data)
        for (auto& x : ch)
        {
            s = s * 1664525u + 1013904223u;
            x = amplitude * (static_cast<float> (s >> 8) / 8388608.0f - 1.0f);
        }
}

/** Defaults with the references set as a fresh instance sets them. */
inline ParameterSnapshot freshSnapshot (ParameterSnapshot s = {})
{
    s.referenceReverbTimeSec = s.masterReverbTimeSec;
    s.referencePreDelayMs = s.masterPreDelayMs;
    return s;
}

/** Runs the bed through the engine in place, cut into host blocks of blockSize. */
inline void run (NimbrelEngine& engine, const ParameterSnapshot& s, Bed& bed, int blockSize)
{
    for (int offset = 0; offset < bed.numSamples(); offset += blockSize)
    {
        const auto length = std::min (blockSize, bed.numSamples() - offset);
        auto p = bed.at (offset);
        engine.process (s, p.data(), bed.numChannels(), length);
    }
}

inline double energy (const std::vector<float>& v, size_t from = 0)
{
    double e = 0.0;

    for (size_t n = from; n < v.size(); ++n)
        e += static_cast<double> (v[n]) * v[n];

    return e;
}

} // namespace kvnb::test
