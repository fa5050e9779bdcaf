#pragma once

#include "dsp/MeterReadings.h"

#include <array>
#include <atomic>
#include <cstddef>

namespace kvnb
{

/** The meter readings as the audio thread publishes them for the editor. Every
    field is an atomic of its own: readers get each value whole, with no promise
    of consistency between fields. */
struct MeterValues
{
    std::array<std::atomic<float>, 12> inputPeakDb {};
    std::array<std::atomic<float>, 12> outputPeakDb {};
    std::array<std::atomic<float>, 12> wetLevelDb {};

    std::atomic<float> dryLevelDb {};
    std::atomic<float> wetTotalDb {};
    std::atomic<float> wetMinusDryDb {};
    std::atomic<float> wetPercent {};

    std::array<std::atomic<float>, 4> zoneSharePercent {};
    std::array<std::atomic<float>, 4> zoneLevelDb {};

    std::atomic<float> duckerGainDb {};
    std::atomic<float> c80Db {};
    std::atomic<float> clarityReductionDb {};
    std::atomic<bool> clarityEngaged {};
    std::atomic<float> clarityThresholdDb {};
    std::atomic<float> clarityDuckDb {};

    std::atomic<bool> binauralActive {};

    std::atomic<int> channelCount {};
    std::atomic<int> layoutIndex {};
    std::atomic<float> sampleRate {};

    MeterValues() noexcept   { publish (MeterReadings {}); }

    /** Stores every field from the audio thread's working copies. */
    void publish (const MeterReadings& r) noexcept
    {
        for (std::size_t c = 0; c < inputPeakDb.size(); ++c)
        {
            inputPeakDb[c].exchange (r.inputPeakDb[c]);
            outputPeakDb[c].exchange (r.outputPeakDb[c]);
            wetLevelDb[c].exchange (r.wetLevelDb[c]);
        }

        dryLevelDb.exchange (r.dryLevelDb);
        wetTotalDb.exchange (r.wetTotalDb);
        wetMinusDryDb.exchange (r.wetMinusDryDb);
        wetPercent.exchange (r.wetPercent);

        for (std::size_t z = 0; z < zoneSharePercent.size(); ++z)
        {
            zoneSharePercent[z].exchange (r.zoneSharePercent[z]);
            zoneLevelDb[z].exchange (r.zoneLevelDb[z]);
        }

        duckerGainDb.exchange (r.duckerGainDb);
        c80Db.exchange (r.c80Db);
        clarityReductionDb.exchange (r.clarityReductionDb);
        clarityEngaged.exchange (r.clarityEngaged);
        clarityThresholdDb.exchange (r.clarityThresholdDb);
        clarityDuckDb.exchange (r.clarityDuckDb);

        binauralActive.exchange (r.binauralActive);

        publishFormat (r.sampleRate, r.channelCount, r.layoutIndex);
    }

    /** The sample rate, channel count and layout alone, as the preparation knows them. */
    void publishFormat (float rate, int channels, int layout) noexcept
    {
        sampleRate.exchange (rate);
        channelCount.exchange (channels);
        layoutIndex.exchange (layout);
    }

    /** The values a meter reset shows at once, before the audio thread has measured
        anew: no ducking, no clarity reading, no cut. */
    void showNeutralWatchers() noexcept
    {
        c80Db.store (36.0f);
        clarityReductionDb.store (0.0f);
        clarityEngaged.store (false);
        duckerGainDb.store (0.0f);
    }

    /** A copy of every field, each loaded on its own. */
    MeterReadings load() const noexcept
    {
        MeterReadings r;

        for (std::size_t c = 0; c < inputPeakDb.size(); ++c)
        {
            r.inputPeakDb[c] = inputPeakDb[c].load();
            r.outputPeakDb[c] = outputPeakDb[c].load();
            r.wetLevelDb[c] = wetLevelDb[c].load();
        }

        r.dryLevelDb = dryLevelDb.load();
        r.wetTotalDb = wetTotalDb.load();
        r.wetMinusDryDb = wetMinusDryDb.load();
        r.wetPercent = wetPercent.load();

        for (std::size_t z = 0; z < zoneSharePercent.size(); ++z)
        {
            r.zoneSharePercent[z] = zoneSharePercent[z].load();
            r.zoneLevelDb[z] = zoneLevelDb[z].load();
        }

        r.duckerGainDb = duckerGainDb.load();
        r.c80Db = c80Db.load();
        r.clarityReductionDb = clarityReductionDb.load();
        r.clarityEngaged = clarityEngaged.load();
        r.clarityThresholdDb = clarityThresholdDb.load();
        r.clarityDuckDb = clarityDuckDb.load();
        r.binauralActive = binauralActive.load();
        r.channelCount = channelCount.load();
        r.layoutIndex = layoutIndex.load();
        r.sampleRate = sampleRate.load();
        return r;
    }

    static_assert (std::atomic<float>::is_always_lock_free, "the audio thread must never wait on a meter");
};

} // namespace kvnb
