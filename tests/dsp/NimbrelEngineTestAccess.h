#pragma once

#include "dsp/NimbrelEngine.h"

namespace kvnb
{

/** Reaches into an engine's private state, so tests can put audio history in
    and check what configure and reset do with it. Shared by every engine test
    file: one definition for the whole test program. */
struct NimbrelEngineTestAccess
{
    static void setNumChannels (NimbrelEngine& e, int n)                    { e.numChannels = n; }
    static bool& havePrevious (NimbrelEngine& e)                            { return e.havePrevious; }
    static EarlyReflectionBank& earlyReflections (NimbrelEngine& e)         { return e.earlyReflections; }
    static ZoneFdn& zoneNetwork (NimbrelEngine& e, int zone)                { return e.zoneNetworks[static_cast<size_t> (zone)]; }
    static PreDelayLine& preDelay (NimbrelEngine& e, int channel)           { return e.preDelays[static_cast<size_t> (channel)]; }
    static NimbrelEngine::ZoneFilterStates& zoneFilters (NimbrelEngine& e, int channel)
    {
        return e.shaping.getStates (channel);
    }
    static std::vector<float>& dryCopy (NimbrelEngine& e, int channel)      { return e.dryCopy[static_cast<size_t> (channel)]; }
    static std::vector<float>& erOut (NimbrelEngine& e, int channel)        { return e.erOut[static_cast<size_t> (channel)]; }
    static long long& quietSamples (NimbrelEngine& e)                       { return e.quietSamples; }
};

} // namespace kvnb
