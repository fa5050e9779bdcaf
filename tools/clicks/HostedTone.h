#pragma once

#include "ClickEnergy.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>
#include <vector>

namespace kvnb::clicks
{

/** A host parameter, found by the name hosts show, set to a normalised value. */
struct ParameterChange
{
    std::string name;
    float value;
};

/** The changes a host hands over at the start of one block, as automation does. */
struct BlockChanges
{
    int block;
    std::vector<ParameterChange> changes;
};

/** The steady tone on every input channel, in blocks of one size. It starts at phase
    zero on its onset sample, after silence, so it enters without a jump. */
struct ToneRender
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    int numBlocks = 0;
    long onsetSample = 0;
    double frequencyHz = 440.0;
    float amplitude = 0.5f;

    // From the first change on, the blocks keep real time, so the plug-in's own message
    // thread (its preset logic, which finishes a preset switch) runs beside them as beside
    // a live host. Other changes reach the sound in the block they arrive with.
    bool realTime = false;
};

/** Loads the first plug-in of a VST3 bundle with 7.1.4 on both buses, as a host that
    negotiates the layout inserts it on a 7.1.4 track; null with the reason otherwise. */
std::unique_ptr<juce::AudioPluginInstance> loadOn714 (juce::VST3PluginFormat& format, const juce::String& bundle,
                                                      const ToneRender& settings, juce::String& error);

/** The plug-in's normalised values of the named parameters; an unknown name is an error. */
std::vector<ParameterChange> currentValues (juce::AudioPluginInstance& plugin, const std::vector<ParameterChange>& names,
                                            juce::String& error);

/** Plays the tone through the plug-in: start values handed over before prepareToPlay,
    then each block's changes just before it. Returns the output. */
Recording renderTone (juce::AudioPluginInstance& plugin, const ToneRender& settings,
                      const std::vector<ParameterChange>& startValues, const std::vector<BlockChanges>& schedule,
                      juce::String& error);

} // namespace kvnb::clicks
