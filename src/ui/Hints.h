#pragma once

#include <juce_core/juce_core.h>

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

/** Looks up the English and Japanese text for a hint identifier.
    Returns false and leaves both strings untouched when the identifier has no text.
*/
bool hintFor (const juce::String& id, juce::String& en, juce::String& ja);

/** The guide language shared by every editor of the process; starts in English, never saved. */
bool& guideJapanese();

/** Separator between a control's explanation and the gesture help in its tooltip. */
inline constexpr const char* kTooltipSeparator = "  |  ";

/** The knob gesture help that ends every hinted tooltip, in the given language. */
juce::String gestureHelp (bool japanese);

} // namespace kvui
