#pragma once

#include "../Layout.h"

#include <array>

namespace kvnb
{

/** Everything the audio code measures for the editor, as plain values: the
    working copies that the processor publishes once per block. Floors: -200 dB
    for levels that have not been measured, 36 dB for no clarity reading. */
struct MeterReadings
{
    std::array<float, kMaxChannels> inputPeakDb;     // peak holds, falling 24 dB/s
    std::array<float, kMaxChannels> outputPeakDb;
    std::array<float, kMaxChannels> wetLevelDb;      // smoothed level of the pre-delayed wet signal

    float dryLevelDb = -200.0f;            // weighted over the zone channels
    float wetTotalDb = -200.0f;
    float wetMinusDryDb = 0.0f;
    float wetPercent = 0.0f;               // wet share of dry + wet energy

    std::array<float, kNumZones> zoneSharePercent; // share of each zone in the wet energy
    std::array<float, kNumZones> zoneLevelDb;

    float duckerGainDb = 0.0f;
    float c80Db = 36.0f;
    float clarityReductionDb = 0.0f;
    bool clarityEngaged = false;
    float clarityThresholdDb = 4.0f;
    float clarityDuckDb = 6.0f;

    bool binauralActive = false;

    int channelCount = 2;
    int layoutIndex = 1;
    float sampleRate = 48000.0f;

    MeterReadings() noexcept
    {
        inputPeakDb.fill (-200.0f);
        outputPeakDb.fill (-200.0f);
        wetLevelDb.fill (-200.0f);
        zoneSharePercent.fill (0.0f);
        zoneLevelDb.fill (-200.0f);
    }
};

} // namespace kvnb
