/*
 * Sends all messages through one helper that adds the newline and writes UTF-8.
 */
#include "Console.h"

#include <cstdio>

namespace kvnb::render::console
{

namespace
{
    void printLine (std::FILE* stream, const juce::String& text)
    {
        std::fputs ((text + "\n").toRawUTF8(), stream);
        // Flushing each line keeps stdout and stderr messages in order when both go to one place.
        std::fflush (stream);
    }
}

void error (const juce::String& message)     { printLine (stderr, "korvane-render: error: " + message); }
void warning (const juce::String& message)   { printLine (stderr, "korvane-render: warning: " + message); }

void info (const juce::String& message, bool quiet)
{
    if (! quiet)
        printLine (stdout, message);
}

} // namespace kvnb::render::console
