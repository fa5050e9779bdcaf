/*
 * Synthesizes the audio that gets fed to the reverb, either a timed sequence of claps and noise
 * bursts or a one-sample impulse. The sequence is mixed additively into one cleared buffer, with
 * channels picked by the zone, azimuth and elevation that describeChannel reports. A single seeded
 * random generator runs through all the helpers, so adding, removing or reordering a call changes
 * the noise of everything after it.
 */
#include "DemoSignal.h"

#include <algorithm>
#include <cmath>

namespace kvnb::render
{

namespace
{
    /** A clap is a few bursts of band-limited noise a few milliseconds apart (the
        hands meeting at several points), the last one ringing longest. */
    void addClap (juce::AudioBuffer<float>& out, const juce::Array<int>& channels, double sampleRate,
                  double startSeconds, float gain, juce::Random& random)
    {
        // Start and decay time of each burst, paired by index; the decay is the time in which the
        // amplitude falls to 1/e.
        const double burstOffsetsMs[] { 0.0, 7.0, 15.0, 22.0 };
        const double burstDecayMs[] { 4.0, 4.0, 5.0, 18.0 };

        juce::IIRFilter bandPass;
        bandPass.setCoefficients (juce::IIRCoefficients::makeBandPass (sampleRate, 1400.0, 0.9));

        // 120 ms, or 5760 samples at 48 kHz. The block starts zeroed because the bursts are summed
        // into it.
        const auto length = static_cast<int> (0.12 * sampleRate);
        juce::HeapBlock<float> clap (static_cast<size_t> (length), true);

        for (int b = 0; b < 4; ++b)
        {
            const auto start = static_cast<int> (burstOffsetsMs[b] * 0.001 * sampleRate);
            const auto decay = burstDecayMs[b] * 0.001 * sampleRate;

            // Each burst runs to the end of the block, so its tail overlaps the later bursts
            // instead of being cut when the next one starts.
            for (int i = start; i < length; ++i)
            {
                const auto t = static_cast<double> (i - start);
                // Linear fade-in over 0.4 ms, about 19 samples at 48 kHz; the first sample of a
                // burst is therefore zero.
                const auto attack = std::min (1.0, t / (0.0004 * sampleRate));
                clap[i] += static_cast<float> ((random.nextDouble() * 2.0 - 1.0) * attack * std::exp (-t / decay));
            }
        }

        bandPass.processSamples (clap, length);

        const auto offset = static_cast<int> (startSeconds * sampleRate);

        // All channels get the same waveform and differ only in gain. The first entry of the list
        // is the loud one, so the caller's order matters: a gain of 0.7 gives 0.7 there and 0.385
        // elsewhere.
        for (auto c : channels)
        {
            // Centre loudest, the sides a little softer, like a clap in front of the listener.
            const auto channelGain = gain * (channels.size() > 1 && c != channels[0] ? 0.55f : 1.0f);

            for (int i = 0; i < length && offset + i < out.getNumSamples(); ++i)
                out.addSample (c, offset + i, clap[i] * channelGain);
        }
    }

    /** A short burst of softened noise with raised-cosine ends. */
    void addNoiseBurst (juce::AudioBuffer<float>& out, int channel, double sampleRate, double startSeconds,
                        double lengthSeconds, float gain, juce::Random& random)
    {
        const auto offset = static_cast<int> (startSeconds * sampleRate);
        const auto length = static_cast<int> (lengthSeconds * sampleRate);
        const auto ramp = std::max (1, static_cast<int> (0.01 * sampleRate));
        float lowPassed = 0.0f;

        for (int i = 0; i < length && offset + i < out.getNumSamples(); ++i)
        {
            // Rises from 0 to 1 over the first 10 ms and falls back to 0 at the last sample. The
            // cosine below rounds it: 0 stays 0, 0.5 stays 0.5 and 1 stays 1, but the corners
            // become smooth.
            const auto edge = std::min ({ 1.0, static_cast<double> (i) / ramp, static_cast<double> (length - 1 - i) / ramp });
            const auto window = static_cast<float> (0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * edge));
            const auto white = random.nextFloat() * 2.0f - 1.0f;
            lowPassed += (white - lowPassed) * 0.35f;   // tilt towards a warmer, pinker noise
            out.addSample (channel, offset + i, (0.5f * white + lowPassed) * window * gain);
        }
    }
}

juce::AudioBuffer<float> makeDemoSignal (Layout layout, double sampleRate)
{
    const auto numChannels = channelCountOf (layout);
    juce::AudioBuffer<float> out (numChannels, static_cast<int> (4.5 * sampleRate));
    out.clear();

    juce::Random random (0x6b766e62);

    // The front speakers for the claps: centre first where there is one.
    juce::Array<int> front;

    for (int c = 0; c < numChannels; ++c)
    {
        const auto info = describeChannel (layout, c);

        if (info.active && info.zone == 0)
        {
            // A speaker within one degree of straight ahead goes to the front of the list, where
            // addClap gives full gain. Without one, the first front channel in layout order takes
            // that place.
            if (std::abs (info.azimuthDeg) < 1.0f)
                front.insert (0, c);
            else
                front.add (c);
        }
    }

    addClap (out, front, sampleRate, 0.1, 0.7f, random);

    // Bursts round the room, speaker by speaker in azimuth order, ear level first.
    juce::Array<int> ring;

    for (int c = 0; c < numChannels; ++c)
        if (describeChannel (layout, c).active)
            ring.add (c);

    std::sort (ring.begin(), ring.end(), [layout] (int a, int b)
    {
        const auto ia = describeChannel (layout, a);
        const auto ib = describeChannel (layout, b);
        // Maps negative azimuths to the far end of the circle, -30 becoming 330, so the order
        // starts at 0 and goes round once without jumping back.
        auto around = [] (const ChannelInfo& i) { return i.azimuthDeg < 0.0f ? 360.0f + i.azimuthDeg : i.azimuthDeg; };
        return ia.elevationDeg != ib.elevationDeg ? ia.elevationDeg < ib.elevationDeg : around (ia) < around (ib);
    });

    // The bursts share 2.4 s however many speakers there are. With 16, they start 0.15 s apart and
    // last 0.12 s; with 2, they start 1.2 s apart and last the full 0.16 s. The last one ends
    // before 3.0 s, clear of the second clap.
    const auto spacing = 2.4 / std::max (1, ring.size());

    for (int i = 0; i < ring.size(); ++i)
        addNoiseBurst (out, ring[i], sampleRate, 0.6 + i * spacing, std::min (0.16, spacing * 0.8), 0.3f, random);

    addClap (out, front, sampleRate, 3.4, 0.7f, random);
    return out;
}

juce::AudioBuffer<float> makeUnitImpulse (Layout layout, int channel)
{
    juce::AudioBuffer<float> impulse (channelCountOf (layout), 1);
    impulse.clear();

    // An out-of-range channel leaves the buffer silent instead of failing.
    if (channel >= 0 && channel < impulse.getNumChannels())
        impulse.setSample (channel, 0, 1.0f);

    return impulse;
}

} // namespace kvnb::render
