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
        // NaN fails every comparison, so it drops past this test together with infinity and
        // oversized values; a sample exactly at the limit passes unchanged.
        if (std::abs (x) <= kInputLimit)
            return x;

        // The sign survives the clamp: -2000000 becomes -1048576, while either infinity and NaN
        // become 0.
        return std::isfinite (x) ? std::copysign (kInputLimit, x) : 0.0f;
    }
}

namespace
{
    /** Adds x into two sums in one pass. */
    void addInto (float* __restrict first, float* __restrict second, const float* __restrict x, size_t count) noexcept
    {
        // The restrict qualifiers promise that the three buffers never overlap. crossfeed keeps
        // that promise because a zone's slot index is below kNumZones, the slot used for the
        // second sum.
        for (size_t i = 0; i < count; ++i)
        {
            first[i] += x[i];
            second[i] += x[i];
        }
    }

    /** One channel's share of its own signal, its zone's and every channel's. */
    void mixCrossfeed (float* signal, const float* zone, const float* global, float share, float feed, size_t count) noexcept
    {
        // zone is a plain sum, so share (one over the member count) turns it into an average here,
        // while global arrives already averaged and scaled. With signal 1, zone 1, share 0.5,
        // global 0.1 and feed 0.2 the result is 0.8 + (0.325 + 0.1) * 0.2 = 0.885.
        for (size_t i = 0; i < count; ++i)
            signal[i] = signal[i] * (1.0f - feed) + (zone[i] * 0.65f * share + global[i]) * feed;
    }

    /** mixCrossfeed with the amount gliding: one amount a sample. */
    void mixCrossfeed (float* signal, const float* zone, const float* global, float share, const double* feed, size_t count) noexcept
    {
        for (size_t i = 0; i < count; ++i)
        {
            // Narrowed to float before any arithmetic, as makePieceSettings does for the held
            // amount, so a glide that has reached its setting gives the same bits as the constant
            // overload.
            const auto f = static_cast<float> (feed[i]);
            signal[i] = signal[i] * (1.0f - f) + (zone[i] * 0.65f * share + global[i]) * f;
        }
    }
}

// Takes one snapshot of the gains for the whole piece. It must follow glides.advance, and where a
// gain has moved the passes read its per-sample path instead of the value stored here.
NimbrelEngine::PieceSettings NimbrelEngine::makePieceSettings() const noexcept
{
    // A gain that holds is its setting exactly, the constant the steady code takes.
    PieceSettings s;
    s.wet = glides.value (GainGlides::wet);
    s.dry = 1.0 - s.wet;
    s.trim = glides.value (GainGlides::trim);
    s.erFeed = static_cast<float> (glides.value (GainGlides::erFeed));
    s.lateFeed = static_cast<float> (glides.value (GainGlides::lateFeed));
    s.guardOn = params.clarityGuard;
    // The cut stays on while the guard's gain is still moving, even after the switch is off;
    // otherwise the fade-out would be chopped at a piece boundary.
    s.guardCuts = s.guardOn || glides.moved (GainGlides::guard);
    // An exact comparison: any held value other than 1 counts as muted. writeOutput uses this flag
    // just when mixGlides is false, and follows the path otherwise.
    s.lfePasses = glides.value (GainGlides::lfe) == 1.0;
    // One moving gain sends all three to their per-sample paths, so writeOutput needs a single
    // choice per piece rather than one per gain.
    s.mixGlides = glides.moved (GainGlides::wet) || glides.moved (GainGlides::trim) || glides.moved (GainGlides::lfe);

    for (int c = 0; c < numChannels; ++c)
        s.activeCount += routing.channelActive[static_cast<size_t> (c)] ? 1 : 0;

    // Four members give 0.25 each; an empty zone gets 0 instead of a division by zero.
    for (size_t z = 0; z < kNumZones; ++z)
        s.memberShare[z] = routing.zoneMemberCount[z] > 0 ? 1.0f / static_cast<float> (routing.zoneMemberCount[z]) : 0.0f;

    // With no active channel the divisor is held at 1. The detector sum is then all zeros, so the
    // ducker still sees silence.
    s.detectorScale = 1.0 / std::max (s.activeCount, 1);
    s.averageScale = s.activeCount > 0 ? 1.0f / static_cast<float> (s.activeCount) : 0.0f;
    s.c80Scale = s.activeCount > 0 ? 1.0 / s.activeCount : 0.0;
    return s;
}

void NimbrelEngine::processPiece (float* const* channels, int offset, int length, bool heard) noexcept
{
    // Comes first because the snapshot and the later passes ask the glides for this piece's
    // values, paths and moved flags.
    glides.advance (length);
    earlyReflections.beginPiece();
    shaping.beginPiece();

    const auto settings = makePieceSettings();
    ducker.setSettings (params.duckerOn, params.duckerThresholdDb, params.duckerDepthDb);

    std::array<float*, kMaxChannels> out {};

    // A missing channel has to stay null: adding the offset would make a pointer that passes the
    // null checks further on.
    for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
        out[c] = channels[c] != nullptr ? channels[c] + offset : nullptr;

    // Later passes read the dry signal from dryCopy, never from out, which is what lets
    // writeOutput overwrite the caller's buffers in place.
    copyIn (out.data(), length);
    runEarlyReflections (length);

    // The networks and the ducker hear only the dry input, so they run ahead over
    // the whole piece; each zone's network feeds its own speakers.
    mixZoneInputs (length);
    runDucker (settings, length);
    runZoneNetworks (length);

    // Shaping works on each channel's own early and late signal, so it has to run before the
    // crossfeed blends the zones together.
    shapeZones (length);
    crossfeed (settings, length);

    if (settings.guardCuts)
        cutClarityBand (length);

    if (heard)
    {
        duckAndMeasureClarity (settings, length);
        runPreDelays (length);
        writeOutput (settings, out.data(), length);
        endPiece (settings, out.data(), length);

        // Runs after endPiece, so the binaural render and the output peaks are taken from the
        // processed signal, before the input is blended over it.
        if (glides.moved (GainGlides::bypass))
            crossfadeBypass (out.data(), length);
    }
    else
    {
        // Listening: every line and filter runs on as if heard, so the reverb comes
        // back with the tail of what played; the output, the clarity estimate and
        // the meters wait.
        duckOnly (length);
        runPreDelays (length);
    }

    earlyReflections.endPiece (length);
    shaping.endPiece (length);
}

//==============================================================================
void NimbrelEngine::copyIn (float* const* out, int length) noexcept
{
    // Later passes fill in entries just for present or active channels, so without this a skipped
    // channel would keep the previous piece's figures.
    levels.clear();

    std::array<const float*, kMaxChannels> copies {};
    std::array<size_t, kMaxChannels> channel {};
    size_t count = 0;

    for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
    {
        auto* copy = dryCopy[c].data();

        // The silent copy lets passes that walk every channel read zeros without a null check. The
        // channel stays out of the packed list below and so gets no energy figure.
        if (out[c] == nullptr)
        {
            std::fill_n (copy, length, 0.0f);
            continue;
        }

        std::copy_n (out[c], length, copy);
        float peak = 0.0f;

        // The usual case is a plain copy and one scan. When the scan fails, its peak is discarded
        // and taken again from the repaired samples, so a NaN cannot end up in the meters.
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
    // The kernel wants a list without gaps, so channel[] maps results back: with channels 0 and 2
    // present, energy[1] belongs to channel 2.
    kernels->sumSquares (copies.data(), static_cast<int> (count), length, energy.data());

    for (size_t i = 0; i < count; ++i)
        levels.dryEnergy[channel[i]] = energy[i];
}

void NimbrelEngine::runEarlyReflections (int length) noexcept
{
    // Inactive channels are processed too, though the zone and crossfeed sums leave them out.
    for (int c = 0; c < numChannels; ++c)
        earlyReflections.process (c, dryCopy[static_cast<size_t> (c)].data(), erOut[static_cast<size_t> (c)].data(), length);
}

void NimbrelEngine::mixZoneInputs (int length) noexcept
{
    // The loop below accumulates, and a zone without active channels is never written there, so
    // every zone must start from silence.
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
            // The send scales what the zone's network hears, but the detector takes the channel at
            // full level, so changing a send does not shift the ducking.
            zone[n] += send * x[n];
            // Widening first makes the square exact, as a double holds the full product of two
            // floats.
            detector[n] += static_cast<double> (x[n]) * x[n];
        }
    }
}

void NimbrelEngine::runDucker (const PieceSettings& settings, int length) noexcept
{
    // The detector holds a sum over active channels and the scale is one over their count, so
    // together they describe mean power: four channels at 0.25 sum to 1 and scale back to 0.25.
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

        // The network is given the channels' own lateOut buffers in the order of the zone's list,
        // so its tails need no copying afterwards.
        for (size_t j = 0; j < static_cast<size_t> (outputs); ++j)
            tails[j] = lateOut[static_cast<size_t> (routing.zoneChannels[z][j])].data();

        zoneNetworks[z].process (zoneInput[z].data(), tails.data(), outputs, length);
    }
}

void NimbrelEngine::shapeZones (int length) noexcept
{
    std::array<float*, kMaxChannels> early {}, late {};

    for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
    {
        early[c] = erOut[c].data();
        late[c] = lateOut[c].data();
    }

    shaping.process (early.data(), late.data(), numChannels, glides, length);
}

void NimbrelEngine::crossfeed (const PieceSettings& settings, int length) noexcept
{
    // The sums the crossfeed mixes from, each adding its channels in channel order:
    // slot z of the scratch holds zone z, slot kNumZones all channels.
    auto* early = crossfeedEarly.data();
    auto* late = crossfeedLate.data();
    // Slots lie maxBlockSize apart, so length must not exceed it or one slot would run into the
    // next. With a stride of 512, sample 10 of zone 2 sits at index 1034.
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
        // Just the all-channel slot is scaled here: a sum of 2 over four channels becomes 2 * 0.35
        // / 4 = 0.175. Zone slots stay raw sums until mixCrossfeed applies the member share.
        early[kNumZones * stride + i] = 0.35f * early[kNumZones * stride + i] * settings.averageScale;
        late[kNumZones * stride + i] = 0.35f * late[kNumZones * stride + i] * settings.averageScale;
    }

    // A separate loop because mixCrossfeed overwrites its signal. Mixing while still summing would
    // feed already mixed channels into the sums of later ones.
    for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
    {
        if (! routing.channelActive[c])
            continue;

        const auto z = static_cast<size_t> (routing.channelZone[c]);

        if (glides.moved (GainGlides::erFeed))
            mixCrossfeed (erOut[c].data(), early + z * stride, early + kNumZones * stride, settings.memberShare[z], glides.path (GainGlides::erFeed), count);
        else
            mixCrossfeed (erOut[c].data(), early + z * stride, early + kNumZones * stride, settings.memberShare[z], settings.erFeed, count);

        if (glides.moved (GainGlides::lateFeed))
            mixCrossfeed (lateOut[c].data(), late + z * stride, late + kNumZones * stride, settings.memberShare[z], glides.path (GainGlides::lateFeed), count);
        else
            mixCrossfeed (lateOut[c].data(), late + z * stride, late + kNumZones * stride, settings.memberShare[z], settings.lateFeed, count);
    }
}

void NimbrelEngine::cutClarityBand (int length) noexcept
{
    std::array<float*, kMaxChannels> late {};

    for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
        late[c] = lateOut[c].data();

    // The fading form also covers the guard being switched off. The steady form is reached just
    // with the guard on and settled, since guardCuts gates the call.
    if (glides.moved (GainGlides::guard))
        clarity.cutBandsFading (late.data(), routing.channelActive.data(), numChannels, length, glides.path (GainGlides::guard));
    else
        clarity.cutBands (late.data(), routing.channelActive.data(), numChannels, length);
}

void NimbrelEngine::duckAndMeasureClarity (const PieceSettings& settings, int length) noexcept
{
    std::array<const float*, kMaxChannels> x {}, early {};
    std::array<float*, kMaxChannels> late {};
    int count = 0;

    // Active channels are packed to the front, so the index i is a position in the lists and not a
    // channel number.
    for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
        if (routing.channelActive[c])
        {
            const auto i = static_cast<size_t> (count++);
            x[i] = dryCopy[c].data();
            early[i] = erOut[c].data();
            late[i] = lateOut[c].data();
        }

    if (glides.moved (GainGlides::wet))
        kernels->duckAndSumGliding (x.data(), early.data(), late.data(), count, duckGains.data(), glides.path (GainGlides::wet),
                                    c80Early.data(), c80Late.data(), length);
    else
        kernels->duckAndSum (x.data(), early.data(), late.data(), count, duckGains.data(), settings.dry, settings.wet,
                             c80Early.data(), c80Late.data(), length);

    // Skipped without active channels, so an empty layout adds no samples to the clarity estimate.
    if (settings.activeCount > 0)
        clarity.addSamples (c80Early.data(), c80Late.data(), settings.c80Scale, length);
}

void NimbrelEngine::duckOnly (int length) noexcept
{
    for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
    {
        if (! routing.channelActive[c])
            continue;

        auto* late = lateOut[c].data();

        // The same gains as in the heard case, since runDucker derives them from the dry input
        // whether or not the output is written.
        for (size_t n = 0; n < static_cast<size_t> (length); ++n)
            late[n] = duckGains[n] * late[n];
    }
}

void NimbrelEngine::runPreDelays (int length) noexcept
{
    for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
    {
        if (! routing.channelActive[c])
            continue;

        auto* wetSignal = erOut[c].data();
        const auto* late = lateOut[c].data();

        // Joining early and late first lets one line per channel delay both. From here erOut holds
        // the complete wet signal: 0.1 early and 0.15 late give 0.5.
        for (int n = 0; n < length; ++n)
            wetSignal[n] = (wetSignal[n] + late[n]) * 2.0f;

        preDelays[c].process (wetSignal, wetSignal, length);
    }

    sumWetEnergies (length);
}

void NimbrelEngine::sumWetEnergies (int length) noexcept
{
    std::array<const float*, kMaxChannels> wet {};
    std::array<size_t, kMaxChannels> channel {};
    std::array<double, kMaxChannels> energy {};
    size_t count = 0;

    for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
        if (routing.channelActive[c])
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
    // While the mix moves, one wet share, trim and LFE gain a sample, in the same
    // arithmetic, so a gain that arrives mid-piece ends on the steady code's bits.
    const auto* wetAt = settings.mixGlides ? glides.path (GainGlides::wet) : nullptr;
    const auto* trimAt = settings.mixGlides ? glides.path (GainGlides::trim) : nullptr;
    const auto* lfeAt = settings.mixGlides ? glides.path (GainGlides::lfe) : nullptr;

    for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
    {
        const auto* x = dryCopy[c].data();
        const auto* delayed = erOut[c].data();
        const auto active = routing.channelActive[c];
        auto* destination = out[c];
        float peak = 0.0f;

        if (active)
        {
            levels.outputPeak[c] = settings.mixGlides
                                     ? kernels->mixGlidingOutput (x, delayed, destination, wetAt, trimAt, length)
                                     : kernels->mixOutput (x, delayed, destination, settings.dry, settings.wet, settings.trim, length);
            continue;
        }

        // The LFE carries no reverb: muted (0) or passed dry (1), both trimmed.
        for (int n = 0; n < length; ++n)
        {
            const auto trim = settings.mixGlides ? trimAt[n] : settings.trim;
            const auto lfe = settings.mixGlides ? lfeAt[n] : (settings.lfePasses ? 1.0 : 0.0);
            const auto y = static_cast<double> (x[n]) * trim * lfe;
            // Tiny remnants become a true zero. This also turns the negative zero of a muted
            // negative sample into a positive one.
            const auto sample = std::abs (y) < 1.0e-24 ? 0.0f : static_cast<float> (y);
            peak = std::max (peak, std::abs (sample));

            if (destination != nullptr)
                destination[n] = sample;
        }

        levels.outputPeak[c] = peak;
    }
}

void NimbrelEngine::crossfadeBypass (float* const* out, int length) noexcept
{
    // Weight 1 is the input exactly (as copied in); the crossfade's last piece ends there.
    const auto* bypassAt = glides.path (GainGlides::bypass);

    for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
    {
        auto* destination = out[c];
        const auto* x = dryCopy[c].data();

        if (destination == nullptr)
            continue;

        // At weight 0.25, an output of 0.8 and an input of 0.4 give 0.6 + 0.1 = 0.7. The input
        // comes from dryCopy because the caller's buffer already holds the output.
        for (int n = 0; n < length; ++n)
            destination[n] = static_cast<float> (static_cast<double> (destination[n]) * (1.0 - bypassAt[n])
                                                 + static_cast<double> (x[n]) * bypassAt[n]);
    }
}

void NimbrelEngine::endPiece (const PieceSettings& settings, float* const* out, int length) noexcept
{
    // Closed before the readings below are fetched, so they describe this piece. The meters
    // likewise come after copyIn, runPreDelays and writeOutput have filled levels.
    clarity.endPiece (length, settings.guardOn, params.clarityThresholdDb, params.clarityDuckDb);
    binaural.render (out, numChannels, length);
    meters.endPiece (levels, numChannels, length, settings.wet);
    meters.setWatcherReadings (ducker.getGain(), clarity.getC80Db(), clarity.getGain(),
                               settings.guardOn, params.clarityThresholdDb, params.clarityDuckDb);
    meters.setBinauralActive (binaural.isActive());
}

} // namespace kvnb
