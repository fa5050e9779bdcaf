/*
 * Holds the steps a render command is built from: checking its output paths, bringing the plug-in
 * to the wanted settings, saving its state and reporting on the finished render. Steps that can
 * fail return an Outcome, which pairs an exit status with one message, so a caller can stop at the
 * first failure. Bad arguments give the usage status, while trouble with files gives the file
 * status. The reporting steps only read the statistics of a render that has already run.
 */
#include "CommandSteps.h"
#include "AtomicFileWrite.h"
#include "Console.h"
#include "ParameterAssignments.h"

namespace kvnb::render
{

juce::String seconds (double s)
{
    return juce::String (s, 2) + " s";
}

juce::String describeSampleFormat (int bitsPerSample)
{
    // 32 bits is the one float case; 16, for example, gives "16-bit dithered".
    return bitsPerSample == 32 ? juce::String ("32-bit float") : juce::String (bitsPerSample) + "-bit dithered";
}

Outcome checkAudioTarget (const juce::File& target)
{
    // A wrong extension is a mistake in the command line, so it has a different exit status from
    // an unwritable folder.
    if (! target.hasFileExtension ("wav"))
        return Outcome::fail (exitUsageError, target.getFullPathName() + ": the output must be a .wav file");

    return Outcome::from (checkWritableTarget (target), exitFileError);
}

Outcome checkResultTargets (const RenderOptions& options)
{
    // A default-constructed File means the option was not given, so that target is skipped.
    for (auto* target : { &options.report, &options.plot, &options.stateOutput })
        if (*target != juce::File())
            if (auto check = Outcome::from (checkWritableTarget (*target), exitFileError); check.failed())
                return check;

    return {};
}

/** State first, then the preset, then every --set in the order given; the
    message loop runs after each step so the preset logic sees it as a host's
    user would have done it. */
Outcome applySettings (OfflineHost& host, const RenderOptions& options, const juce::String& defaultPreset)
{
    // All assignments are resolved before the host is touched, so a bad name or value in the last
    // --set fails before any state or preset is loaded.
    std::vector<ResolvedAssignment> resolved;

    for (const auto& assignment : options.assignments)
    {
        ResolvedAssignment r;

        if (auto check = resolveAssignment (host.getProcessor(), assignment, r); check.failed())
            return Outcome::fail (exitUsageError, check.getErrorMessage());

        resolved.push_back (r);
    }

    if (options.stateInput != juce::File())
    {
        const auto& file = options.stateInput;
        juce::MemoryBlock state;

        if (! file.existsAsFile())
            return Outcome::fail (exitFileError, "cannot find the state file " + file.getFullPathName());

        if (! file.loadFileAsData (state))
            return Outcome::fail (exitFileError, "cannot read the state file " + file.getFullPathName());

        if (auto loaded = host.loadState (state); loaded.failed())
            return Outcome::fail (exitFileError, file.getFullPathName() + ": " + loaded.getErrorMessage());
    }

    // With no preset option and an empty default, no preset is selected and the loaded state, if
    // there is one, stands as it is.
    const auto presetName = options.preset.isNotEmpty() ? options.preset : defaultPreset;

    if (presetName.isNotEmpty())
    {
        int index = 0;

        if (auto found = findPresetIndex (presetName, index); found.failed())
            return Outcome::fail (exitUsageError, found.getErrorMessage());

        host.selectPreset (index);
    }

    for (const auto& r : resolved)
    {
        // Warnings wait until here, so they appear only once the state and preset steps have
        // succeeded.
        if (r.warning.isNotEmpty())
            console::warning (r.warning);

        host.setParameter (*r.parameter, r.normalisedValue);

        // A preset chosen through --set writes its values on the next message
        // loop turn; let that happen before later settings land on top.
        if (r.parameter->paramID == kvnb::parameterId (kvnb::Param::preset))
            host.settle();
    }

    // Lets the effects of the last settings finish before the caller renders or saves the state.
    host.settle();
    return {};
}

Outcome saveStateIfAsked (OfflineHost& host, const RenderOptions& options)
{
    if (options.stateOutput == juce::File())
        return {};

    const auto state = host.saveState();
    // The state is taken from the host at this moment, so changes made later are not in the file.
    auto outcome = Outcome::from (writeFileAtomically (options.stateOutput, state.getData(), state.getSize()), exitFileError);

    if (! outcome.failed())
        console::info ("wrote " + options.stateOutput.getFullPathName() + " (plug-in state, "
                       + juce::String (state.getSize()) + " bytes)", options.quiet);

    return outcome;
}

void addRenderSummary (RenderReport& report, OfflineHost& host, const RenderStatistics& statistics, double sampleRate)
{
    report.addSettings (host.getProcessor());
    // Sample counts become seconds here: 480000 input samples at 48000 Hz are reported as 10.
    report.addNumber ("inputSeconds", static_cast<double> (statistics.inputSamples) / sampleRate, 4);
    report.addNumber ("tailSeconds", statistics.tailSeconds, 4);
    report.addMeters ("metersAtInputEnd", statistics.metersAtInputEnd);
    report.addPeaks ("inputPeakDbfs", statistics.inputPeak);
    report.addPeaks ("outputPeakDbfs", statistics.outputPeak);
    report.addMeters ("meters", statistics.metersAtEnd);
}

void printTiming (const RenderStatistics& s, double sampleRate, bool wanted)
{
    if (! wanted)
        return;

    // For 480000 output samples at 48000 Hz and 0.5 s of wall time, the line reads 10.00 s of
    // audio at 20.0x real time. The lower bound on the wall time avoids a division by zero.
    const auto audioSeconds = static_cast<double> (s.outputSamples) / sampleRate;
    // The last argument is quiet; passing false prints the timing whenever it is wanted, even in a
    // quiet run.
    console::info ("timing: " + juce::String (audioSeconds, 2) + " s of audio in " + seconds (s.wallSeconds)
                   + " (" + juce::String (audioSeconds / juce::jmax (1e-9, s.wallSeconds), 1) + "x real time); CPU: processing "
                   + seconds (s.processingCpuSeconds) + ", file reading and writing " + seconds (s.fileCpuSeconds),
                   false);
}

void warnAboutRender (const RenderStatistics& s, const OutputAudioFile& output)
{
    if (s.tailReachedLimit)
        console::warning ("the tail was still above -90 dBFS after " + seconds (TailSetting::kAutoTailLimitSeconds)
                          + " and was cut there");

    if (output.getClippedSamples() > 0)
        console::warning (juce::String (output.getClippedSamples()) + " samples went past full scale and were clipped in "
                          + output.getTarget().getFileName() + " (lower outputTrim, or write 32-bit float)");
}

} // namespace kvnb::render
