// One piece of the block, as a pass per stage. Every value is computed with the
// same operations in the same order as a sample-by-sample loop would, so the
// passes change the speed and not one bit of the output.
#include "NimbrelEngine.h"
#include "SignalScan.h"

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
}

namespace
{
    /** Adds x into two sums in one pass. */
    void addInto (float* __restrict first, float* __restrict second, const float* __restrict x, size_t count) noexcept
    {
        for (size_t i = 0; i < count; ++i)
        {
            first[i] += x[i];
            second[i] += x[i];
        }
    }

    /** One channel's share of its own signal, its zone's and every channel's. */
    void mixCrossfeed (float* signal, const float* zone, const float* global, float share, float feed, size_t count) noexcept
    {
        for (size_t i = 0; i < count; ++i)
            signal[i] = signal[i] * (1.0f - feed) + (zone[i] * 0.65f * share + global[i]) * feed;
    }
}

NimbrelEngine::PieceSettings NimbrelEngine::makePieceSettings() const noexcept
{
    PieceSettings s;
    s.wet = std::clamp (static_cast<double> (params.dryWetPercent) * 0.01, 0.0, 1.0);
    s.dry = 1.0 - s.wet;
    s.trim = params.outputTrimDb < -36.0f ? std::pow (10.0, -1.8)
                                          : std::pow (10.0, std::min (static_cast<double> (params.outputTrimDb), 36.0) / 20.0);
    s.erFeed = std::clamp (params.erCrossfeed, 0.0f, 1.0f);
    s.lateFeed = std::clamp (params.lateCrossfeed, 0.0f, 1.0f);
    s.guardOn = params.clarityGuard;
    s.lfePasses = params.lfeMode == 1;

    for (int c = 0; c < numChannels; ++c)
        s.activeCount += routing.channelActive[static_cast<size_t> (c)] ? 1 : 0;

    for (size_t z = 0; z < kNumZones; ++z)
        s.memberShare[z] = routing.zoneMemberCount[z] > 0 ? 1.0f / static_cast<float> (routing.zoneMemberCount[z]) : 0.0f;

    s.detectorScale = 1.0 / std::max (s.activeCount, 1);
    s.averageScale = s.activeCount > 0 ? 1.0f / static_cast<float> (s.activeCount) : 0.0f;
    s.c80Scale = s.activeCount > 0 ? 1.0 / s.activeCount : 0.0;
    return s;
}

void NimbrelEngine::processPiece (float* const* channels, int offset, int length) noexcept
{
    const auto settings = makePieceSettings();
    ducker.setSettings (params.duckerOn, params.duckerThresholdDb, params.duckerDepthDb);

    std::array<float*, kMaxChannels> out {};

    for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
        out[c] = channels[c] != nullptr ? channels[c] + offset : nullptr;

    copyIn (out.data(), length);
    runEarlyReflections (length);

    // The networks and the ducker hear only the dry input, so they run ahead over
    // the whole piece; each zone's network feeds its own speakers.
    mixZoneInputs (length);
    runDucker (settings, length);
    runZoneNetworks (length);

    shapeZones (length);
    crossfeed (settings, length);

    if (settings.guardOn)
        cutClarityBand (length);

    duckAndMeasureClarity (settings, length);
    runPreDelays (length);
    writeOutput (settings, out.data(), length);
    endPiece (settings, out.data(), length);
}

//==============================================================================
void NimbrelEngine::copyIn (float* const* out, int length) noexcept
{
    levels.clear();

    std::array<const float*, kMaxChannels> copies {};
    std::array<size_t, kMaxChannels> channel {};
    size_t count = 0;

    for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
    {
        auto* copy = dryCopy[c].data();

        if (out[c] == nullptr)
        {
            std::fill_n (copy, length, 0.0f);
            continue;
        }

        std::copy_n (out[c], length, copy);
        float peak = 0.0f;

        if (! peakWithin (copy, length, kInputLimit, peak))
        {
            peak = 0.0f;

            for (int n = 0; n < length; ++n)
            {
                copy[n] = sanitise (out[c][n]);
                peak = std::max (peak, std::abs (copy[n]));
            }
        }

        levels.inputPeak[c] = peak;
        copies[count] = copy;
        channel[count++] = c;
    }

    std::array<double, kMaxChannels> energy {};

    if (kernels != nullptr)
    {
        kernels->sumSquares (copies.data(), static_cast<int> (count), length, energy.data());
    }
    else
    {
        for (size_t i = 0; i < count; ++i)
            for (int n = 0; n < length; ++n)
                energy[i] += static_cast<double> (copies[i][n]) * copies[i][n];
    }

    for (size_t i = 0; i < count; ++i)
        levels.dryEnergy[channel[i]] = energy[i];
}

void NimbrelEngine::runEarlyReflections (int length) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        earlyReflections.process (c, dryCopy[static_cast<size_t> (c)].data(), erOut[static_cast<size_t> (c)].data(), length);
}

void NimbrelEngine::mixZoneInputs (int length) noexcept
{
    for (auto& input : zoneInput)
        std::fill_n (input.data(), length, 0.0f);

    std::fill_n (detectorPower.data(), length, 0.0);

    // Channel by channel, so each sum still adds its terms in channel order.
    for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
    {
        if (! routing.channelActive[c])
            continue;

        const auto z = static_cast<size_t> (routing.channelZone[c]);
        const auto send = routing.zoneSend[z][c];
        const auto* x = dryCopy[c].data();
        auto* zone = zoneInput[z].data();
        auto* detector = detectorPower.data();

        for (int n = 0; n < length; ++n)
        {
            zone[n] += send * x[n];
            detector[n] += static_cast<double> (x[n]) * x[n];
        }
    }
}

void NimbrelEngine::runDucker (const PieceSettings& settings, int length) noexcept
{
    ducker.process (detectorPower.data(), settings.detectorScale, duckGains.data(), length);
}

void NimbrelEngine::runZoneNetworks (int length) noexcept
{
    for (size_t z = 0; z < kNumZones; ++z)
    {
        const auto outputs = routing.zoneListCount[z];

        if (outputs <= 0)
            continue;

        std::array<float*, ZoneRouting::maxZoneOutputs> tails {};

        for (size_t j = 0; j < static_cast<size_t> (outputs); ++j)
            tails[j] = lateOut[static_cast<size_t> (routing.zoneChannels[z][j])].data();

        zoneNetworks[z].process (zoneInput[z].data(), tails.data(), outputs, length);
    }
}

void NimbrelEngine::shapeZones (int length) noexcept
{
    if (kernels != nullptr)
    {
        std::array<SectionLane, 2 * kMaxChannels> lanes;
        int count = 0;

        const auto addLane = [&] (float* signal, double gain, size_t zone, BiquadState& low, BiquadState& high)
        {
            const auto& lp = zoneLowPass[zone];
            const auto& hp = zoneHighPass[zone];
            lanes[static_cast<size_t> (count++)] = { signal, gain, { lp.b0, lp.b1, lp.b2, lp.a1, lp.a2 },
                                                     { hp.b0, hp.b1, hp.b2, hp.a1, hp.a2 }, &low.s1, &high.s1 };
        };

        for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
        {
            if (! routing.channelActive[c])
                continue;

            const auto z = static_cast<size_t> (routing.channelZone[c]);
            addLane (erOut[c].data(), erGain[z], z, zoneFilters[c].erLowPass, zoneFilters[c].erHighPass);
            addLane (lateOut[c].data(), lateGain[z], z, zoneFilters[c].lateLowPass, zoneFilters[c].lateHighPass);
        }

        kernels->sections (lanes.data(), count, length, false, 0.0);
        return;
    }

    for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
    {
        if (! routing.channelActive[c])
            continue;

        const auto z = static_cast<size_t> (routing.channelZone[c]);
        shapeZone (erOut[c].data(), length, erGain[z], zoneLowPass[z], zoneHighPass[z], zoneFilters[c].erLowPass, zoneFilters[c].erHighPass);
        shapeZone (lateOut[c].data(), length, lateGain[z], zoneLowPass[z], zoneHighPass[z], zoneFilters[c].lateLowPass, zoneFilters[c].lateHighPass);
    }
}

void NimbrelEngine::crossfeed (const PieceSettings& settings, int length) noexcept
{
    // The sums the crossfeed mixes from, each adding its channels in channel order:
    // slot z of the scratch holds zone z, slot kNumZones all channels.
    auto* early = crossfeedEarly.data();
    auto* late = crossfeedLate.data();
    const auto stride = static_cast<size_t> (maxBlockSize);
    const auto count = static_cast<size_t> (length);

    for (size_t slot = 0; slot <= kNumZones; ++slot)
    {
        std::fill_n (early + slot * stride, count, 0.0f);
        std::fill_n (late + slot * stride, count, 0.0f);
    }

    for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
    {
        if (! routing.channelActive[c])
            continue;

        const auto z = static_cast<size_t> (routing.channelZone[c]);
        addInto (early + z * stride, early + kNumZones * stride, erOut[c].data(), count);
        addInto (late + z * stride, late + kNumZones * stride, lateOut[c].data(), count);
    }

    for (size_t i = 0; i < count; ++i)
    {
        early[kNumZones * stride + i] = 0.35f * early[kNumZones * stride + i] * settings.averageScale;
        late[kNumZones * stride + i] = 0.35f * late[kNumZones * stride + i] * settings.averageScale;
    }

    for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
    {
        if (! routing.channelActive[c])
            continue;

        const auto z = static_cast<size_t> (routing.channelZone[c]);
        mixCrossfeed (erOut[c].data(), early + z * stride, early + kNumZones * stride, settings.memberShare[z], settings.erFeed, count);
        mixCrossfeed (lateOut[c].data(), late + z * stride, late + kNumZones * stride, settings.memberShare[z], settings.lateFeed, count);
    }
}

void NimbrelEngine::cutClarityBand (int length) noexcept
{
    std::array<float*, kMaxChannels> late {};

    for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
        late[c] = lateOut[c].data();

    clarity.cutBands (late.data(), routing.channelActive.data(), numChannels, length, kernels);
}

void NimbrelEngine::duckAndMeasureClarity (const PieceSettings& settings, int length) noexcept
{
    const auto dry = settings.dry;
    const auto wet = settings.wet;

    if (kernels != nullptr)
    {
        std::array<const float*, kMaxChannels> x {}, early {};
        std::array<float*, kMaxChannels> late {};
        int count = 0;

        for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
            if (routing.channelActive[c])
            {
                const auto i = static_cast<size_t> (count++);
                x[i] = dryCopy[c].data();
                early[i] = erOut[c].data();
                late[i] = lateOut[c].data();
            }

        kernels->duckAndSum (x.data(), early.data(), late.data(), count, duckGains.data(), dry, wet,
                             c80Early.data(), c80Late.data(), length);

        if (settings.activeCount > 0)
            clarity.addSamples (c80Early.data(), c80Late.data(), settings.c80Scale, length);

        return;
    }

    std::fill_n (c80Early.data(), length, 0.0);
    std::fill_n (c80Late.data(), length, 0.0);

    for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
    {
        if (! routing.channelActive[c])
            continue;

        const auto* x = dryCopy[c].data();
        const auto* early = erOut[c].data();
        auto* late = lateOut[c].data();

        for (size_t n = 0; n < static_cast<size_t> (length); ++n)
        {
            const auto ducked = duckGains[n] * late[n];
            late[n] = ducked;
            c80Early[n] += static_cast<double> (x[n]) * dry + 2.0 * static_cast<double> (early[n]) * wet;
            c80Late[n] += 2.0 * static_cast<double> (ducked) * wet;
        }
    }

    if (settings.activeCount <= 0)
        return;

    for (size_t n = 0; n < static_cast<size_t> (length); ++n)
        clarity.addSample (c80Early[n] * settings.c80Scale, c80Late[n] * settings.c80Scale);
}

void NimbrelEngine::runPreDelays (int length) noexcept
{
    for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
    {
        if (! routing.channelActive[c])
            continue;

        auto* wetSignal = erOut[c].data();
        const auto* late = lateOut[c].data();
        auto& line = preDelays[c];
        double energy = 0.0;

        if (kernels != nullptr && line.line.hasStorage())
        {
            // The glide runs ahead; then the line writes and reads the whole piece.
            auto* path = preDelayPath.data();
            line.glideOver (path, length);

            for (int n = 0; n < length; ++n)
                wetSignal[n] = (wetSignal[n] + late[n]) * 2.0f;

            auto& ring = line.line;
            ring.writeIndex = kernels->preDelay (ring.buffer.data(), ring.size, ring.mask, ring.writeIndex,
                                                 path, wetSignal, wetSignal, length);
            continue;   // its energy is summed below, with the other channels'
        }
        else
        {
            for (int n = 0; n < length; ++n)
            {
                const auto delayed = line.process ((wetSignal[n] + late[n]) * 2.0f);
                energy += static_cast<double> (delayed) * delayed;
                wetSignal[n] = delayed;
            }
        }

        levels.wetEnergy[c] = energy;
    }

    if (kernels != nullptr)
        sumWetEnergies (length);
}

void NimbrelEngine::sumWetEnergies (int length) noexcept
{
    std::array<const float*, kMaxChannels> wet {};
    std::array<size_t, kMaxChannels> channel {};
    std::array<double, kMaxChannels> energy {};
    size_t count = 0;

    for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
        if (routing.channelActive[c] && preDelays[c].line.hasStorage())
        {
            wet[count] = erOut[c].data();
            channel[count++] = c;
        }

    kernels->sumSquares (wet.data(), static_cast<int> (count), length, energy.data());

    for (size_t i = 0; i < count; ++i)
        levels.wetEnergy[channel[i]] = energy[i];
}

void NimbrelEngine::writeOutput (const PieceSettings& settings, float* const* out, int length) noexcept
{
    const auto dry = settings.dry;
    const auto wet = settings.wet;
    const auto trim = settings.trim;

    for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
    {
        const auto* x = dryCopy[c].data();
        const auto* delayed = erOut[c].data();
        const auto active = routing.channelActive[c];
        auto* destination = out[c];
        float peak = 0.0f;

        if (active && kernels != nullptr)
        {
            levels.outputPeak[c] = kernels->mixOutput (x, delayed, destination, dry, wet, trim, length);
            continue;
        }

        for (int n = 0; n < length; ++n)
        {
            double y = 0.0;

            if (active)
                y = (static_cast<double> (x[n]) * dry + wet * static_cast<double> (delayed[n])) * trim;
            else if (settings.lfePasses)
                y = static_cast<double> (x[n]) * trim;

            const auto sample = std::abs (y) < 1.0e-24 ? 0.0f : static_cast<float> (y);
            peak = std::max (peak, std::abs (sample));

            if (destination != nullptr)
                destination[n] = sample;
        }

        levels.outputPeak[c] = peak;
    }
}

void NimbrelEngine::endPiece (const PieceSettings& settings, float* const* out, int length) noexcept
{
    clarity.endPiece (length, settings.guardOn, params.clarityThresholdDb, params.clarityDuckDb);
    binaural.render (out, numChannels, length, params.binauralPreview);
    meters.endPiece (levels, numChannels, length, settings.wet);
    meters.setWatcherReadings (ducker.getGain(), clarity.getC80Db(), clarity.getGain(),
                               settings.guardOn, params.clarityThresholdDb, params.clarityDuckDb);
    meters.setBinauralActive (binaural.isActive());
}

} // namespace kvnb
