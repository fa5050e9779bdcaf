#pragma once

#include "../Layout.h"
#include "MeterReadings.h"
#include "ZoneRouting.h"

#include <array>

namespace kvnb
{

/** What the block gathers per channel over one piece for the meters. */
struct PieceLevels
{
    std::array<float, kMaxChannels> inputPeak {};    // max |x| of the dry input
    std::array<float, kMaxChannels> outputPeak {};   // max |y| before the binaural stage
    std::array<double, kMaxChannels> dryEnergy {};   // sum of x squared
    std::array<double, kMaxChannels> wetEnergy {};   // sum of the pre-delayed wet signal squared

    void clear() noexcept
    {
        inputPeak.fill (0.0f);
        outputPeak.fill (0.0f);
        dryEnergy.fill (0.0);
        wetEnergy.fill (0.0);
    }
};

/** Peak holds, smoothed levels and the zone distribution of the wet signal. The
    zone meters weight each channel by the mean power of its headphone panning,
    so they describe what a listener on the preview would hear. */
class Metering
{
public:
    /** Zone-meter weights for the channels of a routing. */
    void configure (const ZoneRouting& routing, double sampleRate) noexcept;

    /** Every level back to its unmeasured value; the format values are kept. */
    void reset() noexcept;

    /** The user's meter reset: holds, levels and the watcher readings, nothing
        that shapes the audio. */
    void clearHolds() noexcept;

    /** Closes a piece of numSamples: holds, smoothed levels, zone meters. */
    void endPiece (const PieceLevels& levels, int numChannels, int numSamples, double wetFraction) noexcept;

    /** The ducker and clarity guard readings at the end of a piece. */
    void setWatcherReadings (double duckGain, double c80Db, double clarityGain,
                             bool guardOn, float thresholdDb, float duckDb) noexcept;

    /** A bypassed block: the holds follow the input and fall 24 dB per block. */
    void bypassBlock (const float* const* channels, int numChannels, int numSamples, double c80Db) noexcept;

    void setBinauralActive (bool isActive) noexcept   { readings.binauralActive = isActive; }
    void setFormat (double sampleRate, int numChannels, Layout layout) noexcept;

    const MeterReadings& getReadings() const noexcept   { return readings; }

private:
    double sampleRate = 48000.0;

    std::array<int, kMaxChannels> channelZone {};
    std::array<bool, kMaxChannels> channelActive {};
    std::array<float, kMaxChannels> channelWeight {};

    std::array<double, kMaxChannels> inputPower {};
    std::array<double, kMaxChannels> wetPower {};

    double smoothedDry = 0.0;
    double smoothedWet = 0.0;
    std::array<double, kNumZones> smoothedZone {};

    MeterReadings readings;   // the peak holds and wet levels live here too
};

} // namespace kvnb
