#pragma once

#include "RenderOptions.h"

namespace kvnb::render
{

/** Exit statuses of the tool. */
enum ExitStatus
{
    exitDone = 0,
    exitFileError = 1,      // a file could not be read or written
    exitUsageError = 2,     // the command line asks for something that does not exist
    exitInterrupted = 130   // stopped by Ctrl-C or a termination request
};

/** Runs what the options ask for, printing progress, warnings and errors, and
    returns the exit status. Needs the message manager (a JUCE GUI initialiser). */
int runCommand (const RenderOptions& options);

} // namespace kvnb::render
