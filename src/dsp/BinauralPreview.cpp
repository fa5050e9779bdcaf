#include "BinauralPreview.h"

#include "MathConstants.h"
#include "SignalScan.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kvnb
{

namespace
{
    constexpr double kMaxInterauralDelaySec = 0.00065;
    constexpr double kEarGain = 0.8;   // headroom for the sum of up to twelve speakers
}

void BinauralPreview::configure (double newSampleRate, Layout layout, int maxBlockSize, const SimdKernels& kernelsToUse)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    numLayoutChannels = channelCountOf (layout);

    const auto sr = sampleRate;
    const auto shadowCorner = std::min (0.45 * sr, 1400.0);
    const auto shadowCoefficient = std::clamp (1.0 - std::exp (-2.0 * kPi * shadowCorner / sr), 1.0e-5, 1.0);

    for (int k = 0; k < kMaxChannels; ++k)
    {
        const auto info = describeChannel (layout, k);
        auto& ch = channels[static_cast<size_t> (k)];

        ch.active = info.active && k < numLayoutChannels;
        ch.line.allocate (static_cast<int> (sr * 0.004) + 24);

        const auto s = std::sin (info.azimuthDeg * kPi / 180.0);   // positive to the right

        ch.gainLeft = 0.3 + 0.7 * (1.0 - s) / 2.0;
        ch.gainRight = 0.3 + 0.7 * (1.0 + s) / 2.0;

        ch.delayLeft = ch.line.clampDelay (1.0 + sr * kMaxInterauralDelaySec * std::max (s, 0.0));
        ch.delayRight = ch.line.clampDelay (1.0 + sr * kMaxInterauralDelaySec * std::max (-s, 0.0));

        ch.shadowLeft = 0.85 * std::max (s, 0.0);
        ch.shadowRight = 0.85 * std::max (-s, 0.0);
        ch.shadowCoefficient = shadowCoefficient;

        // About 4 dB of presence per 45 degrees up, at most 6 dB.
        const auto rise = info.elevationDeg / 45.0;
        const auto boostDb = rise >= 0.0 ? std::min (rise, 1.5) * 4.0 : 0.0;
        ch.peak = biquad::peak (sr, 7500.0, 1.25, boostDb);

        ch.inputGain = info.elevationDeg > 1.0f ? 0.92f : 1.0f;
    }

    const auto bufferLength = static_cast<size_t> (std::max (maxBlockSize, 1));
    earLeft.assign (bufferLength, 0.0f);
    earRight.assign (bufferLength, 0.0f);

    stride = static_cast<int> (bufferLength);
    filtered.assign (bufferLength * kMaxChannels, 0.0f);
    readLeft.assign (bufferLength * kMaxChannels, 0.0f);
    readRight.assign (bufferLength * kMaxChannels, 0.0f);
    kernels = &kernelsToUse;

    glide.setLength (static_cast<int> (std::lround (0.02 * sr)));
    wetPath.assign (bufferLength, 0.0);
    wetShare.assign (bufferLength, 0.0f);
    dryShare.assign (bufferLength, 0.0f);

    reset();
}

void BinauralPreview::reset() noexcept
{
    clearHistory();
    mix = 0.0;
    on = started = switched = false;
    glide.snapTo (0.0);
}

void BinauralPreview::clearHistory() noexcept
{
    for (auto& ch : channels)
    {
        ch.line.clear();
        ch.peakState.reset();
        ch.shadowStateLeft = ch.shadowStateRight = 0.0;
    }
}

void BinauralPreview::setOn (bool isOn) noexcept
{
    if (! started)
    {
        started = true;
        on = isOn;
        return;
    }

    if (isOn == on)
        return;

    on = isOn;

    if (! switched)
    {
        switched = true;
        glide.snapTo (mix);
    }

    // Faded out, the render stopped and the lines still hold what played when it
    // last ran: they must not sound again.
    if (mix == 0.0 && ! glide.isMoving())
        clearHistory();

    glide.moveTo (on ? 1.0 : 0.0);
}

bool BinauralPreview::advanceMix (int numSamples) noexcept
{
    if (! switched)
    {
        // The start-up fade: a 20 ms time constant, one step a piece.
        const auto target = on ? 1.0 : 0.0;
        const auto piecesPerSecond = numSamples > 0 ? sampleRate / numSamples : 0.0;
        const auto b = piecesPerSecond > 0.0 ? 1.0 - std::exp (-1.0 / (piecesPerSecond * 0.02)) : 1.0;
        mix += b * (target - mix);
        return false;
    }

    if (! glide.isMoving())
        return false;

    const auto length = std::clamp (numSamples, 0, static_cast<int> (wetPath.size()));
    glide.fill (wetPath.data(), length);
    mix = glide.value;

    for (size_t n = 0; n < static_cast<size_t> (length); ++n)
    {
        wetShare[n] = static_cast<float> (wetPath[n]);
        dryShare[n] = static_cast<float> (1.0 - wetPath[n]);
    }

    return true;
}

void BinauralPreview::renderEars (float* const* outputs, int count, int length) noexcept
{
    // The presence filters of all channels side by side.
    std::array<SectionLane, kMaxChannels> lanes;
    std::array<int, kMaxChannels> used {};
    int numUsed = 0;

    for (int k = 0; k < count; ++k)
    {
        auto& ch = channels[static_cast<size_t> (k)];
        const auto* in = outputs[k];

        if (! ch.active || in == nullptr || ! ch.line.hasStorage())
            continue;

        auto* signal = filtered.data() + k * stride;
        std::copy (in, in + length, signal);

        const auto i = static_cast<size_t> (numUsed);
        lanes[i] = { signal, static_cast<double> (ch.inputGain), ch.peak, {}, &ch.peakState, nullptr };
        used[i] = k;
        ++numUsed;
    }

    kernels->sections (lanes.data(), numUsed, length, false, 0.0);

    // Each line takes its filtered signal, then both ears read it; in runs short
    // enough that no read reaches a slot a later write of the run replaces.
    for (int u = 0; u < numUsed; ++u)
    {
        const auto k = used[static_cast<size_t> (u)];
        auto& ch = channels[static_cast<size_t> (k)];
        auto& line = ch.line;
        const auto* y = filtered.data() + k * stride;
        const auto runLimit = std::max (1, line.size - static_cast<int> (std::max (ch.delayLeft, ch.delayRight)) - 4);

        for (int start = 0; start < length;)
        {
            const auto run = std::min (length - start, runLimit);
            const auto first = line.writeRun (y + start, run);
            kernels->readTap (line.buffer.data(), line.size, line.mask, first, ch.delayLeft, readLeft.data() + k * stride + start, run);
            kernels->readTap (line.buffer.data(), line.size, line.mask, first, ch.delayRight, readRight.data() + k * stride + start, run);
            start += run;
        }
    }

    // Each read becomes its channel's contribution to the ear: through the head
    // shadow on the far side, whose recurrences run side by side so their latencies
    // overlap, and straight on the near side.
    std::array<ShadowLane, 2 * kMaxChannels> shaded;
    int numShaded = 0;

    for (int u = 0; u < numUsed; ++u)
    {
        const auto k = used[static_cast<size_t> (u)];
        auto& ch = channels[static_cast<size_t> (k)];
        const ShadowLane sides[] = { { readLeft.data() + k * stride, &ch.shadowStateLeft, ch.shadowCoefficient, ch.shadowLeft, ch.gainLeft * kEarGain },
                                     { readRight.data() + k * stride, &ch.shadowStateRight, ch.shadowCoefficient, ch.shadowRight, ch.gainRight * kEarGain } };

        for (const auto& side : sides)
        {
            if (side.share > 1.0e-4)
            {
                shaded[static_cast<size_t> (numShaded++)] = side;
                continue;
            }

            for (int n = 0; n < length; ++n)
                side.signal[n] = static_cast<float> (static_cast<double> (side.signal[n]) * side.gain);
        }
    }

    kernels->shadows (shaded.data(), numShaded, length);

    // The ear sums, a channel at a time in channel order, every sample on its own.
    for (int u = 0; u < numUsed; ++u)
    {
        const auto k = used[static_cast<size_t> (u)];
        const auto* left = readLeft.data() + k * stride;
        const auto* right = readRight.data() + k * stride;

        for (int n = 0; n < length; ++n)
        {
            earLeft[static_cast<size_t> (n)] += left[n];
            earRight[static_cast<size_t> (n)] += right[n];
        }
    }
}

float BinauralPreview::limit (float v) noexcept
{
    constexpr float knee = 0.9f;
    constexpr float range = 1.0f - knee;   // 0.100000024 in single precision
    const auto magnitude = std::abs (v);

    if (magnitude <= knee)
        return v;

    return std::copysign (knee + range * std::tanh ((magnitude - knee) / range), v);
}

void BinauralPreview::render (float* const* outputs, int numChannels, int numSamples) noexcept
{
    const auto gliding = advanceMix (numSamples);
    const auto length = std::min (numSamples, static_cast<int> (earLeft.size()));

    if ((mix <= 1.0e-4 && ! gliding) || numChannels <= 1 || length <= 0)
        return;

    std::fill_n (earLeft.begin(), length, 0.0f);
    std::fill_n (earRight.begin(), length, 0.0f);

    const auto count = std::min (numChannels, kMaxChannels);

    renderEars (outputs, count, length);
    blend (outputs, count, length, gliding);
}

void BinauralPreview::blend (float* const* outputs, int count, int length, bool gliding) noexcept
{
    const auto wet = static_cast<float> (mix);
    const auto dry = static_cast<float> (1.0 - mix);
    const auto* wetAt = wetShare.data();
    const auto* dryAt = dryShare.data();

    for (int c = 0; c < count; ++c)
    {
        auto* out = outputs[c];

        if (out == nullptr)
            continue;

        const float* ear = c == 0 ? earLeft.data() : (c == 1 ? earRight.data() : nullptr);

        // The blend in one pass the compiler can widen, then the limiter where it is
        // not transparent: only a channel with a sample past the knee (or not a
        // number) needs the sample-by-sample look. While the mix glides, its shares
        // for each sample in the same arithmetic.
        if (gliding && ear != nullptr)
            for (int n = 0; n < length; ++n)
                out[n] = out[n] * dryAt[n] + ear[n] * wetAt[n];
        else if (gliding)
            for (int n = 0; n < length; ++n)
                out[n] = out[n] * dryAt[n] + 0.0f * wetAt[n];
        else if (ear != nullptr)
            for (int n = 0; n < length; ++n)
                out[n] = out[n] * dry + ear[n] * wet;
        else
            for (int n = 0; n < length; ++n)
                out[n] = out[n] * dry + 0.0f * wet;

        if (float peak; peakWithin (out, length, 0.9f, peak))
            continue;

        for (int n = 0; n < length; ++n)
            if (! (std::abs (out[n]) <= 0.9f))
                out[n] = limit (out[n]);
    }
}

} // namespace kvnb
