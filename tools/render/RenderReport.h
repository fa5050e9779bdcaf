#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ImpulseAnalysis.h"
#include "Layout.h"
#include "dsp/MeterReadings.h"

#include <vector>

namespace kvnb::render
{

/** Builds the JSON report: plain values keyed by speaker and zone names, with
    null for a figure that could not be measured. */
class RenderReport
{
public:
    RenderReport (const juce::String& mode, Layout layout, double sampleRate, int blockSize);

    /** The settings the render ran with: the preset box and every parameter. */
    void addSettings (juce::AudioProcessor& processor);

    void addFiles (const juce::String& key, const juce::StringArray& paths);
    void addValue (const juce::String& key, const juce::var& value);
    void addNumber (const juce::String& key, double value, int decimals);

    /** The meter values the plug-in published, as its editor would show them. */
    void addMeters (const juce::String& key, const MeterReadings& meters);

    /** Whole-render peaks the tool measured itself, per speaker (linear in, dBFS out). */
    void addPeaks (const juce::String& key, const std::vector<float>& peaks);

    /** One measured impulse response: the channel it was fed into, the decay
        figures of every output channel and the meters at its end. */
    void addImpulseResponse (const juce::String& inputChannel, const juce::String& file,
                             const std::vector<DecayMeasures>& perOutputChannel, const MeterReadings& meters);

    /** Decay figures of the zone sums drawn in the plot. */
    void addZoneDecay (const juce::String& zone, const DecayMeasures& measures);

    juce::String toJson() const;
    juce::Result write (const juce::File& target) const;

    static juce::var describeDecay (const DecayMeasures& measures);

    juce::var describeMeters (const MeterReadings& meters) const;

private:
    juce::DynamicObject::Ptr root;
    juce::Array<juce::var> impulseResponses;
    juce::DynamicObject::Ptr zoneDecay;
    Layout layout;
};

} // namespace kvnb::render
