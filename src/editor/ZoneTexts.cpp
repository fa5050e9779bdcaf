/*
 * Turns a zone and a host layout into the texts the editor shows for them. The captions build on
 * zoneSpeakerNames(), which asks hasZone() whether the layout really has the zone and otherwise
 * names the speakers of 7.1.4. Layout indices are checked before they become an enum value, and
 * the text functions clamp the zone before they use it as an index.
 */
#include "ZoneTexts.h"

#include "Layout.h"
#include "Parameters.h"

namespace kvedit
{

namespace
{
    int clampZone (int zone) noexcept   { return juce::jlimit (0, kvnb::kNumZones - 1, zone); }

    bool isKnownLayout (int layoutIndex) noexcept
    {
        return layoutIndex >= 0 && layoutIndex <= (int) kvnb::Layout::Surround7_1_4;
    }

    // The two bytes form one UTF-8 character, so the string has to be made with fromUTF8; the
    // plain char constructor expects ASCII.
    const auto dot = juce::String::fromUTF8 ("\xc2\xb7");
}

bool hasZone (int layoutIndex, int zone) noexcept
{
    if (! isKnownLayout (layoutIndex))
        return false;

    const auto layout = (kvnb::Layout) layoutIndex;

    // The zone is compared as given, not clamped, so a number that no channel carries gives false.
    for (int channel = 0; channel < kvnb::channelCountOf (layout); ++channel)
        if (kvnb::describeChannel (layout, channel).zone == zone)
            return true;

    return false;
}

juce::StringArray zoneSpeakerNames (int zone, int layoutIndex)
{
    using L = kvnb::Layout;
    zone = clampZone (zone);

    // This also catches an unknown layout: index 6 has no zones, so zone 0 falls back to 7.1.4 and
    // yields L, C, R.
    const auto layout = hasZone (layoutIndex, zone) ? (L) layoutIndex : L::Surround7_1_4;

    switch (zone)
    {
        case 0:
            if (layout == L::Mono)      return { "C" };
            if (layout == L::Stereo)    return { "L", "R" };
            return { "L", "C", "R" };

        // 5.1's surround pair stands beside and behind the listener, where 7.1 splits it in two.
        case 1:
            return layout == L::Surround5_1 ? juce::StringArray { "Ls", "Rs" } : juce::StringArray { "Lss", "Rss" };

        case 2:
            return { "Lrs", "Rrs" };

        default:
            return layout == L::Surround7_1_2 ? juce::StringArray { "Ltm", "Rtm" }
                                              : juce::StringArray { "Ltf", "Rtf", "Ltr", "Rtr" };
    }
}

juce::String zoneButtonText (int zone, int layoutIndex)
{
    // The first entry is never read, because zone 0 returns its speaker names before the lookup.
    static const char* const names[] = { nullptr, "SURROUND", "REAR", "HEIGHT" };
    zone = clampZone (zone);

    if (zone == 0)
        return zoneSpeakerNames (zone, layoutIndex).joinIntoString (" " + dot + " ");

    return names[zone];
}

juce::String zoneWetCaption (int zone, int layoutIndex)
{
    zone = clampZone (zone);
    return juce::String (kvnb::kZoneNames[zone]).toUpperCase() + "  "
         + zoneSpeakerNames (zone, layoutIndex).joinIntoString (dot).toUpperCase();
}

juce::String zoneDetailName (int zone, int layoutIndex)
{
    zone = clampZone (zone);
    return juce::String (kvnb::kZoneNames[zone]) + "  " + dot + "  "
         + zoneSpeakerNames (zone, layoutIndex).joinIntoString (" " + dot + " ");
}

juce::String zoneDetailCaption (bool zonePresent)
{
    if (zonePresent)
        return "ER and Late level set this zone's wet share; the bottom stop of either is OFF "
               "(-infinity dB, the zone removed). Zone Link moves pre-delay and decay together.";

    return "This host layout has no such channels - the controls are disabled.";
}

kvui::ZoneSpeakers zoneSpeakersForHints (int layoutIndex)
{
    kvui::ZoneSpeakers speakers;

    for (int zone = 0; zone < 4; ++zone)
    {
        // Names are filled in even for a zone the layout lacks, so a reader must look at the
        // present flag to tell the two cases apart.
        speakers.names[(size_t) zone] = zoneSpeakerNames (zone, layoutIndex).joinIntoString ("/");
        speakers.present[(size_t) zone] = hasZone (layoutIndex, zone);
    }

    return speakers;
}

} // namespace kvedit
