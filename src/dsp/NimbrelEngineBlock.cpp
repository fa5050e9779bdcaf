// The block: parameter update, the per-piece signal flow and the watchers.
#include "NimbrelEngine.h"

#include <algorithm>
#include <cmath>

namespace kvnb
{

namespace
{
    /** Far above any real signal (+120 dBFS) and far below where a float overflows
        after the networks, gains and trim. */
    constexpr float kInputLimit = 1048576.0f;

    /** NaN and infinity enter as silence, absurd magnitudes are held at the limit,
        so nothing non-finite reaches a filter, a line or a network. */
    inline float sanitise (float x) noexcept
    {
        if (std::abs (x) <= kInputLimit)
            return x;

        return std::isfinite (x) ? std::copysign (kInputLimit, x) : 0.0f;
    }

    inline bool moved (float a, float b, float tolerance) noexcept
    {
        return std::abs (a - b) > tolerance;
    }

    /** One channel's zone level, high cut and low cut, in place. */
    void shapeZone (float* signal, int length, double gain, const BiquadCoefficients& lowPass,
                    const BiquadCoefficients& highPass, BiquadState& lowState, BiquadState& highState) noexcept
    {
        auto low = lowState, high = highState;   // kept in registers over the piece

        for (int n = 0; n < length; ++n)
            signal[n] = static_cast<float> (high.process (highPass, low.process (lowPass, static_cast<double> (signal[n]) * gain)));

        lowState = low;
        highState = high;
    }

    double levelToGain (float levelDb) noexcept
    {
        // The bottom of the level range is off, in the display and here.
        return levelDb <= -59.95f ? 0.0 : std::pow (10.0, std::max (static_cast<double> (levelDb), -60.0) / 20.0);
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

        zoneLowPass[z] = biquad::lowPass (sampleRate, std::clamp (static_cast<double> (zone.highCutHz), 500.0, 20000.0));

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

//==============================================================================
void NimbrelEngine::processPiece (float* const* channels, int offset, int length) noexcept
{
    const auto& route = routing;
    const auto count = numChannels;

    const auto wet = std::clamp (static_cast<double> (params.dryWetPercent) * 0.01, 0.0, 1.0);
    const auto dry = 1.0 - wet;
    const auto trim = params.outputTrimDb < -36.0f ? std::pow (10.0, -1.8)
                                                   : std::pow (10.0, std::min (static_cast<double> (params.outputTrimDb), 36.0) / 20.0);
    const auto erFeed = std::clamp (params.erCrossfeed, 0.0f, 1.0f);
    const auto lateFeed = std::clamp (params.lateCrossfeed, 0.0f, 1.0f);
    const auto guardOn = params.clarityGuard;
    const auto lfePasses = params.lfeMode == 1;

    ducker.setSettings (params.duckerOn, params.duckerThresholdDb, params.duckerDepthDb);

    int activeCount = 0;
    std::array<float, kNumZones> memberShare {};

    for (int c = 0; c < count; ++c)
        activeCount += route.channelActive[static_cast<size_t> (c)] ? 1 : 0;

    for (size_t z = 0; z < kNumZones; ++z)
        memberShare[z] = route.zoneMemberCount[z] > 0 ? 1.0f / static_cast<float> (route.zoneMemberCount[z]) : 0.0f;

    const auto detectorScale = 1.0 / std::max (activeCount, 1);
    const auto averageScale = activeCount > 0 ? 1.0f / static_cast<float> (activeCount) : 0.0f;
    const auto c80Scale = activeCount > 0 ? 1.0 / activeCount : 0.0;

    levels.clear();

    std::array<float*, kMaxChannels> out {};
    std::array<const float*, kMaxChannels> dryIn {};

    for (size_t c = 0; c < static_cast<size_t> (count); ++c)
    {
        out[c] = channels[c] != nullptr ? channels[c] + offset : nullptr;

        auto* copy = dryCopy[c].data();
        float peak = 0.0f;
        double energy = 0.0;

        for (int n = 0; n < length; ++n)
        {
            const auto x = out[c] != nullptr ? sanitise (out[c][n]) : 0.0f;
            copy[n] = x;
            peak = std::max (peak, std::abs (x));
            energy += static_cast<double> (x) * x;
        }

        levels.inputPeak[c] = peak;
        levels.dryEnergy[c] = energy;
        dryIn[c] = copy;
    }

    for (int c = 0; c < count; ++c)
        earlyReflections.process (c, dryCopy[static_cast<size_t> (c)].data(), erOut[static_cast<size_t> (c)].data(), length);

    // The networks and the ducker hear only the dry input, so they run ahead over
    // the whole piece; each zone's network feeds its own speakers.
    for (int n = 0; n < length; ++n)
    {
        std::array<float, kNumZones> zoneInput {};
        double detector = 0.0;

        for (size_t c = 0; c < static_cast<size_t> (count); ++c)
        {
            if (! route.channelActive[c])
                continue;

            const auto x = dryIn[c][n];
            const auto z = static_cast<size_t> (route.channelZone[c]);
            zoneInput[z] += route.zoneSend[z][c] * x;
            detector += static_cast<double> (x) * x;
        }

        duckGains[static_cast<size_t> (n)] = static_cast<float> (ducker.process (std::sqrt (detector * detectorScale)));

        for (size_t z = 0; z < kNumZones; ++z)
        {
            const auto outputs = route.zoneListCount[z];

            if (outputs <= 0)
                continue;

            std::array<float, ZoneRouting::maxZoneOutputs> tails {};
            zoneNetworks[z].process (zoneInput[z], tails.data(), outputs);

            for (size_t j = 0; j < static_cast<size_t> (outputs); ++j)
                lateOut[static_cast<size_t> (route.zoneChannels[z][j])][static_cast<size_t> (n)] = tails[j];
        }
    }

    // Zone level and cuts, a channel at a time (in place).
    for (size_t c = 0; c < static_cast<size_t> (count); ++c)
    {
        if (! route.channelActive[c])
            continue;

        const auto z = static_cast<size_t> (route.channelZone[c]);
        shapeZone (erOut[c].data(), length, erGain[z], zoneLowPass[z], zoneHighPass[z], zoneFilters[c].erLowPass, zoneFilters[c].erHighPass);
        shapeZone (lateOut[c].data(), length, lateGain[z], zoneLowPass[z], zoneHighPass[z], zoneFilters[c].lateLowPass, zoneFilters[c].lateHighPass);
    }

    for (int n = 0; n < length; ++n)
    {
        const auto i = static_cast<size_t> (n);

        // The sums the crossfeed mixes from.
        std::array<float, kNumZones> zoneEarly {}, zoneLate {};
        float allEarly = 0.0f, allLate = 0.0f;

        for (size_t c = 0; c < static_cast<size_t> (count); ++c)
        {
            if (! route.channelActive[c])
                continue;

            const auto z = static_cast<size_t> (route.channelZone[c]);
            zoneEarly[z] += erOut[c][i];
            zoneLate[z] += lateOut[c][i];
            allEarly += erOut[c][i];
            allLate += lateOut[c][i];
        }

        const auto globalEarly = 0.35f * allEarly * averageScale;
        const auto globalLate = 0.35f * allLate * averageScale;
        const auto duckGain = duckGains[i];

        double c80Early = 0.0, c80Late = 0.0;

        for (size_t c = 0; c < static_cast<size_t> (count); ++c)
        {
            const auto x = dryIn[c][n];
            double y = 0.0;

            if (route.channelActive[c])
            {
                const auto z = static_cast<size_t> (route.channelZone[c]);
                const auto share = memberShare[z];

                const auto mixedEarly = erOut[c][i] * (1.0f - erFeed) + (zoneEarly[z] * 0.65f * share + globalEarly) * erFeed;
                auto mixedLate = lateOut[c][i] * (1.0f - lateFeed) + (zoneLate[z] * 0.65f * share + globalLate) * lateFeed;

                if (guardOn)
                    mixedLate = clarity.cutBand (static_cast<int> (c), mixedLate);

                const auto ducked = duckGain * mixedLate;

                c80Early += static_cast<double> (x) * dry + 2.0 * static_cast<double> (mixedEarly) * wet;
                c80Late += 2.0 * static_cast<double> (ducked) * wet;

                const auto delayed = preDelays[c].process ((mixedEarly + ducked) * 2.0f);
                levels.wetEnergy[c] += static_cast<double> (delayed) * delayed;

                y = (static_cast<double> (x) * dry + wet * static_cast<double> (delayed)) * trim;
            }
            else if (lfePasses)
            {
                y = static_cast<double> (x) * trim;
            }

            const auto sample = std::abs (y) < 1.0e-24 ? 0.0f : static_cast<float> (y);
            levels.outputPeak[c] = std::max (levels.outputPeak[c], std::abs (sample));

            if (out[c] != nullptr)
                out[c][n] = sample;
        }

        if (activeCount > 0)
            clarity.addSample (c80Early * c80Scale, c80Late * c80Scale);
    }

    clarity.endPiece (length, guardOn, params.clarityThresholdDb, params.clarityDuckDb);
    binaural.render (out.data(), count, length, params.binauralPreview);
    meters.endPiece (levels, count, length, wet);
    meters.setWatcherReadings (ducker.getGain(), clarity.getC80Db(), clarity.getGain(),
                               guardOn, params.clarityThresholdDb, params.clarityDuckDb);
    meters.setBinauralActive (binaural.isActive());
}

} // namespace kvnb
