#pragma once

#include "CommandSteps.h"

namespace kvnb::render
{

/** --demo: a generated test signal through "Cathedral Space" in 7.1.4, with the
    report and the decay plot of the same settings' impulse response. */
Outcome runDemo (const RenderOptions& options);

} // namespace kvnb::render
