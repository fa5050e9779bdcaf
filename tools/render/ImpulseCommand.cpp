/*
 * Feeds a unit impulse into one speaker channel after another, records what comes out of every
 * channel, and turns the recordings into WAV files, report entries and decay curves per zone.
 * renderImpulse is the complete command, while renderImpulseResponses, describeZones and plotTitle
 * take their host, report and collector from the caller so that other commands can use them.
 * Results flow from the render loop into the ZoneDecayCollector, and describeZones reads them out
 * once all channels are done. Audio files remain uncommitted until commitAll.
 */
#include "ImpulseCommand.h"
#include "Console.h"
#include "DemoSignal.h"
#include "NumberScanner.h"
#include "Parameters.h"
#include "SpeakerLayouts.h"

#include <cmath>

namespace kvnb::render
{

namespace
{
    /** The channels --ir feeds: one by number or name, or all of them. */
    Outcome resolveImpulseChannels (const juce::String& requested, Layout layout, std::vector<int>& channels)
    {
        const auto names = channelNames (layout);
        channels.clear();

        // No channel requested means all of them, in layout order.
        if (requested.isEmpty())
        {
            for (int c = 0; c < names.size(); ++c)
                channels.push_back (c);

            return {};
        }

        // A number is tried before the names and counts from 1, while the stored index counts from
        // 0: "3" selects channel 2. A 0 is not taken as a number here and goes on to the name
        // comparison.
        if (const auto number = scanWholeNumber ({ requested.toRawUTF8(), requested.getNumBytesAsUTF8() }, names.size());
            number.has_value() && *number >= 1)
        {
            channels.push_back (static_cast<int> (*number) - 1);
            return {};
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

    // For "hall.wav", channel 0 and the name "L" this gives "hall-01-L.wav" in the same folder.
    // The two-digit number keeps the files in channel order when sorted by name.
    juce::File numberedImpulseFile (const juce::File& output, int channel, const juce::String& name)
    {
        return output.getSiblingFile (output.getFileNameWithoutExtension() + "-"
                                      + juce::String (channel + 1).paddedLeft ('0', 2) + "-" + name + ".wav");
    }

    // Yields one set of figures per output channel, in channel order; channels are measured
    // separately here, not summed.
    std::vector<DecayMeasures> measureOutputs (const std::vector<std::vector<float>>& outputs, double sampleRate)
    {
        std::vector<DecayMeasures> measures;

        for (const auto& channel : outputs)
            measures.push_back (measureDecay (energyOf (channel.data(), static_cast<int> (channel.size())), sampleRate));

        return measures;
    }
}

// Measured one at a time, so only one response is held in memory.
Outcome renderImpulseResponses (OfflineHost& host, const RenderOptions& options, const std::vector<int>& channels,
                                const std::function<juce::File (int)>& targetFor, RenderReport& report,
                                ZoneDecayCollector& zones, std::vector<std::unique_ptr<OutputAudioFile>>& outputs)
{
    const auto layout = host.getLayout();
    const auto names = channelNames (layout);

    for (auto channel : channels)
    {
        // An empty File from the callback means measure only: no output is opened, and the
        // response goes to the capture alone.
        const auto target = targetFor (channel);
        std::unique_ptr<OutputAudioFile> output;

        if (target != juce::File())
        {
            output = std::make_unique<OutputAudioFile>();

            if (auto opened = output->open (target, options.sampleRate, layout, standardWavOrder (layout), options.bitsPerSample);
                opened.failed())
                return Outcome::fail (exitFileError, opened.getErrorMessage());
        }

        // The source is a single sample long, so the length of the response is governed by the
        // tail setting passed to render.
        BufferSource impulse (makeUnitImpulse (layout, channel));
        BufferSink capture (host.getNumChannels());
        // Declared outside the branch because sink may point to it and has to stay valid through
        // the render.
        std::unique_ptr<TeeSink> both;
        SignalSink* sink = &capture;

        if (output != nullptr)
        {
            // One render supplies both the samples to be measured and the file, so the two cannot
            // differ by coming from separate runs.
            both = std::make_unique<TeeSink> (capture, *output);
            sink = both.get();
        }

        ProgressBar progress ("impulse " + names[channel].paddedRight (' ', 3), 1, options.sampleRate, ! options.quiet);
        RenderStatistics statistics;

        if (auto rendered = render (host, impulse, *sink, options.sampleRate, options.blockSize, options.tail,
                                    progress, statistics);
            rendered.failed())
            return Outcome::fail (exitFileError, rendered.getErrorMessage());

        // The zones take in the response to each fed channel, so their figures cover the whole set
        // and are complete only after the last pass of this loop.
        zones.add (capture.getChannels());
        report.addImpulseResponse (names[channel], target != juce::File() ? target.getFullPathName() : juce::String(),
                                   measureOutputs (capture.getChannels(), options.sampleRate), statistics.metersAtEnd);

        if (output != nullptr)
        {
            warnAboutRender (statistics, *output);
            // Handed over uncommitted. The caller has to commit the collected files, which lets it
            // hold all of them back if a later channel fails.
            outputs.push_back (std::move (output));
        }
    }

    return {};
}

// Stops at the first failure; files earlier in the list have been committed by then and are not
// undone.
Outcome commitAll (std::vector<std::unique_ptr<OutputAudioFile>>& outputs)
{
    for (auto& output : outputs)
        if (auto committed = Outcome::from (output->commit(), exitFileError); committed.failed())
            return committed;

    return {};
}

// Has three results per zone: figures in the report, a curve appended to curves and a console
// line. It must follow all renders and precede the writing of plot and report. The quiet flag
// affects only the console line.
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
            // Figures that could not be measured arrive as NaN and are shown as "n/a"; 1.234 with
            // the unit " s" becomes "1.23 s".
            return std::isfinite (v) ? juce::String (v, 2) + unit : juce::String ("n/a");
        };

        console::info (juce::String (kZoneNames[zone]).paddedRight (' ', 9) + "RT60 " + figure (m.rt60Seconds, " s")
                       + "   EDT " + figure (m.edtSeconds, " s") + "   C80 " + figure (m.c80Db, " dB"), quiet);
    }
}

// The preset name is read from the processor's parameter, so it shows what the host is set to at
// the time of the call. A rate of 44100 appears as "44.1 kHz".
juce::String plotTitle (OfflineHost& host, Layout layout, double sampleRate)
{
    auto* preset = host.getProcessor().getParameters().getParameter (kvnb::parameterId (kvnb::Param::preset));
    return "Energy decay per zone  -  " + (preset != nullptr ? preset->getCurrentValueAsText() : juce::String())
           + ", " + layoutName (layout) + ", " + juce::String (sampleRate / 1000.0, 1) + " kHz";
}

Outcome renderImpulse (const RenderOptions& options)
{
    const auto layout = options.layout.value_or (Layout::Stereo);
    std::vector<int> channels;

    // The channel and the target files are checked before the host is created, so a mistyped
    // option is reported without any rendering.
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
    // Depends on whether a channel was requested, not on how many were found: a request writes to
    // the output name exactly as given, otherwise each file gets a numbered name.
    const auto single = options.impulseChannel.isNotEmpty();
    RenderReport report ("impulse", layout, options.sampleRate, options.blockSize);
    report.addSettings (host.getProcessor());
    ZoneDecayCollector zones (layout, options.sampleRate);
    std::vector<std::unique_ptr<OutputAudioFile>> outputs;

    // Captures by reference, which holds because it is called only during renderImpulseResponses,
    // while options, names and single are all alive.
    auto targetFor = [&] (int channel)
    {
        return single ? options.output : numberedImpulseFile (options.output, channel, names[channel]);
    };

    if (auto rendered = renderImpulseResponses (host, options, channels, targetFor, report, zones, outputs); rendered.failed())
        return rendered;

    // Runs only after every channel has rendered, so a failure halfway through the set returns
    // before any of its files is committed.
    if (auto committed = commitAll (outputs); committed.failed())
        return committed;

    juce::StringArray written;

    for (auto& o : outputs)
        written.add (o->getTarget().getFullPathName());

    report.addFiles ("outputs", written);
    // A single file is named by its full path; a set is summarized by its count and its first and
    // last file names.
    console::info ("wrote " + (outputs.size() == 1 ? written[0] : juce::String (outputs.size()) + " impulse responses ("
                                                                    + outputs.front()->getTarget().getFileName() + " to "
                                                                    + outputs.back()->getTarget().getFileName() + ")")
                   + ": " + layoutName (layout) + ", " + juce::String (juce::roundToInt (options.sampleRate)) + " Hz, "
                   + describeSampleFormat (options.bitsPerSample), options.quiet);

    std::vector<DecayCurve> curves;
    // Runs even without a plot option, since the console lines and the zone entries of the report
    // also come from here.
    describeZones (zones, report, curves, options.quiet);

    if (options.plot != juce::File())
    {
        if (auto plotted = Outcome::from (writeDecayPlot (curves, options.sampleRate, plotTitle (host, layout, options.sampleRate),
                                                          options.plot), exitFileError);
            plotted.failed())
            return plotted;

        console::info ("wrote " + options.plot.getFullPathName(), options.quiet);
    }

    // Written after the file list and the zone figures have been added, as write takes the report
    // in its state at that moment.
    if (options.report != juce::File())
    {
        if (auto w = Outcome::from (report.write (options.report), exitFileError); w.failed())
            return w;

        console::info ("wrote " + options.report.getFullPathName(), options.quiet);
    }

    return saveStateIfAsked (host, options);
}

} // namespace kvnb::render
