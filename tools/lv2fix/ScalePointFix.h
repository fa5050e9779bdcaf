#pragma once

#include <string>

namespace kvnb
{

/** JUCE 7's LV2 writer lists the scale points of a discrete parameter at the normalised
    values 0, 1/(n-1) ... 1, while the parameter's lv2:minimum and lv2:maximum are its real
    range (0 ... n-1 for a choice), so hosts show the labels at the wrong values.

    Returns the Turtle text with each such parameter's scale points moved to
    minimum + i * (maximum - minimum) / (n - 1). Parameters whose points already lie on
    their range, and everything else in the text, are left byte for byte as they are, so
    running it twice changes nothing more. */
std::string fixScalePoints (const std::string& turtle);

} // namespace kvnb
