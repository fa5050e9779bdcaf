#include "ZoneShaping.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kvnb
{

namespace
{
    bool sameDesign (const BiquadCoefficients& a, const BiquadCoefficients& b) noexcept
    {
        return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
    }
}

void ZoneShaping::prepare (double sampleRate, int maxPieceLength, const ZoneRouting& newRouting,
                           const SimdKernels& kernelsToUse)
{
    routing = newRouting;
    kernels = &kernelsToUse;
    fadeLength = std::max (1, static_cast<int> (std::lround (0.02 * sampleRate)));
    fadeDone.fill (fadeLength);
    stride = static_cast<size_t> (std::max (maxPieceLength, 1));
    fadingSignals.assign (stride * 2 * kMaxChannels, 0.0f);
}

void ZoneShaping::reset() noexcept
{
    states.fill (FilterStates {});
    fadingStates.fill (FilterStates {});

    for (size_t z = 0; z < kNumZones; ++z)
    {
        lowPass[z] = wantedLowPass[z];
        highPass[z] = wantedHighPass[z];
        fadeDone[z] = fadeLength;
    }
}

void ZoneShaping::setDesign (int zone, const BiquadCoefficients& newLowPass, const BiquadCoefficients& newHighPass,
                             bool atOnce) noexcept
{
    const auto z = index (zone);
    wantedLowPass[z] = newLowPass;
    wantedHighPass[z] = newHighPass;

    if (atOnce)
    {
        lowPass[z] = newLowPass;
        highPass[z] = newHighPass;
        fadeDone[z] = fadeLength;
    }
    else if (! isCrossfading (zone))
    {
        startCrossfade (zone);
    }
}

void ZoneShaping::startCrossfade (int zone) noexcept
{
    const auto z = index (zone);

    if (sameDesign (lowPass[z], wantedLowPass[z]) && sameDesign (highPass[z], wantedHighPass[z]))
        return;

    fadingLowPass[z] = lowPass[z];
    fadingHighPass[z] = highPass[z];
    lowPass[z] = wantedLowPass[z];
    highPass[z] = wantedHighPass[z];

    // The new filters start from the old ones' states, so they begin close to
    // where the old ones are, and the old ones run on from there on a copy.
    for (size_t c = 0; c < kMaxChannels; ++c)
        if (routing.channelActive[c] && routing.channelZone[c] == zone)
            fadingStates[c] = states[c];

    fadeDone[z] = 0;
}

void ZoneShaping::beginPiece() noexcept
{
    for (int z = 0; z < kNumZones; ++z)
        if (! isCrossfading (z))
            startCrossfade (z);
}

void ZoneShaping::endPiece (int numSamples) noexcept
{
    for (auto& done : fadeDone)
        done = std::min (fadeLength, done + std::max (numSamples, 0));
}

int ZoneShaping::samplesToQueuedCrossfade() const noexcept
{
    int samples = INT_MAX;

    for (size_t z = 0; z < kNumZones; ++z)
        if (fadeDone[z] < fadeLength
            && ! (sameDesign (lowPass[z], wantedLowPass[z]) && sameDesign (highPass[z], wantedHighPass[z])))
            samples = std::min (samples, fadeLength - fadeDone[z]);

    return samples;
}

void ZoneShaping::process (float* const* early, float* const* late, int numChannels, GainGlides& glides,
                           int numSamples) noexcept
{
    // Every lane in use and, for a crossfading zone, the lanes crossfading out
    // (each on a copy of its input), with where each copy is mixed back.
    std::array<SectionLane, 4 * kMaxChannels> lanes;
    std::array<float*, 2 * kMaxChannels> mixInto {};
    std::array<int, 2 * kMaxChannels> mixZone {};
    int count = 0, fading = 0;

    for (size_t c = 0; c < static_cast<size_t> (std::min (numChannels, kMaxChannels)); ++c)
    {
        if (! routing.channelActive[c])
            continue;

        const auto zone = routing.channelZone[c];
        const auto z = index (zone);

        const auto addLane = [&] (float* signal, int gain, BiquadState& low, BiquadState& high,
                                  BiquadState& fadingLow, BiquadState& fadingHigh)
        {
            // A gliding level is taken sample by sample ahead of the sections. The
            // engine ends a piece where a level arrives, so from there the sections
            // take the level themselves, as they did before it moved.
            auto value = glides.value (gain);

            if (glides.moved (gain))
            {
                const auto* path = glides.path (gain);

                for (int n = 0; n < numSamples; ++n)
                    signal[n] = static_cast<float> (static_cast<double> (signal[n]) * path[n]);

                value = 1.0;
            }

            if (isCrossfading (zone))
            {
                auto* copy = fadingSignals.data() + static_cast<size_t> (fading) * stride;
                std::copy_n (signal, numSamples, copy);
                mixInto[static_cast<size_t> (fading)] = signal;
                mixZone[static_cast<size_t> (fading++)] = zone;
                lanes[static_cast<size_t> (count++)] = { copy, value, fadingLowPass[z], fadingHighPass[z], &fadingLow, &fadingHigh };
            }

            lanes[static_cast<size_t> (count++)] = { signal, value, lowPass[z], highPass[z], &low, &high };
        };

        auto& s = states[c];
        auto& f = fadingStates[c];
        addLane (early[c], GainGlides::erLevel + zone, s.erLowPass, s.erHighPass, f.erLowPass, f.erHighPass);
        addLane (late[c], GainGlides::lateLevel + zone, s.lateLowPass, s.lateHighPass, f.lateLowPass, f.lateHighPass);
    }

    kernels->sections (lanes.data(), count, numSamples, false, 0.0);

    // Weight 1 leaves the new filters' output exactly, as the steady code gives it.
    for (int i = 0; i < fading; ++i)
    {
        const auto* old = fadingSignals.data() + static_cast<size_t> (i) * stride;
        auto* signal = mixInto[static_cast<size_t> (i)];
        const auto done = fadeDone[index (mixZone[static_cast<size_t> (i)])];

        for (int n = 0; n < numSamples; ++n)
        {
            const auto weight = std::min (1.0, static_cast<double> (done + n + 1) / static_cast<double> (fadeLength));
            signal[n] = static_cast<float> (static_cast<double> (old[n]) * (1.0 - weight) + static_cast<double> (signal[n]) * weight);
        }
    }
}

} // namespace kvnb
