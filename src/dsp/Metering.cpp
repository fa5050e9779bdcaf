/*
 * Turns the peaks and energy sums gathered over one piece into the decibel and percent readings in
 * one shared readings struct. Configuring comes first, since the channel weights, zones and sample
 * rate it stores drive everything after it. Each piece then updates per-channel power, weighted
 * zone totals and finally the readings, through two smoothing stages in a row. A bypassed block
 * takes a shorter path that moves just the peak holds and the clarity readings.
 */
#include "Metering.h"

#include "MathConstants.h"

#include <algorithm>
#include <cmath>

namespace kvnb
{

namespace
{
    // The floor meets the formula: 1e-12 is exactly -240 dB, so the reading doesn't jump there and
    // zero never reaches the logarithm.
    float amplitudeDb (double amplitude) noexcept
    {
        return amplitude > 1.0e-12 ? static_cast<float> (20.0 * std::log10 (amplitude)) : -240.0f;
    }

    float powerDb (double power) noexcept
    {
        return power > 1.0e-20 ? static_cast<float> (10.0 * std::log10 (power)) : -200.0f;
    }

    constexpr float kFallDbPerSecond = 24.0f;
}

void Metering::configure (const ZoneRouting& routing, double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    channelZone = routing.channelZone;
    channelActive = routing.channelActive;

    for (size_t i = 0; i < kMaxChannels; ++i)
    {
        if (! channelActive[i])
        {
            channelWeight[i] = 0.0f;
            continue;
        }

        // Mean power of the two ear gains the headphone preview gives this direction.
        const auto c = (std::sin (-routing.azimuthDeg[i] * kPi / 180.0) + 1.0) / 2.0;
        // Each ear gain runs from 0.3 to 1. Straight ahead c is 0.5, both gains are 0.65 and the
        // weight is 0.4225; at 90 degrees they are 0.3 and 1, giving 0.545.
        const auto f = 0.3 + 0.7 * c;
        const auto g = 0.3 + 0.7 * (1.0 - c);
        channelWeight[i] = static_cast<float> ((f * f + g * g) / 2.0);
    }
}

void Metering::reset() noexcept
{
    inputPower.fill (0.0);
    wetPower.fill (0.0);
    smoothedDry = smoothedWet = 0.0;
    smoothedZone.fill (0.0);

    // The engine sets the format before it resets, so those three values must be carried over the
    // fresh defaults.
    MeterReadings fresh;
    fresh.channelCount = readings.channelCount;
    fresh.layoutIndex = readings.layoutIndex;
    fresh.sampleRate = readings.sampleRate;
    readings = fresh;
}

void Metering::clearHolds() noexcept
{
    // The smoothed powers go too: the next piece rebuilds wetLevelDb from wetPower and would bring
    // the old level back.
    inputPower.fill (0.0);
    wetPower.fill (0.0);
    readings.inputPeakDb.fill (-200.0f);
    readings.outputPeakDb.fill (-200.0f);
    readings.wetLevelDb.fill (-200.0f);
    readings.duckerGainDb = 0.0f;
    readings.c80Db = 36.0f;
    readings.clarityReductionDb = 0.0f;
    readings.clarityEngaged = false;
}

void Metering::endPiece (const PieceLevels& levels, int numChannels, int numSamples, double wetFraction) noexcept
{
    if (numSamples <= 0)
        return;

    const auto seconds = numSamples / sampleRate;
    const auto fall = static_cast<float> (kFallDbPerSecond * seconds);
    const auto piecesPerSecond = sampleRate / numSamples;
    // One-pole smoothing with a 120 ms time constant, scaled to the piece length: 480 samples at
    // 48 kHz are 100 pieces a second and give about 0.08.
    const auto m = static_cast<double> (piecesPerSecond > 0.0 ? static_cast<float> (1.0 - std::exp (-1.0 / (piecesPerSecond * 0.12)))
                                                              : 1.0f);
    // Gains are squared because they scale power. At a wet fraction of 0.5 the dry weight is 0.25
    // and the wet weight 1.
    const auto dryWeight = (1.0 - wetFraction) * (1.0 - wetFraction);
    const auto wetWeight = (2.0 * wetFraction) * (2.0 * wetFraction);

    const auto channels = std::clamp (numChannels, 0, kMaxChannels);
    double dryTotal = 0.0, wetTotal = 0.0;
    std::array<double, kNumZones> zoneTotal {};

    for (size_t c = 0; c < static_cast<size_t> (channels); ++c)
    {
        // A louder peak takes over at once; otherwise the hold drops by this piece's share, 0.24
        // dB for 10 ms.
        readings.inputPeakDb[c] = std::max (readings.inputPeakDb[c] - fall, amplitudeDb (levels.inputPeak[c]));
        readings.outputPeakDb[c] = std::max (readings.outputPeakDb[c] - fall, amplitudeDb (levels.outputPeak[c]));

        inputPower[c] += (levels.dryEnergy[c] / numSamples - inputPower[c]) * m;
        wetPower[c] += (levels.wetEnergy[c] / numSamples - wetPower[c]) * m;
        readings.wetLevelDb[c] = powerDb (wetPower[c]);

        if (channelActive[c])
        {
            const auto weight = static_cast<double> (channelWeight[c]);
            const auto wetWeighted = wetPower[c] * wetWeight * weight;
            // The same product enters its zone and the total, and both are smoothed alike, so the
            // zone shares add up to 100 percent.
            zoneTotal[static_cast<size_t> (channelZone[c])] += wetWeighted;
            dryTotal += inputPower[c] * dryWeight * weight;
            wetTotal += wetWeighted;
        }
    }

    // Channels outside the current count return to the floor, so no old reading lingers.
    for (size_t c = static_cast<size_t> (channels); c < kMaxChannels; ++c)
    {
        readings.inputPeakDb[c] = -200.0f;
        readings.outputPeakDb[c] = -200.0f;
        readings.wetLevelDb[c] = -200.0f;
    }

    // The lower bound matters for very short pieces: one sample at 48 kHz gives about 0.00017,
    // raised here to 0.001.
    const auto mz = std::clamp (m, 0.001, 1.0);
    smoothedDry += (dryTotal - smoothedDry) * mz;
    smoothedWet += (wetTotal - smoothedWet) * mz;

    for (size_t z = 0; z < kNumZones; ++z)
        smoothedZone[z] += (zoneTotal[z] - smoothedZone[z]) * mz;

    readings.dryLevelDb = powerDb (smoothedDry);

    // Also guards the division for the zone shares below.
    const auto wetAudible = smoothedWet > 1.0e-20;
    readings.wetTotalDb = wetAudible ? powerDb (smoothedWet) : -200.0f;
    readings.wetMinusDryDb = readings.wetTotalDb - readings.dryLevelDb;

    for (size_t z = 0; z < kNumZones; ++z)
    {
        readings.zoneSharePercent[z] = wetAudible ? static_cast<float> (smoothedZone[z] * 100.0 / smoothedWet) : 0.0f;
        readings.zoneLevelDb[z] = powerDb (smoothedZone[z]);
    }

    const auto total = smoothedDry + smoothedWet;
    readings.wetPercent = total > 1.0e-20 ? static_cast<float> (smoothedWet * 100.0 / total) : 0.0f;
}

void Metering::setWatcherReadings (double duckGain, double c80Db, double clarityGain,
                                   bool guardOn, float thresholdDb, float duckDb) noexcept
{
    readings.duckerGainDb = amplitudeDb (duckGain);
    readings.c80Db = static_cast<float> (c80Db);
    readings.clarityReductionDb = amplitudeDb (clarityGain);
    // 0.995 is about -0.04 dB, so a gain that has almost returned to 1 no longer counts as
    // engaged.
    readings.clarityEngaged = guardOn && clarityGain < 0.995;
    readings.clarityThresholdDb = thresholdDb;
    readings.clarityDuckDb = duckDb;
}

void Metering::bypassBlock (const float* const* channels, int numChannels, int numSamples, double c80Db) noexcept
{
    const auto count = std::clamp (numChannels, 0, kMaxChannels);

    for (size_t c = 0; c < static_cast<size_t> (count); ++c)
    {
        // A null channel keeps this zero and reads as silence, so its hold just falls.
        float peak = 0.0f;

        if (const auto* data = channels[c])
            for (int n = 0; n < numSamples; ++n)
                peak = std::max (peak, std::abs (data[n]));

        // A non-finite input sample must not stick in the hold.
        const auto level = std::isfinite (peak) ? amplitudeDb (peak) : -240.0f;
        const auto hold = std::max (readings.inputPeakDb[c] - kFallDbPerSecond, level);
        readings.inputPeakDb[c] = hold;
        // Bypassed samples pass unchanged, so the output shows the input's hold.
        readings.outputPeakDb[c] = hold;
    }

    readings.clarityEngaged = false;
    readings.clarityReductionDb = 0.0f;
    readings.c80Db = static_cast<float> (c80Db);
}

void Metering::setFormat (double newSampleRate, int numChannels, Layout layout) noexcept
{
    // For display only; endPiece takes its timing from the rate given to configure.
    readings.sampleRate = static_cast<float> (newSampleRate);
    readings.channelCount = numChannels;
    readings.layoutIndex = static_cast<int> (layout);
}

} // namespace kvnb
