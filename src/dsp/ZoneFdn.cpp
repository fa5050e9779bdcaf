#include "ZoneFdn.h"

#include "../ParameterRanges.h"
#include "DelayLine.h"
#include "HashRandom.h"
#include "MathConstants.h"
#include "SineTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kvnb
{

namespace
{
    // Mutually prime lengths at 48 kHz, so the loops' echoes never line up.
    constexpr double baseLineLength[ZoneFdn::numLines] = { 1559.0, 1861.0, 2039.0, 2203.0, 2423.0, 2659.0, 2887.0, 3121.0 };

    constexpr auto lineCount = static_cast<size_t> (ZoneFdn::numLines);
    constexpr auto outputCount = static_cast<size_t> (ZoneFdn::maxOutputs);

    uint32_t lineSeed (int zone) noexcept
    {
        return (((static_cast<uint32_t> (zone) + 1u) * 0x85EBCA77u) & 0xFFFFFFFEu) ^ 0x51ED270Bu;
    }

    uint32_t outputTapSeed (int zone, int output) noexcept
    {
        const auto z = (static_cast<uint32_t> (zone) + 1u) * 0x165667B1u;
        const auto c = (static_cast<uint32_t> (output) + 1u) * 0x27D4EB2Fu;
        return ((z ^ c) & 0xFFFFFFFEu) ^ 0x7F4A7C15u;
    }
}

double ZoneFdn::zoneStretch (int zoneIndex) noexcept
{
    static constexpr double stretches[] = { 1.0, 1.061, 1.128, 1.173 };
    return stretches[std::clamp (zoneIndex, 0, 3)];
}

void ZoneFdn::prepare (double newSampleRate, int zoneIndex, const SimdKernels& kernelsToUse)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    zone = zoneIndex;

    // Room for the longest line at the largest room size.
    const int maxLength = static_cast<int> (sampleRate * 3121.0 / 48000.0 * (zoneStretch (zone) * 1.5)) + 24;

    lineSize = DelayLine::sizeFor (maxLength);

    for (auto& line : lines)
        line.assign (static_cast<size_t> (lineSize), 0.0f);

    HashRandom lineRandom (lineSeed (zone));

    for (size_t k = 0; k < lineCount; ++k)
    {
        inputSign[k] = lineRandom.next() < 0.5 ? -1.0f : 1.0f;
        lfoPhase[k] = lineRandom.next();
        lfoIncrement[k] = (lineRandom.next() * 0.115 + 0.043) / sampleRate;   // 0.043 to 0.158 Hz
        lfoDepth[k] = (lineRandom.next() * 0.35 + 0.25) * 0.001 * sampleRate;  // 0.25 to 0.60 ms
    }

    for (size_t c = 0; c < outputCount; ++c)
    {
        HashRandom tapRandom (outputTapSeed (zone, static_cast<int> (c)));
        double raw[numLines];
        double energy = 0.0;

        // A checkerboard bias keeps neighbouring outputs apart; each row has unit length.
        for (size_t k = 0; k < lineCount; ++k)
        {
            raw[k] = 2.0 * tapRandom.next() - 1.0 + ((c + k) % 2u == 0 ? 0.55 : -0.55);
            energy += raw[k] * raw[k];
        }

        const double scale = energy > 1.0e-9 ? 1.0 / std::sqrt (energy) : 0.0;

        for (size_t k = 0; k < lineCount; ++k)
            outputTaps[c][k] = static_cast<float> (raw[k] * scale);
    }

    // A move of the tuning takes 20 ms.
    const auto moveLength = static_cast<int> (std::lround (0.02 * sampleRate));

    tuningGlide.length = tuningGlide.done = std::max (1, moveLength);
    tuningGlide.step = 1.0 / static_cast<double> (tuningGlide.length);
    tuningGlide.from.fill (0.0);
    tuningGlide.to.fill (0.0);
    tuningGlide.from[numLines] = tuningGlide.to[numLines] = damping;
    lengthFade.setLength (moveLength);
    lengthFade.snapTo (1.0);

    reset();

    // Untuned: silent until the first retune, which the cache below forces to run.
    feedbackGain.fill (0.0);
    cachedRoomSize = cachedHighCut = cachedDecay = -1.0f;

    sine = SineTable::instance().data();   // built here rather than on the audio thread's first sample
    kernels = &kernelsToUse;
}

void ZoneFdn::reset() noexcept
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);

    position = 0;
    dampState.fill (0.0);

    // No history left to move through: the tuning is where it was going.
    currentDelay = fadingDelay = targetDelay;
    lengthFade.snapTo (1.0);

    tuningGlide.from = tuningGlide.to;
    tuningGlide.done = tuningGlide.length;
    std::copy_n (tuningGlide.to.begin(), numLines, feedbackGain.begin());
    damping = tuningGlide.to[numLines];
}

bool ZoneFdn::retune (float roomSize, float highCutHz, double decaySeconds, bool glide) noexcept
{
    // The effective decay (the zone's time scaled by the master) is held to the
    // reverb time's range too; in double, then as a float, as the cache keeps it.
    const auto& times = ranges::reverbTimeSec;
    const float rs = std::clamp (roomSize, ranges::roomSize.start, ranges::roomSize.end);
    const float hc = std::clamp (highCutHz, ranges::highCutHz.start, ranges::highCutHz.end);
    const float t60 = static_cast<float> (std::clamp (decaySeconds, static_cast<double> (times.start), static_cast<double> (times.end)));

    if (std::abs (rs - cachedRoomSize) <= 1.0e-4
        && std::abs (hc - cachedHighCut) <= 0.01
        && std::abs (t60 - cachedDecay) <= 1.0e-4)
        return false;

    // An untuned network has nothing to move from.
    const bool atOnce = ! glide || cachedRoomSize < 0.0f;

    cachedRoomSize = rs;
    cachedHighCut = hc;
    cachedDecay = t60;

    const double scale = static_cast<double> (rs) * zoneStretch (zone);
    const double longest = static_cast<double> (lineSize - 8);

    std::array<double, TuningGlide::lanes> tuning;

    for (size_t k = 0; k < lineCount; ++k)
    {
        double d = sampleRate * baseLineLength[k] / 48000.0 * scale;
        d = d < 16.0 ? 16.0 : std::min (d, longest);
        targetDelay[k] = d;

        // Each pass through a line of d samples loses its share of 60 dB per t60 seconds.
        tuning[k] = std::pow (10.0, -3.0 * d / sampleRate / static_cast<double> (t60));
    }

    const double f = 1.6 * static_cast<double> (hc);
    const double corner = f < 1200.0 ? 1200.0 : std::min (f, 16000.0);
    tuning[numLines] = std::min (std::max (1.0 - std::exp (-kTwoPi * corner / sampleRate), 1.0e-4), 1.0);

    if (atOnce)
    {
        tuningGlide.from = tuningGlide.to = tuning;
        tuningGlide.done = tuningGlide.length;
        std::copy_n (tuning.begin(), numLines, feedbackGain.begin());
        damping = tuning[numLines];
        currentDelay = fadingDelay = targetDelay;
        lengthFade.snapTo (1.0);
        return true;
    }

    // From the values in force, which a glide under way has reached so far.
    for (size_t lane = 0; lane < TuningGlide::lanes; ++lane)
        tuningGlide.from[lane] = lane < lineCount ? feedbackGain[lane] : damping;

    tuningGlide.to = tuning;
    tuningGlide.done = 0;

    // New lengths wait for a crossfade under way to end.
    if (! lengthFade.isMoving())
        startQueuedCrossfade();

    return true;
}

void ZoneFdn::startQueuedCrossfade() noexcept
{
    if (currentDelay == targetDelay)
        return;

    fadingDelay = currentDelay;
    currentDelay = targetDelay;
    lengthFade.snapTo (0.0);
    lengthFade.moveTo (1.0);
}

void ZoneFdn::process (float input, float* outputs, int numOutputs) noexcept
{
    float* out[maxOutputs] {};

    for (int j = 0; j < std::clamp (numOutputs, 0, maxOutputs); ++j)
        out[j] = outputs + j;

    process (&input, out, numOutputs, 1);
}

void ZoneFdn::process (const float* input, float* const* outputs, int numOutputs, int numSamples) noexcept
{
    numOutputs = std::clamp (numOutputs, 0, maxOutputs);

    if (numSamples <= 0)
        return;

    if (lines[0].empty())
    {
        // Unprepared: silence, with the modulation running on as if it were heard.
        for (int j = 0; j < numOutputs; ++j)
            std::fill_n (outputs[j], numSamples, 0.0f);

        for (size_t k = 0; k < lineCount; ++k)
            for (int n = 0; n < numSamples; ++n)
            {
                const double phase = lfoPhase[k] + lfoIncrement[k];
                lfoPhase[k] = phase >= 1.0 ? phase - 1.0 : phase;
            }

        return;
    }

    for (int done = 0; done < numSamples;)
    {
        float* out[maxOutputs] {};

        for (int j = 0; j < numOutputs; ++j)
            out[j] = outputs[j] + done;

        const int left = numSamples - done;

        if (! isMoving())
        {
            runKernels (input + done, out, numOutputs, left, false, false);
            return;
        }

        // Until the crossfade ends or the glide arrives; from there the kernels
        // take what follows (a crossfade that waited, the glide, or the steady run).
        const int count = std::min ({ left, glideChunk, lengthFade.isMoving() ? lengthFade.remaining()
                                                                              : tuningGlide.length - tuningGlide.done });
        runGliding (input + done, out, numOutputs, count);
        done += count;
    }
}

void ZoneFdn::runGliding (const float* input, float* const* outputs, int numOutputs, int numSamples) noexcept
{
    // The values TuningGlide::at gives sample by sample, one row of
    // eight gains a sample.
    const auto& glide = tuningGlide;
    std::array<double, TuningGlide::lanes> rise;

    for (size_t lane = 0; lane < TuningGlide::lanes; ++lane)
        rise[lane] = glide.to[lane] - glide.from[lane];

    for (int n = 0; n < numSamples; ++n)
    {
        const int taken = glide.done + n + 1;
        auto* row = feedbackPath.data() + static_cast<size_t> (n) * lineCount;
        auto& dampingAt = dampingPath[static_cast<size_t> (n)];

        if (taken >= glide.length)
        {
            std::copy_n (glide.to.begin(), numLines, row);
            dampingAt = glide.to[numLines];
            continue;
        }

        const double share = static_cast<double> (taken) * glide.step;

        for (size_t k = 0; k < lineCount; ++k)
            row[k] = glide.from[k] + rise[k] * share;

        dampingAt = glide.from[numLines] + rise[numLines] * share;
    }

    tuningGlide.done = std::min (tuningGlide.length, tuningGlide.done + numSamples);
    std::copy_n (feedbackPath.data() + static_cast<size_t> (numSamples - 1) * lineCount, numLines, feedbackGain.begin());
    damping = dampingPath[static_cast<size_t> (numSamples - 1)];

    const bool fading = lengthFade.isMoving();

    if (fading)
        lengthFade.fill (fadeWeights.data(), numSamples);

    runKernels (input, outputs, numOutputs, numSamples, true, fading);

    // A tuning that came during the crossfade follows from the next sample.
    if (fading && ! lengthFade.isMoving())
        startQueuedCrossfade();
}

void ZoneFdn::runKernels (const float* input, float* const* outputs, int numOutputs, int numSamples,
                          bool gliding, bool fading) noexcept
{
    ZoneNetworkView view;

    for (size_t k = 0; k < lineCount; ++k)
        view.lines[k] = lines[k].data();

    view.size = lineSize;
    view.mask = lineSize - 1;
    view.position = position;
    view.currentDelay = currentDelay.data();
    view.lfoPhase = lfoPhase.data();
    view.lfoIncrement = lfoIncrement.data();
    view.lfoDepth = lfoDepth.data();
    view.dampState = dampState.data();
    view.feedbackGain = feedbackGain.data();
    view.outputTaps = outputTaps[0].data();
    view.inputSign = inputSign.data();
    view.sine = sine;
    view.damping = damping;
    view.outputGain = outputGain;
    view.feedbackPath = gliding ? feedbackPath.data() : nullptr;
    view.dampingPath = gliding ? dampingPath.data() : nullptr;
    view.fadingDelay = fading ? fadingDelay.data() : nullptr;
    view.fadeWeight = fading ? fadeWeights.data() : nullptr;

    kernels->zoneNetwork (view, input, outputs, numOutputs, numSamples);
    position = view.position;
}

} // namespace kvnb
