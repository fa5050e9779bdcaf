/*
 * Carries out a parsed command line: runCommand() picks a function by mode, prints its error if it
 * failed and returns its status as the exit status. The steps hand back an Outcome and stop at the
 * first failure, so each relies on the ones before it having worked. A file render runs from input
 * through host to output, and then writes what was asked for besides the audio. Help and version
 * return early and never touch an Outcome.
 */
#include "RenderCommands.h"
#include "CommandSteps.h"
#include "Console.h"
#include "DemoCommand.h"
#include "ImpulseCommand.h"
#include "InputAudioFile.h"
#include "Interruption.h"
#include "RenderReport.h"
#include "SpeakerLayouts.h"

#include <cstdio>

namespace kvnb::render
{

namespace
{
    // Renders one file from start to end. The input is opened first because its layout, sample
    // rate, channel order and length set up everything after it: the host, the output file and the
    // progress bar.
    Outcome renderFile (const RenderOptions& options)
    {
        InputAudioFile input;

        if (auto opened = input.open (options.input, options.layout); opened.failed())
            return Outcome::fail (exitFileError, opened.getErrorMessage());

        for (auto& w : input.getWarnings())
            console::warning (w);

        // The targets are checked before the host is set up, so a refused path is reported before
        // any time goes into rendering.
        if (auto check = checkAudioTarget (options.output); check.failed())
            return check;

        if (auto check = checkResultTargets (options); check.failed())
            return check;

        const auto layout = input.getLayout();
        const auto sampleRate = input.getSampleRate();
        OfflineHost host;

        if (auto set = host.setLayout (layout); set.failed())
            return Outcome::fail (exitFileError, set.getErrorMessage());

        if (auto applied = applySettings (host, options, {}); applied.failed())
            return applied;

        OutputAudioFile output;

        if (auto opened = output.open (options.output, sampleRate, layout, input.getChannelOrder(), options.bitsPerSample);
            opened.failed())
            return Outcome::fail (exitFileError, opened.getErrorMessage());

        ProgressBar progress ("rendering", input.getLengthInSamples(), sampleRate, ! options.quiet);
        RenderStatistics statistics;

        if (auto rendered = render (host, input, output, sampleRate, options.blockSize, options.tail, progress, statistics);
            rendered.failed())
            return Outcome::fail (exitFileError, rendered.getErrorMessage());

        // From here on the audio is delivered. A report or state file that fails below still makes
        // the command fail, but does not take the audio back.
        if (auto committed = Outcome::from (output.commit(), exitFileError); committed.failed())
            return committed;

        warnAboutRender (statistics, output);

        // A default-constructed File means that no --report was given.
        if (options.report != juce::File())
        {
            RenderReport report ("file", layout, sampleRate, options.blockSize);
            report.addValue ("input", options.input.getFullPathName());
            report.addValue ("inputFormat", input.describeFormat());
            report.addValue ("output", options.output.getFullPathName());
            addRenderSummary (report, host, statistics, sampleRate);

            if (auto written = Outcome::from (report.write (options.report), exitFileError); written.failed())
                return written;
        }

        // Saved after the render, as the help text promises, from the same host that produced the
        // audio.
        if (auto saved = saveStateIfAsked (host, options); saved.failed())
            return saved;

        console::info ("wrote " + options.output.getFullPathName() + ": " + layoutName (layout) + ", "
                       + juce::String (juce::roundToInt (sampleRate)) + " Hz, " + describeSampleFormat (options.bitsPerSample) + ", "
                       + seconds (static_cast<double> (statistics.outputSamples) / sampleRate) + " ("
                       + seconds (static_cast<double> (statistics.inputSamples) / sampleRate) + " input + "
                       + seconds (statistics.tailSeconds) + " tail)", options.quiet);

        printTiming (statistics, sampleRate, options.timing);
        return {};
    }

    // Applies the settings to a host without rendering and saves its state. With no input to take
    // a layout from, it uses --layout or else stereo.
    Outcome saveStateOnly (const RenderOptions& options)
    {
        if (auto check = checkResultTargets (options); check.failed())
            return check;

        OfflineHost host;

        if (auto set = host.setLayout (options.layout.value_or (Layout::Stereo)); set.failed())
            return Outcome::fail (exitFileError, set.getErrorMessage());

        if (auto applied = applySettings (host, options, {}); applied.failed())
            return applied;

        return saveStateIfAsked (host, options);
    }

    // Builds the parameter lines for the help text from a temporary processor, so identifiers,
    // ranges and defaults come from the parameters themselves and cannot drift from them.
    juce::StringArray describeParameters()
    {
        KorvaneNimbrelProcessor processor;
        juce::StringArray lines;

        for (auto* p : static_cast<juce::AudioProcessor&> (processor).getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);

            if (ranged == nullptr)
                continue;

            juce::String range;

            // Up to three choices are listed by name; a list of five reads "0 to 4 or a name".
            // Choices and switches are ranged parameters too, so they must be tested before the
            // numeric fallback.
            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged))
                range = choice->choices.size() > 3 ? "0 to " + juce::String (choice->choices.size() - 1) + " or a name"
                                                   : choice->choices.joinIntoString (" | ");
            else if (dynamic_cast<juce::AudioParameterBool*> (ranged) != nullptr)
                range = "on | off";
            else
                range = juce::String (ranged->getNormalisableRange().start) + " to "
                        + juce::String (ranged->getNormalisableRange().end)
                        + (ranged->getLabel().isEmpty() ? juce::String() : " " + ranged->getLabel());

            // Padding lines up the columns but never cuts, so a longer range pushes its default to
            // the right.
            lines.add (ranged->paramID.paddedRight (' ', 22) + range.paddedRight (' ', 30)
                       + " (" + ranged->getText (ranged->getDefaultValue(), 64) + ")");
        }

        return lines;
    }
}

int runCommand (const RenderOptions& options)
{
    Outcome outcome;

    switch (options.mode)
    {
        case RenderOptions::Mode::help:
            std::fputs (helpText (describeParameters()).toRawUTF8(), stdout);
            return exitDone;

        case RenderOptions::Mode::version:
            std::fputs ((juce::String ("korvane-render ") + KVNB_RENDER_VERSION + "\n").toRawUTF8(), stdout);
            return exitDone;

        case RenderOptions::Mode::renderFile:   outcome = renderFile (options); break;
        case RenderOptions::Mode::impulse:      outcome = renderImpulse (options); break;
        case RenderOptions::Mode::demo:         outcome = runDemo (options); break;
        case RenderOptions::Mode::stateOnly:    outcome = saveStateOnly (options); break;
    }

    // A step stopped by an interruption may report any failure status, so 130 replaces it while
    // the message is kept. A command that finished despite a late request still counts as done.
    if (outcome.failed() && interruption::requested())
        outcome.status = exitInterrupted;

    if (outcome.failed())
        console::error (outcome.message);

    return outcome.status;
}

} // namespace kvnb::render
