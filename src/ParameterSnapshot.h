#pragma once

#include <array>

namespace kvnb
{

/** One zone's processing values for a block. */
struct ZoneSnapshot
{
    float erLevelDb = 0.0f;         // -59.95 or lower mutes
    float lateLevelDb = 0.0f;       // same rule
    float preDelayMs = 20.0f;       // Surround: the left side
    float preDelayRightMs = 20.0f;  // Surround right; a copy of preDelayMs elsewhere
    float reverbTimeSec = 2.5f;
    float highCutHz = 12000.0f;
    float lowCutHz = 40.0f;
};

/** Every processing parameter as plain values, taken once per block. Also the
    record the factory presets are stored in. Trivially copyable on purpose: the
    engine copies and compares it field by field. */
struct ParameterSnapshot
{
    std::array<ZoneSnapshot, 4> zones {};   // Front, Surround, Rear, Height

    float masterPreDelayMs = 18.0f;
    float masterReverbTimeSec = 2.4f;
    bool zoneLink = true;
    float referenceReverbTimeSec = -1.0f;   // <= 0: not set
    float referencePreDelayMs = -1.0f;      // < 0: not set
    float dryWetPercent = 35.0f;
    float roomSize = 1.0f;
    float erCrossfeed = 0.3f;               // fraction, not percent
    float lateCrossfeed = 0.4f;             // fraction, not percent
    float outputTrimDb = 0.0f;
    bool duckerOn = true;
    float duckerThresholdDb = -34.0f;
    float duckerDepthDb = 6.0f;
    float duckerReleaseMs = 300.0f;
    int lfeMode = 0;                        // 0 Mute, 1 Bypass
    bool bypass = false;
    bool binauralPreview = false;
    bool clarityGuard = false;
    float clarityThresholdDb = 4.0f;
    float clarityDuckDb = 6.0f;
};

} // namespace kvnb
