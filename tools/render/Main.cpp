#include "Console.h"
#include "Interruption.h"
#include "RenderCommands.h"

#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char* argv[])
{
    using namespace kvnb::render;

    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    RenderOptions options;

    if (auto parsed = parseCommandLine (arguments, options); parsed.failed())
    {
        console::error (parsed.getErrorMessage());
        return exitUsageError;
    }

    // The message manager the processor's timer and async updates run on, and
    // the font and image machinery of the plot. No window is opened.
    juce::ScopedJuceInitialiser_GUI messageManager;
    interruption::install();
    return runCommand (options);
}
