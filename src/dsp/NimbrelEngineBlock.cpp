// The block: pieces of the host block and the parameter update.
#include "NimbrelEngine.h"
#include "ParameterRanges.h"

#include <algorithm>
#include <cmath>

namespace kvnb
{

namespace
{
    inline bool moved (float a, float b, float tolerance) noexcept
    {
        return std::abs (a - b) > tolerance;
    }

    double levelToGain (float levelDb) noexcept
    {
        // The bottom of the level range is off, in the display and here.
        const auto floorDb = static_cast<double> (ranges::levelDb.start);
        return levelDb <= kLevelOffDb ? 0.0 : std::pow (10.0, std::max (static_cast<double> (levelDb), floorDb) / 20.0);
    }
}

//==============================================================================
void NimbrelEngine::process (const ParameterSnapshot& snapshot, float* const* channels,
                             int numHostChannels, int numSamples)
{
    params = snapshot;
    ducker.setReleaseMs (params.duckerReleaseMs);

    if (channels == nullptr || numHostChannels <= 0 || numSamples <= 0 || maxBlockSize <= 0)
        return;

    matchChannelCount (std::min (numHostChannels, kMaxChannels));

    if (! havePrevious || parametersMoved())
        updateParameters();

    if (params.bypass)
    {
        meters.bypassBlock (channels, numChannels, numSamples, clarity.getC80Db());
    }
    else
    {
        for (int offset = 0; offset < numSamples;)
        {
            const auto length = std::min (numSamples - offset, maxBlockSize);
            processPiece (channels, offset, length);
            offset += length;
        }
    }

    meters.setFormat (sampleRate, numChannels, layout);
}

void NimbrelEngine::resetMeters() noexcept
{
    meters.clearHolds();
    clarity.clearReading();
}

void NimbrelEngine::matchChannelCount (int hostChannels)
{
    if (hostChannels == numChannels)
        return;

    if (isLayoutChannelCount (hostChannels))
    {
        configure (sampleRate, maxBlockSize, layoutForChannelCount (hostChannels));
        return;
    }

    // A count no layout has (3, 4, 5, 7, 9, 11): keep the running layout while it
    // fits, so the reverb is not reset in every block and the extra channels pass
    // through; a layout wider than the bus falls back once to stereo, as a fresh
    // preparation with this count would.
    if (hostChannels < numChannels)
        configure (sampleRate, maxBlockSize, Layout::Stereo);
}

//==============================================================================
bool NimbrelEngine::parametersMoved() const noexcept
{
    if (params.zoneLink != latchedZoneLink
        || params.referenceReverbTimeSec != takenReferenceReverbTime
        || params.referencePreDelayMs != takenReferencePreDelay)
        return true;

    if (moved (params.roomSize, previousParams.roomSize, 1.0e-4f)
        || moved (params.masterReverbTimeSec, previousParams.masterReverbTimeSec, 1.0e-5f)
        || moved (params.masterPreDelayMs, previousParams.masterPreDelayMs, 1.0e-4f))
        return true;

    for (size_t z = 0; z < kNumZones; ++z)
    {
        const auto& now = params.zones[z];
        const auto& before = previousParams.zones[z];

        if (moved (now.erLevelDb, before.erLevelDb, 1.0e-4f)
            || moved (now.lateLevelDb, before.lateLevelDb, 1.0e-4f)
            || moved (now.preDelayMs, before.preDelayMs, 1.0e-4f)
            || moved (now.preDelayRightMs, before.preDelayRightMs, 1.0e-4f)
            || moved (now.reverbTimeSec, before.reverbTimeSec, 1.0e-5f)
            || moved (now.highCutHz, before.highCutHz, 0.01f)
            || moved (now.lowCutHz, before.lowCutHz, 0.01f))
            return true;
    }

    return false;
}

void NimbrelEngine::updateParameters() noexcept
{
    // The master controls scale and offset the zones relative to the values the
    // current settings were made with. Those references are taken afresh after a
    // configuration, a change of the link, and whenever a preset or a saved state
    // brings new ones, so a loaded setting sounds as it does in a fresh instance.
    if (! havePrevious
        || params.zoneLink != latchedZoneLink
        || params.referenceReverbTimeSec != takenReferenceReverbTime
        || params.referencePreDelayMs != takenReferencePreDelay)
    {
        latchedZoneLink = params.zoneLink;
        takenReferenceReverbTime = params.referenceReverbTimeSec;
        takenReferencePreDelay = params.referencePreDelayMs;
        refReverbTime = params.referenceReverbTimeSec > 0.0f ? params.referenceReverbTimeSec : params.masterReverbTimeSec;
        refPreDelay = params.referencePreDelayMs >= 0.0f ? params.referencePreDelayMs : params.masterPreDelayMs;
    }

    const auto decayRatio = std::clamp (static_cast<double> (params.masterReverbTimeSec), 0.1, 12.0) / std::max (refReverbTime, 0.1);
    const auto preDelayOffsetMs = std::clamp (static_cast<double> (params.masterPreDelayMs), 0.0, 200.0) - refPreDelay;

    for (size_t z = 0; z < kNumZones; ++z)
    {
        const auto& zone = params.zones[z];

        erGain[z] = levelToGain (zone.erLevelDb);
        lateGain[z] = levelToGain (zone.lateLevelDb);

        zoneLowPass[z] = biquad::lowPass (sampleRate, std::clamp (static_cast<double> (zone.highCutHz),
                                                                      static_cast<double> (ranges::highCutHz.start),
                                                                      static_cast<double> (ranges::highCutHz.end)));

        // At the bottom of its range the low cut is out of the path altogether.
        zoneHighPass[z] = zone.lowCutHz <= 21.0f
                              ? BiquadCoefficients {}
                              : biquad::highPass (sampleRate, std::clamp (static_cast<double> (zone.lowCutHz), 20.0, 500.0));

        zoneNetworks[z].retune (params.roomSize, zone.highCutHz, static_cast<double> (zone.reverbTimeSec) * decayRatio);
    }

    earlyReflections.updateRoomSize (params.roomSize);

    for (int c = 0; c < numChannels; ++c)
    {
        const auto i = static_cast<size_t> (c);

        if (! routing.channelActive[i])
            continue;

        const auto azimuthDeg = routing.azimuthDeg[i];
        const auto& zone = params.zones[static_cast<size_t> (routing.channelZone[i])];
        const auto left = static_cast<double> (zone.preDelayMs);
        const auto right = static_cast<double> (zone.preDelayRightMs);

        // A centre speaker sits between the two sides of its zone.
        auto ms = std::abs (azimuthDeg) < 1.0f ? (left + right) / 2.0 : (azimuthDeg > 0.0f ? right : left);
        ms = std::clamp (ms + preDelayOffsetMs, 0.0, 200.0);

        auto& line = preDelays[static_cast<size_t> (c)];
        line.targetDelay = std::min (ms * 0.001 * sampleRate, line.capacity - 4.0) + 1.0;

        if (! havePrevious)
            line.currentDelay = line.targetDelay;   // nothing to glide from
    }

    previousParams = params;
    havePrevious = true;
}

} // namespace kvnb
