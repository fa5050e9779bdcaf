#pragma once

#include "../Layout.h"
#include "../ParameterSnapshot.h"
#include "BinauralPreview.h"
#include "Biquad.h"
#include "ClarityGuard.h"
#include "Ducker.h"
#include "EarlyReflectionBank.h"
#include "GainGlides.h"
#include "Metering.h"
#include "PreDelayLine.h"
#include "ZoneFdn.h"
#include "ZoneRouting.h"
#include "ZoneShaping.h"

#include <array>
#include <vector>

namespace kvnb
{

/** Every piece of audio state of one plug-in instance: the parameters in use,
    the early reflections, the four zone networks, the per-channel zone filters
    and pre-delays, the routing of loudspeakers to zones and the block buffers.

    configure() is the only place that allocates; reset() silences everything
    without touching the design (routing, taps, tunings, coefficients).

    Settings that change while audio runs move without a click: gains glide over
    20 ms, retunings glide or crossfade over 20 ms (see ZoneFdn, ZoneShaping and
    EarlyReflectionBank), and the bypass crossfades over 20 ms. On the first block
    after a configuration every setting starts where it is meant to be.

    While bypassed the engine keeps listening: the reverb runs on the input with
    its output unused, so switching back in brings the tail of what was played,
    never an old one. Once the input has been silent for the tail length, it
    clears its history and sleeps until the input sounds again.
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

    /** How long the reverb rings after its input stops, as the host is told. */
    static constexpr double tailSeconds = 12.5;

    /** Processes one host block in place. channels holds numHostChannels pointers
        to numSamples floats each. A channel count of another layout reconfigures
        first (the one allocation the audio thread may see); channels beyond the
        engine's count pass through untouched. Non-finite input enters as silence.
        Bypassed (the crossfade done), every sample passes as it arrived. */
    void process (const ParameterSnapshot& snapshot, float* const* channels,
                  int numHostChannels, int numSamples);

    /** Clears the peak holds, levels and clarity reading; the sound is not affected. */
    void resetMeters() noexcept;

    /** The meter readings of the last processed block, with the format in use. */
    const MeterReadings& getMeterReadings() const noexcept     { return meters.getReadings(); }

    /** The four biquad states of one channel's zone shaping. */
    using ZoneFilterStates = ZoneShaping::FilterStates;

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
    const ZoneFilterStates& getZoneFilterStates (int channel) const noexcept  { return shaping.getStates (channel); }
    const GainGlides& getGainGlides() const noexcept            { return glides; }

    /** True while bypassed with nothing to listen to: the reverb is silent and idle. */
    bool isAsleep() const noexcept                              { return asleep; }
    int getBlockBufferLength() const noexcept                   { return static_cast<int> (dryCopy[0].size()); }

    /** The instruction set the kernels run on, chosen at configure. */
    SimdPath getSimdPath() const noexcept                       { return kernels->path; }

private:
    friend struct NimbrelEngineTestAccess;
    friend struct NimbrelEngineStageAccess;   // the benchmarks time the stages one by one

    template <typename T>
    using PerChannel = std::array<T, kMaxChannels>;

    void matchChannelCount (int hostChannels);
    bool referencesMoved() const noexcept;
    bool parametersMoved() const noexcept;
    void updateParameters() noexcept;
    void setMixTargets (bool atOnce) noexcept;
    bool isBypassed() const noexcept;
    int samplesToNextMove() const noexcept;
    void passBypassed (float* const* channels, int numSamples) noexcept;
    void countQuiet (int length) noexcept;
    void silence() noexcept;
    /** What every stage of a piece reads: the mix settings and the routing shares.
        The gains are those in force; a stage reads the glides' paths where the
        gain moved during the piece. */
    struct PieceSettings
    {
        double wet = 0.0, dry = 1.0, trim = 1.0;
        float erFeed = 0.0f, lateFeed = 0.0f;
        bool guardOn = false, lfePasses = false;
        bool guardCuts = false;      // on, or switching on or off
        bool mixGlides = false;      // dry/wet, trim or the LFE switch moved
        int activeCount = 0;
        std::array<float, kNumZones> memberShare {};
        double detectorScale = 1.0, c80Scale = 0.0;
        float averageScale = 0.0f;
    };

    PieceSettings makePieceSettings() const noexcept;

    /** One piece; when not heard (bypassed) the reverb only listens: the host's
        buffer and the meters are left alone. */
    void processPiece (float* const* channels, int offset, int length, bool heard) noexcept;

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
    void duckOnly (int length) noexcept;
    void runPreDelays (int length) noexcept;
    void sumWetEnergies (int length) noexcept;
    void writeOutput (const PieceSettings& settings, float* const* out, int length) noexcept;
    void endPiece (const PieceSettings& settings, float* const* out, int length) noexcept;
    void crossfadeBypass (float* const* out, int length) noexcept;

    ParameterSnapshot params;
    EarlyReflectionBank earlyReflections;
    std::array<ZoneFdn, kNumZones> zoneNetworks;

    Metering meters;            // zone-meter tables, smoothing and the readings
    BinauralPreview binaural;   // channel records, ear buffers and the smoothed mix

    ZoneShaping shaping;        // zone levels, high and low cuts, their crossfades
    GainGlides glides;          // every gain a control sets, gliding
    PerChannel<PreDelayLine> preDelays;
    ZoneRouting routing;

    ClarityGuard clarity;       // clarity-band and C80 filters, the estimate and the band gain
    PieceLevels levels;         // what the meters gather over one piece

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
    std::vector<float> crossfeedEarly, crossfeedLate;   // per zone and over all channels

    const SimdKernels* kernels = &simd::scalarKernels();   // every stage's, chosen in configure

    double sampleRate = 48000.0;
    int maxBlockSize = 0;
    int numChannels = 2;
    Layout layout = Layout::Stereo;

    Ducker ducker;

    // Listening while bypassed: samples of quiet input in a row, heard or not; a
    // bypassed reverb sleeps once they span the tail.
    long long quietSamples = 0;
    bool asleep = false;
};

} // namespace kvnb
