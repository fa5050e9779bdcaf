/*
 * Adds early reflections by reading each active channel's own ring at a set of delayed, signed
 * taps, whose pattern follows from channel, zone and room size. A new room size either takes over
 * at once or crossfades from the old taps to the new over 20 ms. For each piece, beginPiece comes
 * first, then process for each channel, then endPiece. Only endPiece advances the fade, so the
 * channels of a piece share the same weights. A size asked for during a fade waits until a
 * beginPiece finds that fade finished.
 */
#include "EarlyReflectionBank.h"

#include "HashRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kvnb
{

namespace
{
    uint32_t tapSeed (int channel, int zone) noexcept
    {
        const auto c = (static_cast<uint32_t> (channel) + 1u) * 0x9E3779B1u;
        const auto z = (static_cast<uint32_t> (zone) + 1u) * 40503u;
        // The low bit is cleared and then set by the odd constant, so the seed is always odd and
        // can't be zero.
        return ((c ^ z) & 0xFFFFFFFEu) ^ 0x9E3779B9u;
    }
}

double EarlyReflectionBank::zoneTimeFactor (int zone) noexcept
{
    switch (zone)
    {
        case 1:  return 1.22;   // Surround
        case 2:  return 1.45;   // Rear
        case 3:  return 1.15;   // Height
        default: return 1.0;    // Front, and anything else
    }
}

void EarlyReflectionBank::prepare (double newSampleRate, const ZoneRouting& routing, const SimdKernels& kernelsToUse)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    numChannels = routing.numChannels;

    // 120 ms holds the longest tap (105 ms plus one sample) at any room size.
    const int lineLength = static_cast<int> (sampleRate * 0.12) + 16;

    for (int k = 0; k < kMaxChannels; ++k)
    {
        auto& ch = channels[static_cast<size_t> (k)];

        ch.zone = routing.channelZone[static_cast<size_t> (k)];
        ch.active = routing.channelActive[static_cast<size_t> (k)];
        // At 48 kHz the request is 5776 samples, which the ring rounds up to 8192. Inactive
        // channels get storage too.
        ch.line.allocate (lineLength);
    }

    // A negative size means none has been given yet: designTaps then assumes 1.0, and setRoomSize
    // applies the first real size without a fade.
    roomSize = wantedRoomSize = -1.0f;
    // At least one sample, because process divides by the fade length; 960 at 48 kHz.
    fadeLength = fadeDone = std::max (1, static_cast<int> (std::lround (0.02 * sampleRate)));
    designTaps (0);
    kernels = &kernelsToUse;
}

void EarlyReflectionBank::reset() noexcept
{
    for (auto& ch : channels)
        ch.line.clear();

    // Nothing left to fade from: a waiting room size is taken at once.
    fadeDone = fadeLength;

    if (wantedRoomSize >= 0.0f)
        updateRoomSize (wantedRoomSize);
}

void EarlyReflectionBank::designTaps (int channel) noexcept
{
    if (channel < 0 || channel >= kMaxChannels)
        return;

    auto& ch = channels[static_cast<size_t> (channel)];

    if (! ch.active)
    {
        ch.taps.fill (Tap {});
        return;
    }

    const float q = std::clamp (roomSize < 0.0f ? 1.0f : roomSize, 0.5f, 1.5f);
    const double f = zoneTimeFactor (ch.zone);

    HashRandom random (tapSeed (channel, ch.zone));
    // The order of draws is part of the pattern: the offset first, then a level and a sign per
    // tap. None depends on the room size, so a new size shifts the taps in time but keeps their
    // gains.
    const double offsetMs = random.next() * 0.95 + 0.15;

    double gains[numTaps];
    double energy = 0.0;

    for (int i = 0; i < numTaps; ++i)
    {
        // Later taps spread a little further apart, like a denser, larger room.
        const double t = (kBaseTapMs[i] * f * (1.0 + 0.06 * i) + offsetMs) * static_cast<double> (q);
        const double seconds = t < 1.5 ? 0.0015 : std::min (t, 105.0) * 0.001;
        // The extra sample is there because process writes before it reads, where a delay of 1
        // means no delay: 10 ms at 48 kHz becomes 481.
        ch.taps[static_cast<size_t> (i)].delaySamples = seconds * sampleRate + 1.0;

        const double envelope = std::exp (-0.11 * i);
        double g = (random.next() * 0.75 + 0.55) * envelope;

        if (random.next() < 0.5)
            g = -g;

        gains[i] = g;
        energy += g * g;
    }

    // Brings the squared gains to a sum of 1, so the draws don't change a channel's overall level;
    // an energy of 4 gives a scale of 0.5.
    const double scale = energy > 1.0e-9 ? 1.0 / std::sqrt (energy) : 0.0;

    for (int i = 0; i < numTaps; ++i)
        ch.taps[static_cast<size_t> (i)].gain = static_cast<float> (gains[i] * scale);
}

// Jumps to the size without a fade, ending any that runs. Returns true only when the taps were
// designed again.
bool EarlyReflectionBank::updateRoomSize (float newRoomSize) noexcept
{
    wantedRoomSize = newRoomSize;
    fadeDone = fadeLength;

    if (std::abs (newRoomSize - roomSize) < 1.0e-4)
        return false;

    // The clamp happens inside designTaps; the stored value is the one asked for.
    roomSize = newRoomSize;

    for (int k = 0; k < numChannels; ++k)
        designTaps (k);

    return true;
}

void EarlyReflectionBank::setRoomSize (float newRoomSize, bool glide) noexcept
{
    if (! glide || roomSize < 0.0f)
    {
        updateRoomSize (newRoomSize);
        return;
    }

    // During a fade this only replaces the waiting size, so of several requests the last one wins.
    wantedRoomSize = newRoomSize;

    if (! isCrossfading())
        startCrossfade();
}

bool EarlyReflectionBank::hasQueuedCrossfade() const noexcept
{
    return isCrossfading() && std::abs (wantedRoomSize - roomSize) >= 1.0e-4;
}

void EarlyReflectionBank::beginPiece() noexcept
{
    if (! isCrossfading())
        startCrossfade();
}

// Call once, after the piece's last channel; advancing between channels would put later ones
// further into the fade.
void EarlyReflectionBank::endPiece (int numSamples) noexcept
{
    fadeDone = std::min (fadeLength, fadeDone + std::max (numSamples, 0));
}

void EarlyReflectionBank::startCrossfade() noexcept
{
    if (std::abs (wantedRoomSize - roomSize) < 1.0e-4)
        return;

    // The old taps must be copied before designTaps overwrites them, and roomSize set before it is
    // read there.
    for (int k = 0; k < numChannels; ++k)
        channels[static_cast<size_t> (k)].fadingTaps = channels[static_cast<size_t> (k)].taps;

    roomSize = wantedRoomSize;

    for (int k = 0; k < numChannels; ++k)
        designTaps (k);

    fadeDone = 0;
}

EarlyReflectionBank::TapRead EarlyReflectionBank::tapReadOf (const WideDelayLine& line, const std::array<Tap, numTaps>& taps) noexcept
{
    TapRead read;

    for (size_t i = 0; i < taps.size(); ++i)
    {
        // The kernel gets delays already held within the ring, and the longest of them limits the
        // run length in process.
        read.delays[i] = line.clampDelay (taps[i].delaySamples);
        read.gains[i] = taps[i].gain;
        read.longest = std::max (read.longest, read.delays[i]);
    }

    return read;
}

void EarlyReflectionBank::process (int channel, const float* input, float* output, int numSamples) noexcept
{
    if (numSamples <= 0 || output == nullptr)
        return;

    if (channel < 0 || channel >= numChannels || input == nullptr
         || ! channels[static_cast<size_t> (channel)].active
         || ! channels[static_cast<size_t> (channel)].line.hasStorage())
    {
        // Nothing is written to the ring here, so a missing input leaves the line where it stood.
        std::fill (output, output + numSamples, 0.0f);
        return;
    }

    auto& ch = channels[static_cast<size_t> (channel)];
    auto& line = ch.line;
    const bool fading = isCrossfading();

    // While crossfading, both designs read the same ring: the old one into a
    // buffer of its own, then the new one, mixed with weight on the new one.
    const auto taps = tapReadOf (line, ch.taps);
    const auto fadingTaps = fading ? tapReadOf (line, ch.fadingTaps) : TapRead {};

    // Each run is written first and read after: a delay of one sample is the sample
    // just stored. A run stays short of overwriting what the longest tap still reads.
    const auto longest = std::max (taps.longest, fadingTaps.longest);
    // With a ring of 8192 and a longest tap of 5041 samples, a run may take 3147, or less if the
    // piece or the fade chunk is shorter. The lower bound of 1 keeps the loop moving.
    const int runLimit = std::clamp (line.size - static_cast<int> (longest) - 4, 1, fading ? fadeChunk : numSamples);

    for (int start = 0; start < numSamples;)
    {
        const int count = std::min (runLimit, numSamples - start);
        const int first = line.writeRun (input + start, count);

        if (fading)
            kernels->reflections (line.buffer.data(), line.size, line.mask, first, fadingTaps.delays, fadingTaps.gains,
                                  numTaps, fadingOutput.data(), count);

        kernels->reflections (line.buffer.data(), line.size, line.mask, first, taps.delays, taps.gains, numTaps,
                              output + start, count);

        // Weight 1 leaves the new design exactly, as the steady code gives it.
        if (fading)
            for (int n = 0; n < count; ++n)
            {
                // Counts from the fade's start across pieces and runs: with fadeDone at 480 of
                // 960, the piece's first sample weighs 481/960, about 0.501. The cap holds the new
                // design at 1 when the fade ends inside the piece.
                const auto weight = std::min (1.0, static_cast<double> (fadeDone + start + n + 1) / static_cast<double> (fadeLength));
                output[start + n] = static_cast<float> (static_cast<double> (fadingOutput[static_cast<size_t> (n)]) * (1.0 - weight)
                                                        + static_cast<double> (output[start + n]) * weight);
            }

        start += count;
    }
}

} // namespace kvnb
