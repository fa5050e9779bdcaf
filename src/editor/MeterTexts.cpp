/*
 * Turns the published meter values and bypass flags into the strings the editor shows, with
 * functions that depend on their arguments alone and keep no state between calls.
 */
#include "MeterTexts.h"

#include <cmath>

namespace kvedit
{

namespace
{
    const juce::String dot = juce::String::fromUTF8 ("  \xc2\xb7  ");
}

int clampLayoutIndex (int publishedIndex) noexcept
{
    return juce::jlimit (0, 6, publishedIndex);
}

ReadoutText c80ReadoutText (float c80Db)
{
    // Written so that NaN also reads as no reading.
    if (c80Db < 35.0f)
        return { juce::String (c80Db, 1), "dB" };

    return { juce::String::fromUTF8 ("\xe2\x80\x94"), {} };
}

TopBarStatus topBarStatus (bool bypassed, bool bypassedByHost, bool binauralPreview, bool guardEngaged)
{
    // Tested before the host's bypass, so the status stays empty when both are on.
    if (bypassed)
        return {};

    if (bypassedByHost)
        return { "BYPASSED BY HOST", true };

    if (binauralPreview)
        return { juce::String::fromUTF8 ("BINAURAL PREVIEW \xc2\xb7 L/R ONLY"), true };

    if (guardEngaged)
        return { juce::String::fromUTF8 ("CLARITY GUARD \xc2\xb7 ACTIVE"), true };

    return {};
}

juce::String wetPercentText (float percent)
{
    // Rounding a NaN or an infinity to an integer has no meaningful result, so those read as 0%;
    // 41.6 reads as 42%.
    return juce::String (std::isfinite (percent) ? juce::roundToInt (percent) : 0) + "%";
}

juce::String guardDuckText (float reductionDb)
{
    return juce::String (reductionDb, 1) + " dB duck";
}

juce::String guardStateText (bool engaged, float reductionDb)
{
    if (engaged)
        return "GUARD ENGAGED  " + juce::String (reductionDb, 1) + " dB";

    return "GUARD IDLE";
}

juce::String statusLine (const MeterSnapshot& s, const juce::String& layoutName)
{
    // The rate arrives in Hz, so 44100 is divided to 44.1 and printed with one decimal as 44.1
    // kHz.
    auto line = layoutName + dot + juce::String (s.channelCount) + " ch" + dot
              + juce::String (s.sampleRate / 1000.0f, 1) + " kHz";

    if (s.binauralActive)
        line << dot << "binaural preview: L/R only";

    return line;
}

} // namespace kvedit
