#pragma once

#include "OfflineHost.h"
#include "ProgressBar.h"
#include "SignalPorts.h"

#include <vector>

namespace kvnb::render
{

/** How long to go on after the input ends. */
struct TailSetting
{
    bool automatic = true;     // until the output stays quiet, at most kAutoTailLimitSeconds
    double seconds = 0.0;      // the fixed tail when not automatic

    static constexpr double kAutoTailLimitSeconds = 12.5;   // the plug-in's own tail length
    static constexpr double kSilenceDbfs = -90.0;
    static constexpr double kSilenceHoldSeconds = 0.25;
};

/** What a render did, for the summary and the report. */
struct RenderStatistics
{
    juce::int64 inputSamples = 0;
    juce::int64 outputSamples = 0;
    double tailSeconds = 0.0;
    bool tailReachedLimit = false;      // the automatic tail was cut at its limit while still audible
    MeterReadings metersAtInputEnd;
    MeterReadings metersAtEnd;
    std::vector<float> inputPeak;       // linear, per processor channel, over the whole render
    std::vector<float> outputPeak;
    double processingCpuSeconds = 0.0;  // inside processBlock
    double fileCpuSeconds = 0.0;        // reading the input and writing the output
    double wallSeconds = 0.0;
};

/** Runs the source through the hosted processor into the sink: prepares it for
    the rate and block size, processes every block of the input and then the
    tail, and releases it. The host's layout and settings must be in place. */
juce::Result render (OfflineHost& host, SignalSource& source, SignalSink& sink, double sampleRate,
                     int blockSize, const TailSetting& tail, ProgressBar& progress, RenderStatistics& statistics);

} // namespace kvnb::render
