#pragma once

#include <array>

namespace kvedit
{

/** The editor's copy of what the audio thread last published, as the page and the widgets show it.
    The values at construction are what a freshly opened window shows until its first refresh.
*/
struct MeterSnapshot
{
    std::array<float, 4> zoneWet {};    // each zone's share of the wet signal, percent
    float c80 = 36.0f;                  // dB; 35 or more is no reading
    float guardReduction = 0.0f;        // dB, 0 or negative
    bool guardEngaged = false;
    bool binauralActive = false;
    int channelCount = 2;
    int layoutIndex = 1;                // kvnb::Layout; 6 for a layout the plug-in does not know
    float sampleRate = 48000.0f;
};

} // namespace kvedit
