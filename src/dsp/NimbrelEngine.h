#pragma once

#include "../Layout.h"
#include "../ParameterSnapshot.h"
#include "BinauralPreview.h"
#include "Biquad.h"
#include "ClarityGuard.h"
#include "Ducker.h"
#include "EarlyReflectionBank.h"
#include "Metering.h"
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

    /** Processes one host block in place. channels holds numHostChannels pointers
        to numSamples floats each. A channel count of another layout reconfigures
        first (the one allocation the audio thread may see); channels beyond the
        engine's count pass through untouched. Non-finite input enters as silence. */
    void process (const ParameterSnapshot& snapshot, float* const* channels,
                  int numHostChannels, int numSamples);

    /** Clears the peak holds, levels and clarity reading; the sound is not affected. */
    void resetMeters() noexcept;

    /** The meter readings of the last processed block, with the format in use. */
    const MeterReadings& getMeterReadings() const noexcept     { return meters.getReadings(); }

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

    /** The instruction set the kernels run on, chosen at configure. */
    SimdPath getSimdPath() const noexcept                       { return kernels != nullptr ? kernels->path : SimdPath::scalar; }

private:
    friend struct NimbrelEngineTestAccess;
    friend struct NimbrelEngineStageAccess;   // the benchmarks time the stages one by one

    template <typename T>
    using PerChannel = std::array<T, kMaxChannels>;

    void matchChannelCount (int hostChannels);
    bool parametersMoved() const noexcept;
    void updateParameters() noexcept;
    /** What every stage of a piece reads: the mix settings and the routing shares. */
    struct PieceSettings
    {
        double wet = 0.0, dry = 1.0, trim = 1.0;
        float erFeed = 0.0f, lateFeed = 0.0f;
        bool guardOn = false, lfePasses = false;
        int activeCount = 0;
        std::array<float, kNumZones> memberShare {};
        double detectorScale = 1.0, c80Scale = 0.0;
        float averageScale = 0.0f;
    };

    PieceSettings makePieceSettings() const noexcept;
    void processPiece (float* const* channels, int offset, int length) noexcept;

    // The stages of a piece, in the order they run; each is one pass over the piece.
    void copyIn (float* const* out, int length) noexcept;
    void runEarlyReflections (int length) noexcept;
    void mixZoneInputs (int length) noexcept;
    void runDucker (const PieceSettings& settings, int length) noexcept;
    void runZoneNetworks (int length) noexcept;
    void shapeZones (int length) noexcept;
    void crossfeed (const PieceSettings& settings, int length) noexcept;
    void cutClarityBand (int length) noexcept;
    void duckAndMeasureClarity (const PieceSettings& settings, int length) noexcept;
    void runPreDelays (int length) noexcept;
    void sumWetEnergies (int length) noexcept;
    void writeOutput (const PieceSettings& settings, float* const* out, int length) noexcept;
    void endPiece (const PieceSettings& settings, float* const* out, int length) noexcept;

    ParameterSnapshot params;
    EarlyReflectionBank earlyReflections;
    std::array<ZoneFdn, kNumZones> zoneNetworks;

    Metering meters;            // zone-meter tables, smoothing and the readings
    BinauralPreview binaural;   // channel records, ear buffers and the smoothed mix

    PerChannel<ZoneFilterStates> zoneFilters {};
    PerChannel<PreDelayLine> preDelays;
    ZoneRouting routing;

    ClarityGuard clarity;       // clarity-band and C80 filters, the estimate and the band gain
    PieceLevels levels;         // what the meters gather over one piece

    // Derived in the parameter update.
    std::array<BiquadCoefficients, kNumZones> zoneLowPass {};    // high cut
    std::array<BiquadCoefficients, kNumZones> zoneHighPass {};   // low cut
    std::array<double, kNumZones> erGain {};
    std::array<double, kNumZones> lateGain {};

    // Change detection: the parameter update runs when these say something moved.
    ParameterSnapshot previousParams;
    bool havePrevious = false;
    bool latchedZoneLink = true;
    double refReverbTime = 2.4;
    double refPreDelay = 18.0;
    float takenReferenceReverbTime = -1.0f;   // the snapshot's references when last taken
    float takenReferencePreDelay = -1.0f;

    // One piece of each stage's signals, sized in configure.
    PerChannel<std::vector<float>> dryCopy;
    PerChannel<std::vector<float>> erOut;     // reflections, shaped, crossfed, then the pre-delayed wet signal
    PerChannel<std::vector<float>> lateOut;   // late tail, shaped, crossfed, band-cut, then ducked
    std::array<std::vector<float>, kNumZones> zoneInput;
    std::vector<double> detectorPower;        // mean square of the active channels' dry input
    std::vector<float> duckGains;             // the ducker's gain for each sample of the piece
    std::vector<double> c80Early, c80Late;    // the clarity estimate's early and late signals
    std::vector<double> preDelayPath;         // one channel's gliding delay for each sample
    std::vector<float> crossfeedEarly, crossfeedLate;   // per zone and over all channels

    const SimdKernels* kernels = nullptr;     // null: the sample-by-sample code

    double sampleRate = 48000.0;
    int maxBlockSize = 0;
    int numChannels = 2;
    Layout layout = Layout::Stereo;

    Ducker ducker;
};

} // namespace kvnb
