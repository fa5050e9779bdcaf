#include "ZoneTexts.h"

#include "Layout.h"

namespace kvedit
{

namespace
{
    constexpr int layout7_1_2 = (int) kvnb::Layout::Surround7_1_2;

    int clampZone (int zone) noexcept   { return juce::jlimit (0, kvnb::kNumZones - 1, zone); }
}

bool hasZone (int layoutIndex, int zone) noexcept
{
    if (layoutIndex < 0 || layoutIndex > (int) kvnb::Layout::Surround7_1_4)
        return false;

    const auto layout = (kvnb::Layout) layoutIndex;

    for (int channel = 0; channel < kvnb::channelCountOf (layout); ++channel)
        if (kvnb::describeChannel (layout, channel).zone == zone)
            return true;

    return false;
}

juce::String zoneButtonText (int zone)
{
    static const char* const texts[] = { "L \xc2\xb7 C \xc2\xb7 R", "SURROUND", "REAR", "HEIGHT" };
    return juce::String::fromUTF8 (texts[clampZone (zone)]);
}

juce::String zoneWetCaption (int zone, int layoutIndex)
{
    if (clampZone (zone) == 3)
        return juce::String::fromUTF8 (layoutIndex == layout7_1_2 ? "HEIGHT  LTM\xc2\xb7RTM"
                                                                  : "HEIGHT  LTF\xc2\xb7RTF\xc2\xb7LTR\xc2\xb7RTR");

    static const char* const texts[] = { "FRONT  L\xc2\xb7""C\xc2\xb7R", "SURROUND  LSS\xc2\xb7RSS", "REAR  LRS\xc2\xb7RRS" };
    return juce::String::fromUTF8 (texts[clampZone (zone)]);
}

juce::String zoneDetailName (int zone, int layoutIndex)
{
    if (clampZone (zone) == 3)
        return juce::String::fromUTF8 (layoutIndex == layout7_1_2 ? "Height  \xc2\xb7  Ltm \xc2\xb7 Rtm"
                                                                  : "Height  \xc2\xb7  Ltf \xc2\xb7 Rtf \xc2\xb7 Ltr \xc2\xb7 Rtr");

    static const char* const texts[] = { "Front  \xc2\xb7  L \xc2\xb7 C \xc2\xb7 R",
                                         "Surround  \xc2\xb7  Lss \xc2\xb7 Rss",
                                         "Rear  \xc2\xb7  Lrs \xc2\xb7 Rrs" };
    return juce::String::fromUTF8 (texts[clampZone (zone)]);
}

juce::String zoneDetailCaption (bool zonePresent)
{
    if (zonePresent)
        return "ER and Late level set this zone's wet share; the bottom stop of either is OFF "
               "(-infinity dB, the zone removed). Zone Link moves pre-delay and decay together.";

    return "This host layout has no such channels - the controls are disabled.";
}

} // namespace kvedit
