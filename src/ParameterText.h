#pragma once

#include "ParameterTable.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace kvnb
{

/** The entries of a choice parameter, in index order; empty for any other. */
juce::StringArray choiceNames (Param);

/** The text the host and the editor show for a plain value: a level's bottom stop reads "OFF",
    a number its decimals and unit ("2.40 s", "30 %", "1.00"), a switch "On" or "Off", a choice
    its entry's name. */
juce::String textForValue (const ParameterInfo&, float plainValue);

/** The plain value typed text stands for, clamped to the parameter's range. Everything
    textForValue writes reads back, and the text is taken as people type it: full-width digits
    and signs, a decimal comma ("3,5 ms" is 3.5), words and units around the number, "OFF" or
    "-inf" for a level's bottom stop, kHz for hertz and the other one of ms and s for times,
    switch words (on, off, yes, no, true, false) and choice names in any case. Nothing when the
    text names no value, so the caller keeps the current one. */
std::optional<float> valueForText (const ParameterInfo&, const juce::String& text);

} // namespace kvnb
