#pragma once

#include <juce_core/juce_core.h>

namespace kvnb::render
{

/** A one-line progress bar on stderr, redrawn at most ten times a second. Stays
    silent when stderr is not a terminal (logs, pipes) or when asked to. */
class ProgressBar
{
public:
    ProgressBar (const juce::String& label, juce::int64 inputSamples, double sampleRate, bool allowed);
    ~ProgressBar();

    /** samplesDone counts from the start of the render; past the input it is tail. */
    void update (juce::int64 samplesDone);
    void finish();

    /** True when stderr is a terminal. */
    static bool stderrIsTerminal();

private:
    void draw (juce::int64 samplesDone);

    juce::String label;
    juce::int64 inputSamples;
    double sampleRate;
    bool enabled;
    bool drawn = false;
    double lastDrawMs = 0.0;
};

} // namespace kvnb::render
