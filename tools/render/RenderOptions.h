#pragma once

#include <juce_core/juce_core.h>

#include "Layout.h"
#include "ParameterAssignments.h"
#include "Renderer.h"

#include <optional>
#include <vector>

namespace kvnb::render
{

/** Everything the command line asked for, checked for form but not yet against
    files or the plug-in. */
struct RenderOptions
{
    enum class Mode
    {
        renderFile,      // INPUT OUTPUT
        impulse,         // --ir [CHANNEL] OUTPUT
        demo,            // --demo [DIR]
        stateOnly,       // settings in, --save-state out, no audio
        help,
        version
    };

    Mode mode = Mode::renderFile;

    juce::File input;
    juce::File output;
    std::optional<Layout> layout;
    double sampleRate = 48000.0;           // for --ir and --demo, which have no input file
    int blockSize = 512;
    int bitsPerSample = 32;                // 32 float, or 16/24 dithered
    TailSetting tail;

    juce::String preset;                   // empty: leave the preset box alone
    std::vector<ParameterAssignment> assignments;
    juce::File stateInput;
    juce::File stateOutput;
    juce::File report;
    juce::File plot;

    juce::String impulseChannel;           // empty: every channel in turn
    juce::File demoFolder;

    bool quiet = false;
    bool timing = false;
};

/** Reads the arguments (without the program name); paths are taken relative to
    the working folder. */
juce::Result parseCommandLine (const juce::StringArray& arguments, RenderOptions& options);

/** The --help text, listing the presets and the parameter identifiers. */
juce::String helpText (const juce::StringArray& parameterLines);

} // namespace kvnb::render
