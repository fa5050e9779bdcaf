#pragma once

#include "CommandSteps.h"
#include "RenderReport.h"
#include "ZoneDecayCollector.h"

#include <functional>
#include <memory>
#include <vector>

namespace kvnb::render
{

/** --ir: the impulse response of the settings, into one channel or each in turn. */
Outcome renderImpulse (const RenderOptions& options);

/** Renders the impulse response of every listed channel into its file (none when
    the target is empty), measuring each as it comes. The files stay temporary
    until commitAll. */
Outcome renderImpulseResponses (OfflineHost& host, const RenderOptions& options, const std::vector<int>& channels,
                                const std::function<juce::File (int)>& targetFor, RenderReport& report,
                                ZoneDecayCollector& zones, std::vector<std::unique_ptr<OutputAudioFile>>& outputs);

Outcome commitAll (std::vector<std::unique_ptr<OutputAudioFile>>& outputs);

/** The zone figures into the report and onto the console, and their curves for the plot. */
void describeZones (const ZoneDecayCollector& zones, RenderReport& report, std::vector<DecayCurve>& curves, bool quiet);

/** "Energy decay per zone - Cathedral Space, 7.1.4, 48.0 kHz". */
juce::String plotTitle (OfflineHost& host, Layout layout, double sampleRate);

} // namespace kvnb::render
