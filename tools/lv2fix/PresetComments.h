#pragma once

#include <string>

namespace kvnb
{

/** Ardour lists an LV2 preset without an rdfs:comment as the user's own and offers to
    delete it, which rewrites the plug-in's installed manifest; a commented preset is a
    factory one and stays. JUCE 7's LV2 writer gives its presets no comment.

    Returns the Turtle text with a comment added to every pset:Preset statement that has
    none, and everything else byte for byte as it was, so running it twice changes
    nothing more. */
std::string commentFactoryPresets (const std::string& turtle);

} // namespace kvnb
