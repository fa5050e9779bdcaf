#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ParameterTable.h"

namespace kvnb
{

/** The identifiers of one zone's parameters; null where the zone lacks one. */
struct ZoneParameterIds
{
    const char* er;
    const char* late;
    const char* preDelay;        // left side for Surround
    const char* preDelayRight;   // Surround only
    const char* decay;
    const char* lowCut;
    const char* highCut;
    const char* preDelayLink;    // Surround only
};

/** Front, Surround, Rear, Height. */
extern const ZoneParameterIds kZoneParameterIds[4];

/** "Front", "Surround", "Rear", "Height". */
extern const char* const kZoneNames[4];

/** The five factory preset names followed by "Custom". */
juce::StringArray presetChoices();

/** One host parameter as its table row describes it; the parameter keeps referring to the row,
    which must be one of parameterTable()'s. */
std::unique_ptr<juce::RangedAudioParameter> createParameter (const ParameterInfo& info);

/** The 45 host parameters in host order: 19 globals, then the four zones. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

} // namespace kvnb
