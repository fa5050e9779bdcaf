#pragma once

#include <juce_core/juce_core.h>

namespace kvnb::render
{

/** The tool's messages: errors and warnings on stderr, one line each, prefixed
    with the tool's name; results on stdout unless quiet. */
namespace console
{
    void error (const juce::String& message);
    void warning (const juce::String& message);
    void info (const juce::String& message, bool quiet);
}

} // namespace kvnb::render
