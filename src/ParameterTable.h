#pragma once

#include "ParameterRanges.h"
#include "ParameterSnapshot.h"

#include <array>
#include <cstddef>

namespace kvnb
{

/** The 45 host parameters, in host order: 19 globals, then the four zones. */
enum class Param : int
{
    preset, masterPreDelay, masterReverbTime, zoneLink, dryWet, roomSize, erCrossfeed, lateCrossfeed,
    outputTrim, duckerOn, duckerThreshold, duckerDepth, duckerRelease, lfeMode, binauralPreview,
    clarityGuard, clarityThreshold, clarityDuck, bypass,

    frontEr, frontLate, frontPreDelay, frontDecay, frontLowCut, frontHighCut,
    surroundEr, surroundLate, surroundPreDelayL, surroundPreDelayR, surroundPreDelayLink,
    surroundDecay, surroundLowCut, surroundHighCut,
    rearEr, rearLate, rearPreDelay, rearDecay, rearLowCut, rearHighCut,
    heightEr, heightLate, heightPreDelay, heightDecay, heightLowCut, heightHighCut
};

constexpr std::size_t kNumParameters = 45;

enum class ParameterKind { number, level, toggle, choice };

/** How a factory preset treats a parameter. */
enum class PresetRole
{
    none,      // not in the record, or never written nor kept (the block a preset first shows plays the record)
    written,   // a preset writes its value
    kept       // a preset leaves it, and the block a preset first shows keeps the running value
};

/** Where a parameter lands in the block record. At most one of the members is set;
    a zone member names the zone too. */
struct SnapshotField
{
    float ParameterSnapshot::* number = nullptr;
    bool ParameterSnapshot::* toggle = nullptr;
    int ParameterSnapshot::* index = nullptr;
    float ZoneSnapshot::* zoneNumber = nullptr;
    int zone = -1;
    float ZoneSnapshot::* zoneMirror = nullptr;   // a second member that takes the same value
};

/** Everything the code knows about one parameter. Values in "host units" are what
    the host and the value tree hold; the record may scale them (percent to fraction). */
struct ParameterInfo
{
    Param param;
    const char* id;
    const char* name;
    ParameterKind kind;
    ParameterRange range;      // number and level; toggles and choices span their entries
    const char* unit;          // value text suffix and host label
    int decimals;              // value text
    SnapshotField field;
    PresetRole presetRole;
    float hostToRecord = 1.0f;
    float recordToHost = 1.0f;

    // A preset still counts as chosen while the value stays within
    // presetTolerance + presetRelativeTolerance * |preset value|. Negative: not compared.
    double presetTolerance = -1.0;
    double presetRelativeTolerance = 0.0;

    bool hasField() const noexcept
    {
        return field.number != nullptr || field.toggle != nullptr || field.index != nullptr || field.zoneNumber != nullptr;
    }

    bool isComparedToPreset() const noexcept   { return presetTolerance >= 0.0; }
};

namespace detail
{
    constexpr SnapshotField number (float ParameterSnapshot::* m)   { SnapshotField f; f.number = m; return f; }
    constexpr SnapshotField toggle (bool ParameterSnapshot::* m)    { SnapshotField f; f.toggle = m; return f; }
    constexpr SnapshotField index (int ParameterSnapshot::* m)      { SnapshotField f; f.index = m; return f; }

    constexpr SnapshotField zone (int z, float ZoneSnapshot::* m, float ZoneSnapshot::* mirror = nullptr)
    {
        SnapshotField f;
        f.zone = z;
        f.zoneNumber = m;
        f.zoneMirror = mirror;
        return f;
    }

    constexpr ParameterRange noRange { 0.0f, 1.0f, 1.0f };

    constexpr ParameterInfo row (Param p, const char* id, const char* name, ParameterKind kind, ParameterRange range,
                                 const char* unit, int decimals, SnapshotField field, PresetRole role,
                                 double tolerance = -1.0, double relativeTolerance = 0.0)
    {
        return { p, id, name, kind, range, unit, decimals, field, role, 1.0f, 1.0f, tolerance, relativeTolerance };
    }

    constexpr ParameterInfo toggleRow (Param p, const char* id, const char* name, SnapshotField field, PresetRole role)
    {
        return row (p, id, name, ParameterKind::toggle, noRange, "", 0, field, role);
    }

    /** Shown in percent, held in the record as a fraction. */
    constexpr ParameterInfo crossfeedRow (Param p, const char* id, const char* name, float ParameterSnapshot::* m)
    {
        return { p, id, name, ParameterKind::number, ranges::percent, "%", 0, number (m), PresetRole::written, 0.01f, 100.0f, 0.5 };
    }

    constexpr ParameterInfo levelRow (Param p, const char* id, const char* name, SnapshotField field)
    {
        return row (p, id, name, ParameterKind::level, ranges::levelDb, "dB", 1, field, PresetRole::written, 0.2);
    }

    constexpr ParameterInfo preDelayRow (Param p, const char* id, const char* name, SnapshotField field)
    {
        return row (p, id, name, ParameterKind::number, ranges::preDelayMs, "ms", 1, field, PresetRole::written, 0.2);
    }

    constexpr ParameterInfo reverbTimeRow (Param p, const char* id, const char* name, SnapshotField field, double tolerance)
    {
        return row (p, id, name, ParameterKind::number, ranges::reverbTimeSec, "s", 2, field, PresetRole::written, tolerance);
    }

    // The cuts compare relatively, their scale being logarithmic.
    constexpr ParameterInfo lowCutRow (Param p, const char* id, const char* name, int z)
    {
        return row (p, id, name, ParameterKind::number, ranges::lowCutHz, "Hz", 0, zone (z, &ZoneSnapshot::lowCutHz),
                    PresetRole::written, 0.5, 0.01);
    }

    constexpr ParameterInfo highCutRow (Param p, const char* id, const char* name, int z)
    {
        return row (p, id, name, ParameterKind::number, ranges::highCutHz, "Hz", 0, zone (z, &ZoneSnapshot::highCutHz),
                    PresetRole::written, 2.0, 0.01);
    }

    using P = ParameterSnapshot;
    using Z = ZoneSnapshot;
    using K = ParameterKind;
    using R = PresetRole;

    // Preset tolerances sit just above what a knob's step or a host's float round
    // trip leaves behind. A pre-delay without a right side feeds both record members.
    inline constexpr std::array<ParameterInfo, kNumParameters> table
    { {
        row (Param::preset, "preset", "Preset", K::choice, noRange, "", 0, {}, R::none),
        preDelayRow (Param::masterPreDelay, "masterPreDelay", "Master Pre-Delay", number (&P::masterPreDelayMs)),
        reverbTimeRow (Param::masterReverbTime, "masterReverbTime", "Master Reverb Time", number (&P::masterReverbTimeSec), 0.02),
        toggleRow (Param::zoneLink, "zoneLink", "Zone Link", toggle (&P::zoneLink), R::none),
        row (Param::dryWet, "dryWet", "Dry/Wet", K::number, ranges::percent, "%", 1, number (&P::dryWetPercent), R::written, 0.2),
        row (Param::roomSize, "roomSize", "Room Size", K::number, ranges::roomSize, "", 2, number (&P::roomSize), R::written, 0.02),
        crossfeedRow (Param::erCrossfeed, "erCrossfeed", "ER Crossfeed", &P::erCrossfeed),
        crossfeedRow (Param::lateCrossfeed, "lateCrossfeed", "Late Crossfeed", &P::lateCrossfeed),
        row (Param::outputTrim, "outputTrim", "Output", K::number, ranges::outputTrimDb, "dB", 1, number (&P::outputTrimDb), R::written),
        toggleRow (Param::duckerOn, "duckerOn", "Ducker", toggle (&P::duckerOn), R::kept),
        row (Param::duckerThreshold, "duckerThreshold", "Ducker Threshold", K::number, ranges::duckerThreshold, "dB", 1, number (&P::duckerThresholdDb), R::written),
        row (Param::duckerDepth, "duckerDepth", "Ducker Depth", K::number, ranges::duckerDepthDb, "dB", 1, number (&P::duckerDepthDb), R::written),
        row (Param::duckerRelease, "duckerRelease", "Ducker Release", K::number, ranges::duckerReleaseMs, "ms", 0, number (&P::duckerReleaseMs), R::written),
        row (Param::lfeMode, "lfeMode", "LFE", K::choice, noRange, "", 0, index (&P::lfeMode), R::written),
        toggleRow (Param::binauralPreview, "binauralPreview", "Binaural Preview", toggle (&P::binauralPreview), R::kept),
        toggleRow (Param::clarityGuard, "clarityGuard", "Clarity Guard", toggle (&P::clarityGuard), R::kept),
        row (Param::clarityThreshold, "clarityThreshold", "Clarity Threshold", K::number, ranges::clarityDb, "dB C80", 1, number (&P::clarityThresholdDb), R::kept),
        row (Param::clarityDuck, "clarityDuck", "Clarity Duck", K::number, ranges::clarityDb, "dB", 1, number (&P::clarityDuckDb), R::kept),
        toggleRow (Param::bypass, "bypass", "Internal Bypass", toggle (&P::bypass), R::kept),

        levelRow (Param::frontEr, "frontEr", "Front ER Level", zone (0, &Z::erLevelDb)),
        levelRow (Param::frontLate, "frontLate", "Front Late Level", zone (0, &Z::lateLevelDb)),
        preDelayRow (Param::frontPreDelay, "frontPreDelay", "Front Pre-Delay", zone (0, &Z::preDelayMs, &Z::preDelayRightMs)),
        reverbTimeRow (Param::frontDecay, "frontDecay", "Front Reverb Time", zone (0, &Z::reverbTimeSec), 0.03),
        lowCutRow (Param::frontLowCut, "frontLowCut", "Front Low-Cut", 0),
        highCutRow (Param::frontHighCut, "frontHighCut", "Front High-Cut", 0),

        levelRow (Param::surroundEr, "surroundEr", "Surround ER Level", zone (1, &Z::erLevelDb)),
        levelRow (Param::surroundLate, "surroundLate", "Surround Late Level", zone (1, &Z::lateLevelDb)),
        preDelayRow (Param::surroundPreDelayL, "surroundPreDelayL", "Surround Pre-Delay L", zone (1, &Z::preDelayMs)),
        preDelayRow (Param::surroundPreDelayR, "surroundPreDelayR", "Surround Pre-Delay R", zone (1, &Z::preDelayRightMs)),
        toggleRow (Param::surroundPreDelayLink, "surroundPreDelayLink", "Surround Pre-Delay L/R Link", {}, R::none),
        reverbTimeRow (Param::surroundDecay, "surroundDecay", "Surround Reverb Time", zone (1, &Z::reverbTimeSec), 0.03),
        lowCutRow (Param::surroundLowCut, "surroundLowCut", "Surround Low-Cut", 1),
        highCutRow (Param::surroundHighCut, "surroundHighCut", "Surround High-Cut", 1),

        levelRow (Param::rearEr, "rearEr", "Rear ER Level", zone (2, &Z::erLevelDb)),
        levelRow (Param::rearLate, "rearLate", "Rear Late Level", zone (2, &Z::lateLevelDb)),
        preDelayRow (Param::rearPreDelay, "rearPreDelay", "Rear Pre-Delay", zone (2, &Z::preDelayMs, &Z::preDelayRightMs)),
        reverbTimeRow (Param::rearDecay, "rearDecay", "Rear Reverb Time", zone (2, &Z::reverbTimeSec), 0.03),
        lowCutRow (Param::rearLowCut, "rearLowCut", "Rear Low-Cut", 2),
        highCutRow (Param::rearHighCut, "rearHighCut", "Rear High-Cut", 2),

        levelRow (Param::heightEr, "heightEr", "Height ER Level", zone (3, &Z::erLevelDb)),
        levelRow (Param::heightLate, "heightLate", "Height Late Level", zone (3, &Z::lateLevelDb)),
        preDelayRow (Param::heightPreDelay, "heightPreDelay", "Height Pre-Delay", zone (3, &Z::preDelayMs, &Z::preDelayRightMs)),
        reverbTimeRow (Param::heightDecay, "heightDecay", "Height Reverb Time", zone (3, &Z::reverbTimeSec), 0.03),
        lowCutRow (Param::heightLowCut, "heightLowCut", "Height Low-Cut", 3),
        highCutRow (Param::heightHighCut, "heightHighCut", "Height High-Cut", 3),
    } };

    constexpr bool isInHostOrder()
    {
        for (std::size_t i = 0; i < table.size(); ++i)
            if (static_cast<std::size_t> (table[i].param) != i)
                return false;

        return true;
    }

    static_assert (isInHostOrder(), "the table lists every parameter once, in the order of Param");
}

/** Every parameter, in host order. */
constexpr const std::array<ParameterInfo, kNumParameters>& parameterTable() noexcept   { return detail::table; }

constexpr const ParameterInfo& parameterInfo (Param p) noexcept   { return detail::table[static_cast<std::size_t> (p)]; }

constexpr const char* parameterId (Param p) noexcept              { return parameterInfo (p).id; }

/** The row with that identifier, or null. */
const ParameterInfo* findParameterInfo (const char* id) noexcept;

/** The parameter's value in host units as the record holds it (a crossfeed of 0.3
    reads 30). Zero for a parameter the record does not hold. */
float hostValueIn (const ParameterSnapshot& record, const ParameterInfo& info) noexcept;

/** The record's own value, unscaled and in double, for comparisons. */
double recordValueIn (const ParameterSnapshot& record, const ParameterInfo& info) noexcept;

/** Writes a host-unit value into the record: scaled numbers, toggles and choices on
    above one half. Does nothing for a parameter the record does not hold. */
void storeHostValue (ParameterSnapshot& record, const ParameterInfo& info, float hostValue) noexcept;

/** Copies one parameter's members from one record to another. */
void copyField (ParameterSnapshot& to, const ParameterSnapshot& from, const ParameterInfo& info) noexcept;

} // namespace kvnb
