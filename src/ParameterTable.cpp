/*
 * Moves values between a ParameterSnapshot and host units, guided by a table row. The row's member
 * pointers say which record member to touch and its two factors do the scaling, so no function
 * here needs a switch over Param. The preset choice and the surround pre-delay link have no
 * pointer set, so they fall through to a zero or to no write.
 */
#include "ParameterTable.h"

#include <cstring>

namespace kvnb
{

// Compares whole strings, case included. The pointer leads into the constant table, so it stays
// valid and the caller never frees it.
const ParameterInfo* findParameterInfo (const char* id) noexcept
{
    if (id == nullptr)
        return nullptr;

    for (const auto& info : parameterTable())
        if (std::strcmp (info.id, id) == 0)
            return &info;

    return nullptr;
}

double recordValueIn (const ParameterSnapshot& record, const ParameterInfo& info) noexcept
{
    const auto& f = info.field;

    if (f.number != nullptr)      return static_cast<double> (record.*f.number);
    if (f.toggle != nullptr)      return record.*f.toggle ? 1.0 : 0.0;
    if (f.index != nullptr)       return static_cast<double> (record.*f.index);
    if (f.zoneNumber != nullptr)  return static_cast<double> (record.zones[static_cast<std::size_t> (f.zone)].*f.zoneNumber);

    return 0.0;
}

float hostValueIn (const ParameterSnapshot& record, const ParameterInfo& info) noexcept
{
    const auto& f = info.field;

    if (f.number != nullptr)      return record.*f.number * info.recordToHost;
    if (f.toggle != nullptr)      return record.*f.toggle ? 1.0f : 0.0f;
    if (f.index != nullptr)       return static_cast<float> (record.*f.index);
    if (f.zoneNumber != nullptr)  return record.zones[static_cast<std::size_t> (f.zone)].*f.zoneNumber * info.recordToHost;

    return 0.0f;
}

void storeHostValue (ParameterSnapshot& record, const ParameterInfo& info, float hostValue) noexcept
{
    const auto& f = info.field;

    if (f.number != nullptr)
    {
        record.*f.number = hostValue * info.hostToRecord;
    }
    else if (f.toggle != nullptr)
    {
        record.*f.toggle = hostValue > 0.5f;
    }
    else if (f.index != nullptr)
    {
        record.*f.index = hostValue > 0.5f ? 1 : 0;   // the only choice in the record has two entries
    }
    else if (f.zoneNumber != nullptr)
    {
        auto& zone = record.zones[static_cast<std::size_t> (f.zone)];
        zone.*f.zoneNumber = hostValue * info.hostToRecord;

        // Front, Rear and Height have one pre-delay control, so 25 ms lands in both the left and
        // the right member. Without this the right side would keep its old delay.
        if (f.zoneMirror != nullptr)
            zone.*f.zoneMirror = zone.*f.zoneNumber;
    }
}

// Copies without scaling, so no rounding creeps in from a trip through host units.
void copyField (ParameterSnapshot& to, const ParameterSnapshot& from, const ParameterInfo& info) noexcept
{
    const auto& f = info.field;

    if (f.number != nullptr)   to.*f.number = from.*f.number;
    if (f.toggle != nullptr)   to.*f.toggle = from.*f.toggle;
    if (f.index != nullptr)    to.*f.index = from.*f.index;

    if (f.zoneNumber != nullptr)
    {
        const auto z = static_cast<std::size_t> (f.zone);
        to.zones[z].*f.zoneNumber = from.zones[z].*f.zoneNumber;

        if (f.zoneMirror != nullptr)
            to.zones[z].*f.zoneMirror = from.zones[z].*f.zoneMirror;
    }
}

} // namespace kvnb
