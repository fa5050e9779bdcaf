#include "NimbrelEngine.h"

namespace kvnb
{

namespace
{
    bool isKnownLayout (Layout l) noexcept
    {
        const auto value = static_cast<int> (l);
        return value >= 0 && value <= 5;
    }
}

void NimbrelEngine::configure (double newSampleRate, int blockSize, Layout newLayout)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    maxBlockSize = blockSize >= 33 ? blockSize : 32;

    layout = isKnownLayout (newLayout) ? newLayout : layoutForChannelCount (numChannels);
    numChannels = channelCountOf (layout);

    // The one place the instruction set is chosen: every stage runs on these.
    kernels = &simd::selectedKernels();

    // All twelve channels are always sized, so a later layout change never reads
    // a missing buffer.
    for (int c = 0; c < kMaxChannels; ++c)
    {
        dryCopy[static_cast<size_t> (c)].assign (static_cast<size_t> (maxBlockSize), 0.0f);
        erOut[static_cast<size_t> (c)].assign (static_cast<size_t> (maxBlockSize), 0.0f);
        lateOut[static_cast<size_t> (c)].assign (static_cast<size_t> (maxBlockSize), 0.0f);
        preDelays[static_cast<size_t> (c)].prepare (sampleRate, *kernels);
    }

    routing = makeZoneRouting (layout);
    earlyReflections.prepare (sampleRate, routing, *kernels);

    for (int z = 0; z < kNumZones; ++z)
        zoneNetworks[static_cast<size_t> (z)].prepare (sampleRate, z, *kernels);

    shaping.prepare (sampleRate, maxBlockSize, routing, *kernels);
    glides.prepare (sampleRate, maxBlockSize);
    meters.configure (routing, sampleRate);
    meters.setFormat (sampleRate, numChannels, layout);
    binaural.configure (sampleRate, layout, maxBlockSize, *kernels);

    for (auto& input : zoneInput)
        input.assign (static_cast<size_t> (maxBlockSize), 0.0f);

    detectorPower.assign (static_cast<size_t> (maxBlockSize), 0.0);
    duckGains.assign (static_cast<size_t> (maxBlockSize), 1.0f);
    c80Early.assign (static_cast<size_t> (maxBlockSize), 0.0);
    c80Late.assign (static_cast<size_t> (maxBlockSize), 0.0);
    crossfeedEarly.assign (static_cast<size_t> (maxBlockSize * (kNumZones + 1)), 0.0f);
    crossfeedLate.assign (static_cast<size_t> (maxBlockSize * (kNumZones + 1)), 0.0f);
    ducker.prepare (sampleRate);
    clarity.prepare (sampleRate, *kernels);

    // The first block after a configuration recomputes every derived value.
    havePrevious = false;

    reset();
}

void NimbrelEngine::reset() noexcept
{
    silence();
    binaural.reset();
    meters.reset();
}

void NimbrelEngine::silence() noexcept
{
    // With the history gone there is nothing to glide or crossfade from.
    earlyReflections.reset();

    for (auto& network : zoneNetworks)
        network.reset();

    shaping.reset();
    glides.arriveAll();

    // The preview keeps its mix: a reverb woken from sleep plays on as it was set,
    // without fading the preview in again.
    binaural.clearHistory();

    for (auto& line : preDelays)
        line.reset();

    clarity.reset();
    ducker.reset();
    quietSamples = 0;
    asleep = false;
}

} // namespace kvnb
