// The block: pieces of the host block and the parameter update.
#include "NimbrelEngine.h"
#include "ParameterRanges.h"
#include "SignalScan.h"

#include <algorithm>
#include <cmath>

namespace kvnb
{

namespace
{
    /** Input at or below this is silence to the reverb: every line writes it as 0. */
    constexpr float kQuietLevel = 1.0e-20f;

    inline bool moved (float a, float b, float tolerance) noexcept
    {
        return std::abs (a - b) > tolerance;
    }

    /** A value held inside a parameter's range, in double. */
    double clampToRange (double value, const ParameterRange& range) noexcept
    {
        return std::clamp (value, static_cast<double> (range.start), static_cast<double> (range.end));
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

    // The first block after a configuration starts every setting where it is
    // meant to be; from then on a change moves there.
    const bool atOnce = ! havePrevious;

    if (atOnce || parametersMoved())
        updateParameters();

    setMixTargets (atOnce);

    for (int offset = 0; offset < numSamples;)
    {
        if (isBypassed())
        {
            std::array<float*, kMaxChannels> rest {};

            for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
                rest[c] = channels[c] != nullptr ? channels[c] + offset : nullptr;

            passBypassed (rest.data(), numSamples - offset);
            break;
        }

        const auto length = std::min (numSamples - offset, samplesToNextMove());
        processPiece (channels, offset, length, true);
        countQuiet (length);
        asleep = false;
        offset += length;
    }

    meters.setFormat (sampleRate, numChannels, layout);
}

void NimbrelEngine::countQuiet (int length) noexcept
{
    bool quiet = true;

    for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
        quiet = quiet && levels.inputPeak[c] <= kQuietLevel;

    quietSamples = quiet ? quietSamples + length : 0;
}

bool NimbrelEngine::isBypassed() const noexcept
{
    return glides.target (GainGlides::bypass) == 1.0 && ! glides.isMoving (GainGlides::bypass);
}

int NimbrelEngine::samplesToNextMove() const noexcept
{
    // A piece ends where the bypass crossfade arrives, so the bypassed samples
    // after it pass untouched, and where a crossfade that waits for another can
    // start, so it starts at the same sample however the host cuts its blocks.
    int limit = maxBlockSize;

    if (glides.isMoving (GainGlides::bypass) && glides.target (GainGlides::bypass) == 1.0)
        limit = std::min (limit, glides.remaining (GainGlides::bypass));

    if (earlyReflections.hasQueuedCrossfade())
        limit = std::min (limit, earlyReflections.crossfadeRemaining());

    limit = std::min (limit, shaping.samplesToQueuedCrossfade());

    // And where a zone level arrives (see ZoneShaping).
    for (int z = 0; z < kNumZones; ++z)
        for (const auto gain : { GainGlides::erLevel + z, GainGlides::lateLevel + z })
            if (glides.isMoving (gain))
                limit = std::min (limit, glides.remaining (gain));

    return std::max (limit, 1);
}

void NimbrelEngine::passBypassed (float* const* channels, int numSamples) noexcept
{
    meters.bypassBlock (channels, numChannels, numSamples, clarity.getC80Db());

    std::array<const float*, kMaxChannels> inputs {};

    for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
        inputs[c] = channels[c];

    if (asleep)
    {
        // Woken by the first input that sounds; until then nothing runs.
        for (int c = 0; c < numChannels; ++c)
        {
            float peak = 0.0f;

            if (inputs[static_cast<size_t> (c)] != nullptr
                && ! peakWithin (inputs[static_cast<size_t> (c)], numSamples, kQuietLevel, peak))
            {
                asleep = false;
                break;
            }
        }

        if (asleep)
            return;
    }

    for (int offset = 0; offset < numSamples;)
    {
        const auto length = std::min (numSamples - offset, samplesToNextMove());
        processPiece (channels, offset, length, false);
        countQuiet (length);
        offset += length;
    }

    // Silent for as long as the tail rings: nothing is left to hear, so the
    // reverb clears its history and stops.
    if (static_cast<double> (quietSamples) >= tailSeconds * sampleRate)
    {
        silence();
        asleep = true;
    }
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
bool NimbrelEngine::referencesMoved() const noexcept
{
    return params.zoneLink != latchedZoneLink
        || params.referenceReverbTimeSec != takenReferenceReverbTime
        || params.referencePreDelayMs != takenReferencePreDelay;
}

bool NimbrelEngine::parametersMoved() const noexcept
{
    if (referencesMoved())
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
    if (! havePrevious || referencesMoved())
    {
        latchedZoneLink = params.zoneLink;
        takenReferenceReverbTime = params.referenceReverbTimeSec;
        takenReferencePreDelay = params.referencePreDelayMs;
        refReverbTime = params.referenceReverbTimeSec > 0.0f ? params.referenceReverbTimeSec : params.masterReverbTimeSec;
        refPreDelay = params.referencePreDelayMs >= 0.0f ? params.referencePreDelayMs : params.masterPreDelayMs;
    }

    // The master time is held in its range in its own type, so a value beyond an end
    // acts exactly as that end of the control.
    const auto& times = ranges::reverbTimeSec;
    const auto masterTime = static_cast<double> (std::clamp (params.masterReverbTimeSec, times.start, times.end));
    const auto decayRatio = masterTime / std::max (refReverbTime, static_cast<double> (times.start));
    const auto preDelayOffsetMs = clampToRange (static_cast<double> (params.masterPreDelayMs), ranges::preDelayMs) - refPreDelay;

    // A first update after a configuration has nothing to move from.
    const bool atOnce = ! havePrevious;

    for (size_t z = 0; z < kNumZones; ++z)
    {
        const auto& zone = params.zones[z];
        const auto zoneIndex = static_cast<int> (z);

        glides.set (GainGlides::erLevel + zoneIndex, levelToGain (zone.erLevelDb), atOnce);
        glides.set (GainGlides::lateLevel + zoneIndex, levelToGain (zone.lateLevelDb), atOnce);

        const auto lowPass = biquad::lowPass (sampleRate, clampToRange (static_cast<double> (zone.highCutHz), ranges::highCutHz));

        // At the bottom of its range the low cut is out of the path altogether.
        const auto highPass = zone.lowCutHz <= 21.0f
                                  ? BiquadCoefficients {}
                                  : biquad::highPass (sampleRate, clampToRange (static_cast<double> (zone.lowCutHz), ranges::lowCutHz));

        shaping.setDesign (zoneIndex, lowPass, highPass, atOnce);
        zoneNetworks[z].retune (params.roomSize, zone.highCutHz, static_cast<double> (zone.reverbTimeSec) * decayRatio, ! atOnce);
    }

    earlyReflections.setRoomSize (params.roomSize, ! atOnce);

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
        const auto ms = std::abs (azimuthDeg) < 1.0f ? (left + right) / 2.0 : (azimuthDeg > 0.0f ? right : left);
        preDelays[i].setTargetMs (clampToRange (ms + preDelayOffsetMs, ranges::preDelayMs), atOnce);
    }

    previousParams = params;
    havePrevious = true;
}

void NimbrelEngine::setMixTargets (bool atOnce) noexcept
{
    const auto wet = clampToRange (static_cast<double> (params.dryWetPercent), ranges::percent) * 0.01;
    const auto trim = params.outputTrimDb < -36.0f ? std::pow (10.0, -1.8)
                                                   : std::pow (10.0, std::min (static_cast<double> (params.outputTrimDb), 36.0) / 20.0);

    glides.set (GainGlides::wet, wet, atOnce);
    glides.set (GainGlides::trim, trim, atOnce);
    // The crossfeeds arrive as fractions of their percent range.
    const auto feedShare = [] (float fraction)
    {
        return static_cast<double> (std::clamp (fraction, ranges::percent.start / 100.0f, ranges::percent.end / 100.0f));
    };

    glides.set (GainGlides::erFeed, feedShare (params.erCrossfeed), atOnce);
    glides.set (GainGlides::lateFeed, feedShare (params.lateCrossfeed), atOnce);
    glides.set (GainGlides::lfe, params.lfeMode == 1 ? 1.0 : 0.0, atOnce);
    glides.set (GainGlides::guard, params.clarityGuard ? 1.0 : 0.0, atOnce);
    binaural.setOn (params.binauralPreview);

    // Coming back from a full bypass: the preview's short lines still hold what
    // played before it, which must not sound again.
    const auto bypass = params.bypass ? 1.0 : 0.0;

    if (isBypassed() && bypass == 0.0)
        binaural.clearHistory();

    glides.set (GainGlides::bypass, bypass, atOnce);
}

} // namespace kvnb
