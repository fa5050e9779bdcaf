#pragma once

#include <juce_core/juce_core.h>

namespace kvedit
{

/** True when the layout (kvnb::Layout index 0 to 5) has a loudspeaker in the zone (0 to 3).
    Any other layout index, such as 6 for a layout the plug-in does not know, has none.
*/
bool hasZone (int layoutIndex, int zone) noexcept;

/** The zone selector's text: "L · C · R", "SURROUND", "REAR", "HEIGHT". */
juce::String zoneButtonText (int zone);

/** The caption of the zone's wet row; Height names the speakers of the layout in use. */
juce::String zoneWetCaption (int zone, int layoutIndex);

/** The zone and its speakers as the detail header names them, e.g. "Rear  ·  Lrs · Rrs". */
juce::String zoneDetailName (int zone, int layoutIndex);

/** The line under the zone's knob row: what the levels do, or why the controls are disabled. */
juce::String zoneDetailCaption (bool zonePresent);

} // namespace kvedit
