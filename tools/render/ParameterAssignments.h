#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kvnb::render
{

/** One --set as typed: a parameter identifier and the text of its value. */
struct ParameterAssignment
{
    juce::String parameterId;
    juce::String valueText;
};

/** An assignment checked against its parameter, ready to set. */
struct ResolvedAssignment
{
    juce::RangedAudioParameter* parameter = nullptr;
    float normalisedValue = 0.0f;
    juce::String warning;   // set when the value was out of range and got clamped
};

/** Splits "ID=VALUE". */
juce::Result parseAssignment (const juce::String& argument, ParameterAssignment& result);

/** Finds the parameter and turns the text into a value: a number (with or without
    the parameter's unit), a choice name, on/off for switches, or one of the
    parameter's own texts such as "OFF" for a muted level. */
juce::Result resolveAssignment (juce::AudioProcessor& processor, const ParameterAssignment& assignment,
                                ResolvedAssignment& result);

/** A factory preset (or "Custom") by name, ignoring case, or by its index 0 to 5. */
juce::Result findPresetIndex (const juce::String& nameOrIndex, int& index);

/** The host parameter identifiers, in host order. */
juce::StringArray parameterIdentifiers (juce::AudioProcessor& processor);

/** The preset choices numbered as --preset takes them: 0 "Classic Concert Hall", ... */
juce::String describePresetChoices();

} // namespace kvnb::render
