#pragma once

#include "OfflineHost.h"
#include "OutputAudioFile.h"
#include "RenderCommands.h"
#include "RenderOptions.h"
#include "RenderReport.h"
#include "Renderer.h"

namespace kvnb::render
{

/** A command's end: a status, and the one line that explains a failure. */
struct Outcome
{
    int status = exitDone;
    juce::String message;

    bool failed() const noexcept   { return status != exitDone; }

    static Outcome fail (int status, const juce::String& message)   { return { status, message }; }

    static Outcome from (const juce::Result& result, int statusOnFailure)
    {
        return result.wasOk() ? Outcome {} : Outcome { statusOnFailure, result.getErrorMessage() };
    }
};

/** "2.50 s". */
juce::String seconds (double s);

/** "32-bit float", "24-bit dithered". */
juce::String describeSampleFormat (int bitsPerSample);

/** An audio output must be a .wav file in a folder that can be written. */
Outcome checkAudioTarget (const juce::File& target);

/** Every other file the command will write, checked before any work is done. */
Outcome checkResultTargets (const RenderOptions& options);

/** State first, then the preset (or the default one), then every --set in order. */
Outcome applySettings (OfflineHost& host, const RenderOptions& options, const juce::String& defaultPreset);

Outcome saveStateIfAsked (OfflineHost& host, const RenderOptions& options);

/** What every render reports: the settings, the lengths, the meters at the end of
    the input and of the render, and the peaks the tool measured itself. */
void addRenderSummary (RenderReport& report, OfflineHost& host, const RenderStatistics& statistics, double sampleRate);

void printTiming (const RenderStatistics& statistics, double sampleRate, bool wanted);

/** A tail cut at its limit, samples clipped in an integer file. */
void warnAboutRender (const RenderStatistics& statistics, const OutputAudioFile& output);

} // namespace kvnb::render
