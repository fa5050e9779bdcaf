#pragma once

#include "MeterSnapshot.h"

#include <juce_core/juce_core.h>

namespace kvedit
{

/** The layout index a published value stands for: 0 to 5, or 6 for anything the plug-in does not know. */
int clampLayoutIndex (int publishedIndex) noexcept;

/** The C80 readout's number and unit. */
struct ReadoutText
{
    juce::String value, unit;
};

/** One decimal and "dB" below 35 dB; an em dash without unit for no reading (35 dB or more). */
ReadoutText c80ReadoutText (float c80Db);

/** The top bar's status and whether it shows as lit. */
struct TopBarStatus
{
    juce::String text;
    bool active = false;
};

/** Nothing while BYPASS is on (the lit button says it); a bypass by the host's own switch, which
    BYPASS does not show, is announced first, then the binaural preview, then an engaged guard. */
TopBarStatus topBarStatus (bool bypassed, bool bypassedByHost, bool binauralPreview, bool guardEngaged);

/** A zone's wet share as a whole percentage, e.g. "42%". */
juce::String wetPercentText (float percent);

/** The compact page's line under the guard meter while the guard ducks, e.g. "-3.2 dB duck". */
juce::String guardDuckText (float reductionDb);

/** The expanded page's guard state: "GUARD ENGAGED  -3.2 dB" or "GUARD IDLE". */
juce::String guardStateText (bool engaged, float reductionDb);

/** Layout, channels and sample rate for the page's bottom line, e.g. "7.1.4  ·  12 ch  ·  48.0 kHz". */
juce::String statusLine (const MeterSnapshot&, const juce::String& layoutName);

} // namespace kvedit
