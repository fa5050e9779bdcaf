#pragma once

#include <juce_core/juce_core.h>

namespace kvnb::render
{

/** Checks that a file can be created at this path, before any work is done. */
juce::Result checkWritableTarget (const juce::File& target);

/** Writes bytes to a temporary file beside the target and then moves it in place,
    so the target is either the old file or the complete new one. */
juce::Result writeFileAtomically (const juce::File& target, const void* data, size_t size);

} // namespace kvnb::render
