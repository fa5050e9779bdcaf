/*
 * Draws a bar that keeps overwriting a single terminal line with a carriage return. update() may
 * be called after every block, since calls that come too soon are dropped; a call that gets
 * through goes to draw(), which sets drawn. finish() erases the line if drawn is set and then
 * clears it, so it can be called twice, and the destructor calls it so that an early return leaves
 * no bar behind.
 */
#include "ProgressBar.h"

#include <cstdio>
#include <unistd.h>

namespace kvnb::render
{

ProgressBar::ProgressBar (const juce::String& labelText, juce::int64 numInputSamples, double rate, bool allowed)
    : label (labelText), inputSamples (numInputSamples), sampleRate (rate > 0.0 ? rate : 48000.0),
      enabled (allowed && stderrIsTerminal())
{
}

ProgressBar::~ProgressBar()
{
    finish();
}

bool ProgressBar::stderrIsTerminal()
{
    return isatty (STDERR_FILENO) != 0;
}

void ProgressBar::update (juce::int64 samplesDone)
{
    if (! enabled)
        return;

    const auto now = juce::Time::getMillisecondCounterHiRes();

    // The first call draws at once because drawn is still false; after that, a call 40 ms after
    // the last draw is dropped.
    if (drawn && now - lastDrawMs < 100.0)
        return;

    lastDrawMs = now;
    draw (samplesDone);
}

void ProgressBar::draw (juce::int64 samplesDone)
{
    constexpr int width = 30;
    // An empty input counts as complete, which also avoids dividing by zero.
    const auto fraction = inputSamples > 0 ? juce::jlimit (0.0, 1.0, static_cast<double> (samplesDone) / static_cast<double> (inputSamples))
                                           : 1.0;
    // Truncated, so the last mark appears only at 100%: 0.99 * 30 gives 29.
    const auto filled = static_cast<int> (fraction * width);

    juce::String line;
    line << "\r" << label << " [" << juce::String::repeatedString ("#", filled)
         << juce::String::repeatedString ("-", width - filled) << "] "
         << juce::String (juce::roundToInt (fraction * 100.0)).paddedLeft (' ', 3) << "%  "
         << juce::String (static_cast<double> (juce::jmin (samplesDone, inputSamples)) / sampleRate, 1) << " / "
         << juce::String (static_cast<double> (inputSamples) / sampleRate, 1) << " s";

    if (samplesDone > inputSamples)
        line << "  + tail " << juce::String (static_cast<double> (samplesDone - inputSamples) / sampleRate, 1) << " s";

    line << "\x1b[K";   // clear what a longer previous line left behind
    std::fputs (line.toRawUTF8(), stderr);
    std::fflush (stderr);
    drawn = true;
}

void ProgressBar::finish()
{
    if (! enabled || ! drawn)
        return;

    std::fputs ("\r\x1b[K", stderr);
    std::fflush (stderr);
    drawn = false;
}

} // namespace kvnb::render
