/*
 * Loads a VST3 plug-in on 7.1.4 and plays a sine tone through it block by block, changing named
 * parameters at chosen blocks. Callers load an instance first, may read its current values to
 * build the step back, and then render. Failures travel through the shared error string beside an
 * empty or shortened result, so callers check that string. The message loop is turned by hand
 * here, before preparing and, in real-time mode, after each block from the first change on.
 */
#include "HostedTone.h"

#include "dsp/MathConstants.h"

#include <chrono>
#include <cmath>

namespace kvnb::clicks
{

namespace
{
    // The match is exact and the first hit wins. The pointer returned belongs to the plug-in, so
    // it must not outlive the instance.
    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const std::string& name)
    {
        for (auto* p : plugin.getParameters())
            if (p->getName (128) == juce::String (name))
                return p;

        return nullptr;
    }

    // Stops at the first unknown name; changes listed before it have already been set by then.
    bool apply (juce::AudioPluginInstance& plugin, const std::vector<ParameterChange>& changes, juce::String& error)
    {
        for (const auto& change : changes)
        {
            auto* p = findParameter (plugin, change.name);

            if (p == nullptr)
            {
                error = "the plug-in has no parameter named \"" + juce::String (change.name) + "\"";
                return false;
            }

            p->setValue (change.value);
        }

        return true;
    }

    /** Lets the host's message loop turn until the time given. */
    void pumpUntil (std::chrono::steady_clock::time_point deadline)
    {
        // Slices of 1 ms keep the overshoot small. A deadline already past returns at once without
        // dispatching anything.
        while (std::chrono::steady_clock::now() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
}

std::unique_ptr<juce::AudioPluginInstance> loadOn714 (juce::VST3PluginFormat& format, const juce::String& bundle,
                                                      const ToneRender& settings, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle);

    if (found.isEmpty())
    {
        error = "no VST3 plug-in in " + bundle;
        return {};
    }

    auto plugin = format.createInstanceFromDescription (*found[0], settings.sampleRate, settings.blockSize, error);

    if (plugin == nullptr)
        return {};

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::create7point1point4());
    layout.outputBuses.add (juce::AudioChannelSet::create7point1point4());

    // The layout is requested only where it differs, and before renderTone prepares the plug-in,
    // since buses are not to change while it is prepared.
    if (plugin->getBusesLayout() != layout && ! plugin->setBusesLayout (layout))
    {
        error = bundle + " refuses 7.1.4";
        return {};
    }

    return plugin;
}

// An unknown name is left out and the loop goes on, so the result can be shorter than the request
// and error names the last one missing.
std::vector<ParameterChange> currentValues (juce::AudioPluginInstance& plugin, const std::vector<ParameterChange>& names,
                                            juce::String& error)
{
    std::vector<ParameterChange> values;

    for (const auto& named : names)
    {
        if (auto* p = findParameter (plugin, named.name))
            values.push_back ({ named.name, p->getValue() });
        else
            error = "the plug-in has no parameter named \"" + juce::String (named.name) + "\"";
    }

    return values;
}

Recording renderTone (juce::AudioPluginInstance& plugin, const ToneRender& settings,
                      const std::vector<ParameterChange>& startValues, const std::vector<BlockChanges>& schedule,
                      juce::String& error)
{
    using Clock = std::chrono::steady_clock;

    if (! apply (plugin, startValues, error))
        return {};

    // The host's message loop hands the start values to the plug-in's controller, so
    // prepareToPlay already sees them.
    pumpUntil (Clock::now() + std::chrono::milliseconds (50));
    plugin.prepareToPlay (settings.sampleRate, settings.blockSize);

    // processBlock works in place, so the buffer needs the larger of the two channel counts;
    // channels beyond the inputs are fed silence.
    const auto numChannels = std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    const auto blockSize = settings.blockSize;
    Recording output (static_cast<size_t> (numChannels), std::vector<float> (static_cast<size_t> (settings.numBlocks * blockSize)));
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;

    const auto blockDuration = std::chrono::duration<double> (blockSize / settings.sampleRate);
    const auto cyclesPerSample = settings.frequencyHz / settings.sampleRate;
    auto next = schedule.begin();
    auto pacedSince = Clock::time_point {};
    int pacedBlocks = 0;

    for (int b = 0; b < settings.numBlocks; ++b)
    {
        for (int n = 0; n < blockSize; ++n)
        {
            // The phase from the whole sample count, so no error accumulates.
            const auto sample = static_cast<long> (b) * blockSize + n - settings.onsetSample;
            // Taking the fraction of a cycle keeps the sine's argument below one turn: at 440 Hz
            // and 48 kHz, sample 1200 is 11 whole cycles and lands on phase zero again.
            const auto x = sample < 0 ? 0.0f
                                      : settings.amplitude * static_cast<float> (std::sin (kTwoPi * std::fmod (static_cast<double> (sample) * cyclesPerSample, 1.0)));

            for (int c = 0; c < numChannels; ++c)
                block.setSample (c, n, c < plugin.getTotalNumInputChannels() ? x : 0.0f);
        }

        // The schedule must be in ascending block order, because next only moves forward. Entries
        // sharing a block are applied in turn, and those beyond the last block are never reached.
        for (; next != schedule.end() && next->block <= b; ++next)
        {
            if (! apply (plugin, next->changes, error))
                return {};

            if (settings.realTime && pacedSince == Clock::time_point {})
                pacedSince = Clock::now();
        }

        plugin.processBlock (block, midi);

        for (int c = 0; c < numChannels; ++c)
            std::copy (block.getReadPointer (c), block.getReadPointer (c) + blockSize,
                       output[static_cast<size_t> (c)].begin() + static_cast<long> (b) * blockSize);

        // Each deadline counts from the first change, not from the previous block, so a slow block
        // does not delay later ones: with 512 samples at 48 kHz, the third paced block ends 32 ms
        // after it.
        if (pacedSince != Clock::time_point {})
            pumpUntil (pacedSince + std::chrono::duration_cast<Clock::duration> (blockDuration * ++pacedBlocks));
    }

    plugin.releaseResources();
    return output;
}

} // namespace kvnb::clicks
