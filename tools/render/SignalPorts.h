#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace kvnb::render
{

/** Where the renderer takes its input from: blocks in the processor's channel
    order, one after the other. */
class SignalSource
{
public:
    virtual ~SignalSource() = default;

    virtual juce::int64 getLengthInSamples() const = 0;

    /** Fills the first numSamples of every channel of the block with the next input. */
    virtual juce::Result read (juce::AudioBuffer<float>& block, int numSamples) = 0;
};

/** Where the renderer puts its output, in the processor's channel order. */
class SignalSink
{
public:
    virtual ~SignalSink() = default;

    virtual juce::Result write (const juce::AudioBuffer<float>& block, int numSamples) = 0;
};

/** A signal held in memory: a generated test signal or a unit impulse. */
class BufferSource : public SignalSource
{
public:
    explicit BufferSource (juce::AudioBuffer<float> signal) : buffer (std::move (signal)) {}

    juce::int64 getLengthInSamples() const override   { return buffer.getNumSamples(); }

    juce::Result read (juce::AudioBuffer<float>& block, int numSamples) override
    {
        const auto available = juce::jlimit (0, numSamples, buffer.getNumSamples() - position);
        block.clear (0, numSamples);

        for (int c = 0; c < juce::jmin (block.getNumChannels(), buffer.getNumChannels()); ++c)
            block.copyFrom (c, 0, buffer, c, position, available);

        position += available;
        return juce::Result::ok();
    }

private:
    juce::AudioBuffer<float> buffer;
    int position = 0;
};

/** Keeps everything written, for measuring an impulse response. */
class BufferSink : public SignalSink
{
public:
    explicit BufferSink (int numChannels) : channels (static_cast<size_t> (numChannels)) {}

    juce::Result write (const juce::AudioBuffer<float>& block, int numSamples) override
    {
        for (size_t c = 0; c < channels.size(); ++c)
        {
            const auto* samples = block.getReadPointer (static_cast<int> (c));
            channels[c].insert (channels[c].end(), samples, samples + numSamples);
        }

        return juce::Result::ok();
    }

    const std::vector<std::vector<float>>& getChannels() const noexcept   { return channels; }

private:
    std::vector<std::vector<float>> channels;
};

/** Hands every block to two sinks. */
class TeeSink : public SignalSink
{
public:
    TeeSink (SignalSink& a, SignalSink& b) : first (a), second (b) {}

    juce::Result write (const juce::AudioBuffer<float>& block, int numSamples) override
    {
        auto result = first.write (block, numSamples);
        return result.wasOk() ? second.write (block, numSamples) : result;
    }

private:
    SignalSink& first;
    SignalSink& second;
};

} // namespace kvnb::render
