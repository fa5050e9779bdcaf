#pragma once

#include "ui/Hints.h"

#include <juce_core/juce_core.h>

namespace kvedit
{

/** True when the layout (kvnb::Layout index 0 to 5) has a loudspeaker in the zone (0 to 3).
    Any other layout index, such as 6 for a layout the plug-in does not know, has none.
*/
bool hasZone (int layoutIndex, int zone) noexcept;

/** The zone's loudspeakers in the layout, as the texts name them ("Ls", "Rs" on 5.1). A zone the
    layout lacks is named with the full bed's speakers, the channels the host does not have.
*/
juce::StringArray zoneSpeakerNames (int zone, int layoutIndex);

/** The zone selector's text: Front names its speakers ("L · C · R", "L · R" on stereo), the
    others their zone: "SURROUND", "REAR", "HEIGHT".
*/
juce::String zoneButtonText (int zone, int layoutIndex);

/** The caption of the zone's wet row, naming the zone's speakers: "SURROUND  LS·RS" on 5.1. */
juce::String zoneWetCaption (int zone, int layoutIndex);

/** The zone and its speakers as the detail header names them, e.g. "Rear  ·  Lrs · Rrs". */
juce::String zoneDetailName (int zone, int layoutIndex);

/** The line under the zone's knob row: what the levels do, or why the controls are disabled. */
juce::String zoneDetailCaption (bool zonePresent);

/** The speakers and presence of every zone, as the guide's hints name them for the layout. */
kvui::ZoneSpeakers zoneSpeakersForHints (int layoutIndex);

} // namespace kvedit
