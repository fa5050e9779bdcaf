/*
 * Checks what MeterValues gives back from load: the starting readings of a new object, then a full
 * set of readings written with publish. The second test goes on to call showNeutralWatchers on the
 * published set, so it also pins which readings that call resets and that wetPercent is left as
 * published.
 */
#include "MeterValues.h"

#include <gtest/gtest.h>

TEST (MeterValues, StartAsUnmeasured)
{
    const kvnb::MeterValues values;
    const auto r = values.load();

    // Levels start at -200 dB rather than 0, which would read as full scale, while a share or a
    // difference starts at 0. The array indices vary, so the start value is sampled at different
    // channels and zones.
    EXPECT_FLOAT_EQ (r.inputPeakDb[0], -200.0f);
    EXPECT_FLOAT_EQ (r.outputPeakDb[11], -200.0f);
    EXPECT_FLOAT_EQ (r.wetLevelDb[6], -200.0f);
    EXPECT_FLOAT_EQ (r.dryLevelDb, -200.0f);
    EXPECT_FLOAT_EQ (r.wetMinusDryDb, 0.0f);
    EXPECT_FLOAT_EQ (r.zoneSharePercent[3], 0.0f);
    EXPECT_FLOAT_EQ (r.zoneLevelDb[2], -200.0f);
    EXPECT_FLOAT_EQ (r.c80Db, 36.0f);
    EXPECT_FLOAT_EQ (r.clarityThresholdDb, 4.0f);
    EXPECT_FLOAT_EQ (r.clarityDuckDb, 6.0f);
    EXPECT_FALSE (r.binauralActive);
    EXPECT_EQ (r.channelCount, 2);
    EXPECT_EQ (r.layoutIndex, 1);
    EXPECT_FLOAT_EQ (r.sampleRate, 48000.0f);
}

TEST (MeterValues, PublishedReadingsComeBackFieldForField)
{
    kvnb::MeterReadings r;

    // The three ranges do not overlap (-1 to -12, -20 to -31 and -40 to -51), so a swapped array
    // or a shifted channel shows up below.
    for (size_t c = 0; c < 12; ++c)
    {
        r.inputPeakDb[c] = -1.0f - (float) c;
        r.outputPeakDb[c] = -20.0f - (float) c;
        r.wetLevelDb[c] = -40.0f - (float) c;
    }

    r.dryLevelDb = -12.0f;
    r.wetTotalDb = -15.0f;
    r.wetMinusDryDb = -3.0f;
    r.wetPercent = 33.0f;
    r.zoneSharePercent = { 40.0f, 30.0f, 20.0f, 10.0f };
    r.zoneLevelDb = { -16.0f, -17.0f, -18.0f, -19.0f };
    r.duckerGainDb = -2.5f;
    r.c80Db = 1.5f;
    r.clarityReductionDb = -4.0f;
    r.clarityEngaged = true;
    // These differ from the starting values 4 and 6, so a setting that publish left out would be
    // noticed.
    r.clarityThresholdDb = 8.0f;
    r.clarityDuckDb = 11.0f;
    r.binauralActive = true;
    r.channelCount = 12;
    r.layoutIndex = 5;
    r.sampleRate = 96000.0f;

    kvnb::MeterValues values;
    values.publish (r);
    const auto back = values.load();

    EXPECT_EQ (back.inputPeakDb, r.inputPeakDb);
    EXPECT_EQ (back.outputPeakDb, r.outputPeakDb);
    EXPECT_EQ (back.wetLevelDb, r.wetLevelDb);
    EXPECT_EQ (back.zoneSharePercent, r.zoneSharePercent);
    EXPECT_EQ (back.zoneLevelDb, r.zoneLevelDb);
    EXPECT_EQ (back.dryLevelDb, r.dryLevelDb);
    EXPECT_EQ (back.wetTotalDb, r.wetTotalDb);
    EXPECT_EQ (back.wetMinusDryDb, r.wetMinusDryDb);
    EXPECT_EQ (back.wetPercent, r.wetPercent);
    EXPECT_EQ (back.duckerGainDb, r.duckerGainDb);
    EXPECT_EQ (back.c80Db, r.c80Db);
    EXPECT_EQ (back.clarityReductionDb, r.clarityReductionDb);
    EXPECT_EQ (back.clarityEngaged, r.clarityEngaged);
    EXPECT_EQ (back.clarityThresholdDb, r.clarityThresholdDb);
    EXPECT_EQ (back.clarityDuckDb, r.clarityDuckDb);
    EXPECT_EQ (back.binauralActive, r.binauralActive);
    EXPECT_EQ (back.channelCount, r.channelCount);
    EXPECT_EQ (back.layoutIndex, r.layoutIndex);
    EXPECT_EQ (back.sampleRate, r.sampleRate);

    values.showNeutralWatchers();
    const auto neutral = values.load();
    EXPECT_FLOAT_EQ (neutral.c80Db, 36.0f);
    EXPECT_FLOAT_EQ (neutral.clarityReductionDb, 0.0f);
    EXPECT_FALSE (neutral.clarityEngaged);
    EXPECT_FLOAT_EQ (neutral.duckerGainDb, 0.0f);
    EXPECT_FLOAT_EQ (neutral.wetPercent, 33.0f);
}
