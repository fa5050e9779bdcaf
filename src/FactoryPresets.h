#pragma once

#include "ParameterSnapshot.h"

namespace kvnb
{

/** A factory preset: its choice text and its values in snapshot units
    (crossfeeds as fractions). */
struct FactoryPreset
{
    const char* name;
    ParameterSnapshot snapshot;
};

constexpr int kNumFactoryPresets = 5;
constexpr int kCustomPresetIndex = 5;

extern const FactoryPreset kPresets[kNumFactoryPresets];

} // namespace kvnb
