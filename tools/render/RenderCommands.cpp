#include "RenderCommands.h"
#include "AtomicFileWrite.h"
#include "Console.h"
#include "DemoSignal.h"
#include "InputAudioFile.h"
#include "Interruption.h"
#include "OfflineHost.h"
#include "OutputAudioFile.h"
#include "Parameters.h"
#include "RenderReport.h"
#include "SpeakerLayouts.h"
#include "ZoneDecayCollector.h"

#include <cmath>

namespace kvnb::render
{

namespace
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

    constexpr const char* kDemoPreset = "Cathedral Space";

    juce::String seconds (double s)   { return juce::String (s, 2) + " s"; }

    juce::String describeSampleFormat (int bitsPerSample)
    {
        return bitsPerSample == 32 ? juce::String ("32-bit float") : juce::String (bitsPerSample) + "-bit dithered";
    }

    Outcome checkAudioTarget (const juce::File& target)
    {
        if (! target.hasFileExtension ("wav"))
            return Outcome::fail (exitUsageError, target.getFullPathName() + ": the output must be a .wav file");

        return Outcome::from (checkWritableTarget (target), exitFileError);
    }

    /** Every file the command will write, checked before any work is done. */
    Outcome checkResultTargets (const RenderOptions& options)
    {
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
            if (r.warning.isNotEmpty())
                console::warning (r.warning);

            host.setParameter (*r.parameter, r.normalisedValue);

            // A preset chosen through --set writes its values on the next message
            // loop turn; let that happen before later settings land on top.
            if (r.parameter->paramID == "preset")
                host.settle();
        }

        host.settle();
        return {};
    }

    Outcome saveStateIfAsked (OfflineHost& host, const RenderOptions& options)
    {
        if (options.stateOutput == juce::File())
            return {};

        const auto state = host.saveState();
        auto outcome = Outcome::from (writeFileAtomically (options.stateOutput, state.getData(), state.getSize()), exitFileError);

        if (! outcome.failed())
            console::info ("wrote " + options.stateOutput.getFullPathName() + " (plug-in state, "
                           + juce::String (state.getSize()) + " bytes)", options.quiet);

        return outcome;
    }

    void printTiming (const RenderStatistics& s, double sampleRate, bool wanted)
    {
        if (! wanted)
            return;

        const auto audioSeconds = static_cast<double> (s.outputSamples) / sampleRate;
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

    /** The channels --ir feeds: one by number or name, or all of them. */
    Outcome resolveImpulseChannels (const juce::String& requested, Layout layout, std::vector<int>& channels)
    {
        const auto names = channelNames (layout);
        channels.clear();

        if (requested.isEmpty())
        {
            for (int c = 0; c < names.size(); ++c)
                channels.push_back (c);

            return {};
        }

        if (requested.containsOnly ("0123456789"))
        {
            const auto number = requested.getIntValue();

            if (number >= 1 && number <= names.size())
            {
                channels.push_back (number - 1);
                return {};
            }
        }

        for (int c = 0; c < names.size(); ++c)
        {
            if (names[c].equalsIgnoreCase (requested))
            {
                channels.push_back (c);
                return {};
            }
        }

        return Outcome::fail (exitUsageError, "no channel '" + requested + "' in " + layoutName (layout)
                                                  + "; give 1 to " + juce::String (names.size()) + " or one of "
                                                  + names.joinIntoString (" "));
    }

    juce::File numberedImpulseFile (const juce::File& output, int channel, const juce::String& name)
    {
        return output.getSiblingFile (output.getFileNameWithoutExtension() + "-"
                                      + juce::String (channel + 1).paddedLeft ('0', 2) + "-" + name + ".wav");
    }

    std::vector<DecayMeasures> measureOutputs (const std::vector<std::vector<float>>& outputs, double sampleRate)
    {
        std::vector<DecayMeasures> measures;

        for (const auto& channel : outputs)
            measures.push_back (measureDecay (energyOf (channel.data(), static_cast<int> (channel.size())), sampleRate));

        return measures;
    }

    /** Renders the impulse response of every listed channel, measuring each as it
        comes so only one response is held in memory. Files are committed by the caller. */
    Outcome renderImpulseResponses (OfflineHost& host, const RenderOptions& options, const std::vector<int>& channels,
                                    const std::function<juce::File (int)>& targetFor, RenderReport& report,
                                    ZoneDecayCollector& zones, std::vector<std::unique_ptr<OutputAudioFile>>& outputs)
    {
        const auto layout = host.getLayout();
        const auto names = channelNames (layout);

        for (auto channel : channels)
        {
            const auto target = targetFor (channel);
            std::unique_ptr<OutputAudioFile> output;

            if (target != juce::File())
            {
                output = std::make_unique<OutputAudioFile>();

                if (auto opened = output->open (target, options.sampleRate, layout, standardWavOrder (layout), options.bitsPerSample);
                    opened.failed())
                    return Outcome::fail (exitFileError, opened.getErrorMessage());
            }

            BufferSource impulse (makeUnitImpulse (layout, channel));
            BufferSink capture (host.getNumChannels());
            std::unique_ptr<TeeSink> both;
            SignalSink* sink = &capture;

            if (output != nullptr)
            {
                both = std::make_unique<TeeSink> (capture, *output);
                sink = both.get();
            }

            ProgressBar progress ("impulse " + names[channel].paddedRight (' ', 3), 1, options.sampleRate, ! options.quiet);
            RenderStatistics statistics;

            if (auto rendered = render (host, impulse, *sink, options.sampleRate, options.blockSize, options.tail,
                                        progress, statistics);
                rendered.failed())
                return Outcome::fail (exitFileError, rendered.getErrorMessage());

            zones.add (capture.getChannels());
            report.addImpulseResponse (names[channel], target != juce::File() ? target.getFullPathName() : juce::String(),
                                       measureOutputs (capture.getChannels(), options.sampleRate), statistics.metersAtEnd);

            if (output != nullptr)
            {
                warnAboutRender (statistics, *output);
                outputs.push_back (std::move (output));
            }
        }

        return {};
    }

    Outcome commitAll (std::vector<std::unique_ptr<OutputAudioFile>>& outputs)
    {
        for (auto& output : outputs)
            if (auto committed = Outcome::from (output->commit(), exitFileError); committed.failed())
                return committed;

        return {};
    }

    void describeZones (const ZoneDecayCollector& zones, RenderReport& report,
                        std::vector<DecayCurve>& curves, bool quiet)
    {
        for (auto zone : zones.presentZones())
        {
            const auto m = zones.measure (zone);
            report.addZoneDecay (kZoneNames[zone], m);
            curves.push_back (zones.curve (zone));

            auto figure = [] (double v, const char* unit)
            {
                return std::isfinite (v) ? juce::String (v, 2) + unit : juce::String ("n/a");
            };

            console::info (juce::String (kZoneNames[zone]).paddedRight (' ', 9) + "RT60 " + figure (m.rt60Seconds, " s")
                           + "   EDT " + figure (m.edtSeconds, " s") + "   C80 " + figure (m.c80Db, " dB"), quiet);
        }
    }

    juce::String plotTitle (OfflineHost& host, Layout layout, double sampleRate)
    {
        auto* preset = host.getProcessor().getParameters().getParameter ("preset");
        return "Energy decay per zone  -  " + (preset != nullptr ? preset->getCurrentValueAsText() : juce::String())
               + ", " + layoutName (layout) + ", " + juce::String (sampleRate / 1000.0, 1) + " kHz";
    }

    //==============================================================================
    Outcome renderFile (const RenderOptions& options)
    {
        InputAudioFile input;

        if (auto opened = input.open (options.input, options.layout); opened.failed())
            return Outcome::fail (exitFileError, opened.getErrorMessage());

        for (auto& w : input.getWarnings())
            console::warning (w);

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

        if (auto committed = Outcome::from (output.commit(), exitFileError); committed.failed())
            return committed;

        warnAboutRender (statistics, output);

        if (options.report != juce::File())
        {
            RenderReport report ("file", layout, sampleRate, options.blockSize);
            report.addValue ("input", options.input.getFullPathName());
            report.addValue ("inputFormat", input.describeFormat());
            report.addValue ("output", options.output.getFullPathName());
            report.addSettings (host.getProcessor());
            report.addValue ("inputSeconds", static_cast<double> (statistics.inputSamples) / sampleRate);
            report.addValue ("tailSeconds", statistics.tailSeconds);
            report.addMeters ("meters", statistics.metersAtEnd);
            report.addMeters ("metersAtInputEnd", statistics.metersAtInputEnd);
            report.addPeaks ("inputPeakDbfs", statistics.inputPeak);
            report.addPeaks ("outputPeakDbfs", statistics.outputPeak);

            if (auto written = Outcome::from (report.write (options.report), exitFileError); written.failed())
                return written;
        }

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

    Outcome renderImpulse (const RenderOptions& options)
    {
        const auto layout = options.layout.value_or (Layout::Stereo);
        std::vector<int> channels;

        if (auto resolved = resolveImpulseChannels (options.impulseChannel, layout, channels); resolved.failed())
            return resolved;

        if (auto check = checkAudioTarget (options.output); check.failed())
            return check;

        if (auto check = checkResultTargets (options); check.failed())
            return check;

        OfflineHost host;

        if (auto set = host.setLayout (layout); set.failed())
            return Outcome::fail (exitFileError, set.getErrorMessage());

        if (auto applied = applySettings (host, options, {}); applied.failed())
            return applied;

        const auto names = channelNames (layout);
        const auto single = options.impulseChannel.isNotEmpty();
        RenderReport report ("impulse", layout, options.sampleRate, options.blockSize);
        report.addSettings (host.getProcessor());
        ZoneDecayCollector zones (layout, options.sampleRate);
        std::vector<std::unique_ptr<OutputAudioFile>> outputs;

        auto targetFor = [&] (int channel)
        {
            return single ? options.output : numberedImpulseFile (options.output, channel, names[channel]);
        };

        if (auto rendered = renderImpulseResponses (host, options, channels, targetFor, report, zones, outputs); rendered.failed())
            return rendered;

        if (auto committed = commitAll (outputs); committed.failed())
            return committed;

        juce::StringArray written;

        for (auto& o : outputs)
            written.add (o->getTarget().getFullPathName());

        report.addFiles ("outputs", written);
        console::info ("wrote " + (outputs.size() == 1 ? written[0] : juce::String (outputs.size()) + " impulse responses ("
                                                                        + outputs.front()->getTarget().getFileName() + " to "
                                                                        + outputs.back()->getTarget().getFileName() + ")")
                       + ": " + layoutName (layout) + ", " + juce::String (juce::roundToInt (options.sampleRate)) + " Hz, "
                       + describeSampleFormat (options.bitsPerSample), options.quiet);

        std::vector<DecayCurve> curves;
        describeZones (zones, report, curves, options.quiet);

        if (options.plot != juce::File())
        {
            if (auto plotted = Outcome::from (writeDecayPlot (curves, options.sampleRate, plotTitle (host, layout, options.sampleRate),
                                                              options.plot), exitFileError);
                plotted.failed())
                return plotted;

            console::info ("wrote " + options.plot.getFullPathName(), options.quiet);
        }

        if (options.report != juce::File())
        {
            if (auto w = Outcome::from (report.write (options.report), exitFileError); w.failed())
                return w;

            console::info ("wrote " + options.report.getFullPathName(), options.quiet);
        }

        return saveStateIfAsked (host, options);
    }

    Outcome runDemo (const RenderOptions& options)
    {
        const auto& folder = options.demoFolder;

        if (folder.existsAsFile())
            return Outcome::fail (exitFileError, folder.getFullPathName() + " is a file; the demo needs a folder");

        if (! folder.isDirectory() && folder.createDirectory().failed())
            return Outcome::fail (exitFileError, "cannot create the folder " + folder.getFullPathName());

        const auto layout = options.layout.value_or (Layout::Surround7_1_4);
        const auto sampleRate = options.sampleRate;
        const auto suffix = "-" + layoutName (layout) + ".wav";
        const auto dryFile = folder.getChildFile ("demo-dry" + suffix);
        const auto wetFile = folder.getChildFile ("demo-wet" + suffix);
        const auto reportFile = options.report != juce::File() ? options.report : folder.getChildFile ("demo-report.json");
        const auto plotFile = options.plot != juce::File() ? options.plot : folder.getChildFile ("demo-impulse-decay.png");

        OfflineHost host;

        if (auto set = host.setLayout (layout); set.failed())
            return Outcome::fail (exitFileError, set.getErrorMessage());

        if (auto applied = applySettings (host, options, kDemoPreset); applied.failed())
            return applied;

        auto signal = makeDemoSignal (layout, sampleRate);
        const auto order = standardWavOrder (layout);

        // The dry test signal, for comparison.
        OutputAudioFile dry;

        if (auto opened = Outcome::from (dry.open (dryFile, sampleRate, layout, order, options.bitsPerSample), exitFileError);
            opened.failed())
            return opened;

        if (auto written = Outcome::from (dry.write (signal, signal.getNumSamples()), exitFileError); written.failed())
            return written;

        // The signal through the reverb.
        OutputAudioFile wet;

        if (auto opened = Outcome::from (wet.open (wetFile, sampleRate, layout, order, options.bitsPerSample), exitFileError);
            opened.failed())
            return opened;

        BufferSource source (std::move (signal));
        ProgressBar progress ("demo     ", source.getLengthInSamples(), sampleRate, ! options.quiet);
        RenderStatistics statistics;

        if (auto rendered = render (host, source, wet, sampleRate, options.blockSize, options.tail, progress, statistics);
            rendered.failed())
            return Outcome::fail (exitFileError, rendered.getErrorMessage());

        RenderReport report ("demo", layout, sampleRate, options.blockSize);
        report.addValue ("input", dryFile.getFullPathName());
        report.addValue ("output", wetFile.getFullPathName());
        report.addSettings (host.getProcessor());
        report.addValue ("inputSeconds", static_cast<double> (statistics.inputSamples) / sampleRate);
        report.addValue ("tailSeconds", statistics.tailSeconds);
        report.addMeters ("metersAtInputEnd", statistics.metersAtInputEnd);
        report.addPeaks ("inputPeakDbfs", statistics.inputPeak);
        report.addPeaks ("outputPeakDbfs", statistics.outputPeak);
        report.addMeters ("meters", statistics.metersAtEnd);
        warnAboutRender (statistics, wet);

        // The impulse response of the same settings, fed into every speaker of the
        // bed in turn (the LFE takes no part in the reverb).
        std::vector<int> channels;

        for (int c = 0; c < channelCountOf (layout); ++c)
            if (describeChannel (layout, c).active)
                channels.push_back (c);

        RenderOptions impulseOptions = options;
        impulseOptions.sampleRate = sampleRate;
        impulseOptions.tail = {};
        ZoneDecayCollector zones (layout, options.sampleRate);
        std::vector<std::unique_ptr<OutputAudioFile>> noFiles;

        if (auto rendered = renderImpulseResponses (host, impulseOptions, channels, [] (int) { return juce::File(); },
                                                    report, zones, noFiles);
            rendered.failed())
            return rendered;

        if (auto committed = Outcome::from (dry.commit(), exitFileError); committed.failed())
            return committed;

        if (auto committed = Outcome::from (wet.commit(), exitFileError); committed.failed())
            return committed;

        console::info ("wrote " + dryFile.getFileName() + " (test signal) and " + wetFile.getFileName() + " ("
                       + plotTitle (host, layout, sampleRate).fromFirstOccurrenceOf ("-  ", false, false) + ", "
                       + seconds (static_cast<double> (statistics.outputSamples) / sampleRate) + ")", options.quiet);

        std::vector<DecayCurve> curves;
        describeZones (zones, report, curves, options.quiet);

        if (auto plotted = Outcome::from (writeDecayPlot (curves, sampleRate, plotTitle (host, layout, sampleRate), plotFile),
                                          exitFileError);
            plotted.failed())
            return plotted;

        if (auto w = Outcome::from (report.write (reportFile), exitFileError); w.failed())
            return w;

        if (auto saved = saveStateIfAsked (host, options); saved.failed())
            return saved;

        console::info ("wrote " + reportFile.getFileName() + " and " + plotFile.getFileName(), options.quiet);
        printTiming (statistics, sampleRate, options.timing);

        std::fputs (("Demo files are in:\n" + folder.getFullPathName() + "\n").toRawUTF8(), stdout);
        std::fflush (stdout);
        return {};
    }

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

            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged))
                range = choice->choices.size() > 3 ? "0 to " + juce::String (choice->choices.size() - 1) + " or a name"
                                                   : choice->choices.joinIntoString (" | ");
            else if (dynamic_cast<juce::AudioParameterBool*> (ranged) != nullptr)
                range = "on | off";
            else
                range = juce::String (ranged->getNormalisableRange().start) + " to "
                        + juce::String (ranged->getNormalisableRange().end)
                        + (ranged->getLabel().isEmpty() ? juce::String() : " " + ranged->getLabel());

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

    if (outcome.failed() && interruption::requested())
        outcome.status = exitInterrupted;

    if (outcome.failed())
        console::error (outcome.message);

    return outcome.status;
}

} // namespace kvnb::render
