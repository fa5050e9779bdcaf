#pragma once

#include "../Layout.h"
#include "../ParameterSnapshot.h"
#include "Biquad.h"
#include "EarlyReflectionBank.h"
#include "PreDelayLine.h"
#include "ZoneFdn.h"
#include "ZoneRouting.h"

#include <array>
#include <vector>

namespace kvnb
{

/** Every piece of audio state of one plug-in instance: the parameters in use,
    the early reflections, the four zone networks, the per-channel zone filters
    and pre-delays, the routing of loudspeakers to zones and the block buffers.

    configure() is the only place that allocates; reset() silences everything
    without touching the design (routing, taps, tunings, coefficients).
*/
class NimbrelEngine
{
public:
    NimbrelEngine() = default;

    /** (Re)allocates and designs everything for a sample rate, a largest piece
        length and a layout, then resets. Non-positive rates run at 48 kHz, blocks
        shorter than 33 samples as 32, and a layout outside the enumeration keeps
        the one matching the current channel count (stereo if none does). */
    void configure (double newSampleRate, int blockSize, Layout newLayout);

    /** Clears all audio history; nothing is reallocated or redesigned. */
    void reset() noexcept;

    /** The four biquad states of one channel's zone shaping. */
    struct ZoneFilterStates
    {
        BiquadState erLowPass, erHighPass, lateLowPass, lateHighPass;
    };

    //==============================================================================
    double getSampleRate() const noexcept                       { return sampleRate; }
    int getMaxBlockSize() const noexcept                        { return maxBlockSize; }   // 0 until configured
    int getNumChannels() const noexcept                         { return numChannels; }
    Layout getLayout() const noexcept                           { return layout; }
    const ParameterSnapshot& getParameters() const noexcept     { return params; }
    const ZoneRouting& getRouting() const noexcept              { return routing; }
    const EarlyReflectionBank& getEarlyReflections() const noexcept  { return earlyReflections; }
    const ZoneFdn& getZoneNetwork (int zone) const noexcept     { return zoneNetworks[static_cast<size_t> (zone)]; }
    const PreDelayLine& getPreDelay (int channel) const noexcept    { return preDelays[static_cast<size_t> (channel)]; }
    const ZoneFilterStates& getZoneFilterStates (int channel) const noexcept  { return zoneFilters[static_cast<size_t> (channel)]; }
    int getBlockBufferLength() const noexcept                   { return static_cast<int> (dryCopy[0].size()); }

private:
    friend struct NimbrelEngineTestAccess;

    template <typename T>
    using PerChannel = std::array<T, kMaxChannels>;

    ParameterSnapshot params;
    EarlyReflectionBank earlyReflections;
    std::array<ZoneFdn, kNumZones> zoneNetworks;

    // zone-meter tables and their smoothing state go here

    // binaural channel records go here

    PerChannel<ZoneFilterStates> zoneFilters {};
    PerChannel<PreDelayLine> preDelays;
    ZoneRouting routing;

    // clarity-band and C80 filters, ducker and meter state go here

    // per-zone gains and cut-filter coefficients of the parameter update go here

    // Change detection: the parameter update runs when these say something moved.
    ParameterSnapshot previousParams;
    bool havePrevious = false;
    bool latchedZoneLink = true;
    double refReverbTime = 2.4;
    double refPreDelay = 18.0;

    // One piece of each channel's dry input and early reflections.
    PerChannel<std::vector<float>> dryCopy;
    PerChannel<std::vector<float>> erOut;

    // meter values produced by the audio thread go here

    double sampleRate = 48000.0;
    int maxBlockSize = 0;
    int numChannels = 2;
    Layout layout = Layout::Stereo;

    // ducker state and the smoothed binaural mix go here
};

} // namespace kvnb
