/*
 * Builds the factory preset table at compile time. Each row pairs a name with one group of global
 * values and four zone cells, which makePreset writes over a default ParameterSnapshot. The cells
 * are plain floats told apart by position alone, so two swapped numbers still compile and the
 * orders in GlobalValues and zone are the key to reading a row.
 */
#include "FactoryPresets.h"

namespace kvnb
{

namespace
{
    // Filled from a braced list, so the member order is the column order, and reordering members
    // would silently reassign the numbers of every preset. In the first row 18 is the pre-delay in
    // ms, 2.4 the reverb time in s, 35 the dry/wet percentage, 1.0 the room size, and 0.30 and
    // 0.40 the early and late crossfeeds.
    struct GlobalValues
    {
        float masterPreDelayMs, masterReverbTimeSec, dryWetPercent, roomSize, erCrossfeed, lateCrossfeed;
    };

    /** Everything a preset does not set keeps the record's default. */
    constexpr ParameterSnapshot makePreset (GlobalValues g, ZoneSnapshot front, ZoneSnapshot surround,
                                  ZoneSnapshot rear, ZoneSnapshot height) noexcept
    {
        ParameterSnapshot s;
        // Placed by position in the order of the zone numbers describeChannel hands out: 0 front,
        // 1 surround, 2 rear, 3 height.
        s.zones = { front, surround, rear, height };
        s.masterPreDelayMs = g.masterPreDelayMs;
        s.masterReverbTimeSec = g.masterReverbTimeSec;
        s.dryWetPercent = g.dryWetPercent;
        s.roomSize = g.roomSize;
        s.erCrossfeed = g.erCrossfeed;
        s.lateCrossfeed = g.lateCrossfeed;
        return s;
    }

    // Zone cells: ER dB, late dB, pre-delay ms, right pre-delay ms, reverb time s, high cut Hz, low cut Hz.
    constexpr ZoneSnapshot zone (float er, float late, float pre, float preR, float rt, float hc, float lc) noexcept
    {
        // Also positional: this relies on ZoneSnapshot declaring its members in the order of these
        // arguments.
        return { er, late, pre, preR, rt, hc, lc };
    }
}

// A constexpr array would have internal linkage by itself; the extern declaration in the header,
// seen first, makes it visible to other sources. A sixth row needs a larger kNumFactoryPresets and
// a new kCustomPresetIndex, which is now the first index past the table and must not be used to
// read it. A missing row would still compile and leave an entry with a null name. In each row the
// front cell repeats the global pre-delay and reverb time, and only the surround cell delays its
// right side more, 22 against 29 ms in the first.
constexpr FactoryPreset kPresets[kNumFactoryPresets] =
{
    { "Classic Concert Hall",
      makePreset ({ 18.0f, 2.4f, 35.0f, 1.0f, 0.30f, 0.40f },
                  zone (-2.0f, -4.0f, 18.0f, 18.0f, 2.4f, 14000.0f, 40.0f),
                  zone (-4.0f, -1.0f, 22.0f, 29.0f, 3.0f, 2000.0f, 100.0f),
                  zone (-5.0f, -2.0f, 32.0f, 32.0f, 3.4f, 2000.0f, 100.0f),
                  zone (-5.0f, -15.0f, 24.0f, 24.0f, 3.0f, 5000.0f, 200.0f)) },

    { "Chamber Room",
      makePreset ({ 8.0f, 1.1f, 28.0f, 0.82f, 0.25f, 0.32f },
                  zone (-1.0f, -6.0f, 8.0f, 8.0f, 1.1f, 16000.0f, 45.0f),
                  zone (-3.0f, -3.0f, 11.0f, 16.0f, 1.3f, 2000.0f, 90.0f),
                  zone (-6.0f, -5.0f, 17.0f, 17.0f, 1.4f, 2000.0f, 100.0f),
                  zone (-6.0f, -16.0f, 13.0f, 13.0f, 1.2f, 5000.0f, 200.0f)) },

    { "Warm Scoring Stage",
      makePreset ({ 22.0f, 2.0f, 38.0f, 1.05f, 0.35f, 0.45f },
                  zone (-2.0f, -3.0f, 22.0f, 22.0f, 2.0f, 11000.0f, 35.0f),
                  zone (-4.0f, -1.0f, 26.0f, 33.0f, 2.4f, 2000.0f, 90.0f),
                  zone (-7.0f, -3.0f, 38.0f, 38.0f, 2.6f, 1800.0f, 100.0f),
                  zone (-5.0f, -14.0f, 28.0f, 28.0f, 2.2f, 5000.0f, 200.0f)) },

    { "Intimate Acoustic Studio",
      makePreset ({ 6.0f, 0.75f, 22.0f, 0.68f, 0.22f, 0.30f },
                  zone (-1.0f, -9.0f, 6.0f, 6.0f, 0.75f, 17000.0f, 50.0f),
                  zone (-5.0f, -5.0f, 9.0f, 13.0f, 0.9f, 2000.0f, 120.0f),
                  zone (-8.0f, -7.0f, 14.0f, 14.0f, 1.0f, 2000.0f, 130.0f),
                  zone (-7.0f, -18.0f, 11.0f, 11.0f, 0.9f, 5000.0f, 200.0f)) },

    { "Cathedral Space",
      makePreset ({ 34.0f, 4.8f, 42.0f, 1.3f, 0.40f, 0.55f },
                  zone (-3.0f, -2.0f, 34.0f, 34.0f, 4.8f, 9000.0f, 28.0f),
                  zone (-3.0f, 1.0f, 40.0f, 47.0f, 5.6f, 2000.0f, 80.0f),
                  zone (-5.0f, 0.0f, 56.0f, 56.0f, 6.4f, 1800.0f, 90.0f),
                  zone (-6.0f, -12.0f, 44.0f, 44.0f, 5.2f, 5000.0f, 200.0f)) },
};

} // namespace kvnb
