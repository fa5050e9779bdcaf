/*
 * Runs the whole demo in one pass: it synthesizes a test signal, writes it dry, renders it through
 * the reverb into a second WAV, then measures impulse responses for a report and a decay plot. One
 * OfflineHost, configured once, serves both kinds of render, so the figures belong to the settings
 * heard in the wet file. The report gathers render data first and zone figures last, and is
 * written after both. Every step that can fail yields an Outcome, and the first failure ends the
 * run.
 */
#include "DemoCommand.h"
#include "Console.h"
#include "DemoSignal.h"
#include "ImpulseCommand.h"
#include "SpeakerLayouts.h"

#include <cstdio>

namespace kvnb::render
{

namespace
{
    constexpr const char* kDemoPreset = "Cathedral Space";
}

Outcome runDemo (const RenderOptions& options)
{
    const auto& folder = options.demoFolder;

    // A plain file with this name is rejected before the directory test, so the message names the
    // actual obstacle instead of a failed folder creation.
    if (folder.existsAsFile())
        return Outcome::fail (exitFileError, folder.getFullPathName() + " is a file; the demo needs a folder");

    if (! folder.isDirectory() && folder.createDirectory().failed())
        return Outcome::fail (exitFileError, "cannot create the folder " + folder.getFullPathName());

    const auto layout = options.layout.value_or (Layout::Surround7_1_4);
    const auto sampleRate = options.sampleRate;
    const auto suffix = "-" + layoutName (layout) + ".wav";
    const auto dryFile = folder.getChildFile ("demo-dry" + suffix);
    const auto wetFile = folder.getChildFile ("demo-wet" + suffix);
    // A default-constructed File means the option was not given; the fixed name inside the demo
    // folder then applies.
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

    // The dry file has to be written before the buffer is moved into the BufferSource below,
    // because signal must not be read after that.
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
    addRenderSummary (report, host, statistics, sampleRate);
    warnAboutRender (statistics, wet);

    // The impulse response of the same settings, fed into every speaker of the
    // bed in turn (the LFE takes no part in the reverb).
    std::vector<int> channels;

    for (int c = 0; c < channelCountOf (layout); ++c)
        if (describeChannel (layout, c).active)
            channels.push_back (c);

    RenderOptions impulseOptions = options;
    impulseOptions.sampleRate = sampleRate;
    // The full tail, so the plotted decay curves are measured rather than extrapolated.
    impulseOptions.tail.automatic = false;
    impulseOptions.tail.seconds = TailSetting::kAutoTailLimitSeconds;
    ZoneDecayCollector zones (layout, options.sampleRate);
    std::vector<std::unique_ptr<OutputAudioFile>> noFiles;

    // The lambda yields an empty File for every channel, which makes renderImpulseResponses
    // measure without writing WAVs; noFiles therefore stays empty and needs no commit.
    if (auto rendered = renderImpulseResponses (host, impulseOptions, channels, [] (int) { return juce::File(); },
                                                report, zones, noFiles);
        rendered.failed())
        return rendered;

    // Neither WAV is committed until the wet render and the impulse renders have succeeded. If the
    // second commit fails, the first has already gone through.
    if (auto committed = Outcome::from (dry.commit(), exitFileError); committed.failed())
        return committed;

    if (auto committed = Outcome::from (wet.commit(), exitFileError); committed.failed())
        return committed;

    // plotTitle puts its separator ahead of preset, layout and sample rate, so cutting there
    // leaves just those three for the message. With a different separator in plotTitle this part
    // would come out empty.
    console::info ("wrote " + dryFile.getFileName() + " (test signal) and " + wetFile.getFileName() + " ("
                   + plotTitle (host, layout, sampleRate).fromFirstOccurrenceOf ("-  ", false, false) + ", "
                   + seconds (static_cast<double> (statistics.outputSamples) / sampleRate) + ")", options.quiet);

    std::vector<DecayCurve> curves;
    // Fills curves and adds the zone figures to the report, so it has to run before the plot is
    // drawn and the report is written.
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

    // Goes straight to stdout, without consulting options.quiet as the console messages above do.
    std::fputs (("Demo files are in:\n" + folder.getFullPathName() + "\n").toRawUTF8(), stdout);
    std::fflush (stdout);
    return {};
}

} // namespace kvnb::render
