#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace kvui
{

/** One guide entry: an identifier with its English and Japanese explanation (UTF-8). */
struct HintRecord
{
    const char* id;
    const char* en;
    const char* ja;
};

/** The guide texts of the actions and the global parameters, ended by a record of null pointers.
    Zone parameters have no rows here: hintFor composes their texts from a zone and a kind.
*/
extern const HintRecord kNimbrelHints[];

/** What the host's layout changes in the zone texts: the speakers each zone's texts name, as
    "L/C/R", and whether the layout has the zone at all. The default is the full 7.1.4 bed.
*/
struct ZoneSpeakers
{
    std::array<juce::String, 4> names { "L/C/R", "Lss/Rss", "Lrs/Rrs", "Ltf/Rtf/Ltr/Rtr" };
    std::array<bool, 4> present { true, true, true, true };
};

/** Why a zone's controls do nothing on this host, in English and Japanese. */
juce::String absentZoneReason (bool japanese);

/** Looks up the English and Japanese text for a hint identifier, naming the zones' speakers as
    given: a zone button opens its zone's detail, or says why it cannot when the layout lacks
    the zone, whose parameters then end with the same reason.
    Returns false and leaves both strings untouched when the identifier has no text.
*/
bool hintFor (const juce::String& id, const ZoneSpeakers&, juce::String& en, juce::String& ja);

/** The same for the full bed. */
bool hintFor (const juce::String& id, juce::String& en, juce::String& ja);

/** The guide language shared by every editor of the process; starts in English, never saved. */
bool& guideJapanese();

/** Separator between a control's explanation and the gesture help in its tooltip. */
inline constexpr const char* kTooltipSeparator = "  |  ";

/** The knob gesture help that ends every hinted tooltip, in the given language. */
juce::String gestureHelp (bool japanese);

} // namespace kvui
