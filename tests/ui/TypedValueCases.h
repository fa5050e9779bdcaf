#pragma once

// Texts typed into a value: by a user into a value box or a host's own field. Each starts from
// a value and names the one it should leave; text that names no value leaves the start.
namespace kvtest
{
    struct TypedValueCase
    {
        const char* parameterId;
        float start;
        const char* typedUtf8;
        float expected;
    };

    inline constexpr TypedValueCase kTypedValueCases[] =
    {
        // Levels: their bottom stop reads OFF; -inf is the usual name for it.
        { "frontEr", -2.0f, "OFF", -60.0f },
        { "frontEr", -2.0f, "off", -60.0f },
        { "frontLate", -4.0f, "-inf", -60.0f },
        { "frontLate", -4.0f, "-INF dB", -60.0f },
        { "frontLate", -4.0f, "\xe2\x88\x92\xe2\x88\x9e", -60.0f },                     // minus sign, infinity
        { "frontEr", -2.0f, "-4.0 dB", -4.0f },
        { "frontEr", -2.0f, "\xef\xbc\x93,\xef\xbc\x95 dB", 3.5f },                     // full-width 3 and 5, decimal comma
        { "frontEr", -2.0f, "\xef\xbc\x8d\xef\xbc\x96", -6.0f },                        // full-width -6
        { "frontEr", -2.0f, "+20", 12.0f },
        { "frontEr", -2.0f, "-100 dB", -60.0f },
        { "frontEr", -2.0f, "abc", -2.0f },
        { "frontEr", -2.0f, "", -2.0f },

        // Times, in their own unit or the other one.
        { "masterPreDelay", 18.0f, "3,5 ms", 3.5f },
        { "masterPreDelay", 18.0f, "\xef\xbc\x91\xef\xbc\x92" "5", 125.0f },           // full-width 1 and 2, then 5
        { "masterPreDelay", 18.0f, "0.05 s", 50.0f },
        { "masterPreDelay", 18.0f, "1e3", 200.0f },
        { "masterPreDelay", 18.0f, "1e999", 18.0f },
        { "masterPreDelay", 18.0f, "abc", 18.0f },
        { "masterReverbTime", 2.4f, "2.40 s", 2.4f },
        { "masterReverbTime", 2.4f, "800 ms", 0.8f },
        { "masterReverbTime", 2.4f, "0", 0.1f },
        { "duckerRelease", 300.0f, "1,5 s", 1500.0f },

        // Hertz, also as kHz.
        { "frontHighCut", 14000.0f, "5000 Hz", 5000.0f },
        { "frontHighCut", 14000.0f, "2.5 kHz", 2500.0f },
        { "frontHighCut", 14000.0f, "12k", 12000.0f },
        { "frontLowCut", 40.0f, "\xef\xbc\x91\xef\xbc\x92\xef\xbc\x90\xef\xbc\xa8\xef\xbd\x9a", 120.0f },   // full-width 120Hz

        // Percent, no unit, a unit of two words, signs.
        { "dryWet", 35.0f, "50 %", 50.0f },
        { "dryWet", 35.0f, "\xef\xbc\x95\xef\xbc\x90\xef\xbc\x85", 50.0f },             // full-width 50%
        { "roomSize", 1.0f, "1,25", 1.25f },
        { "clarityThreshold", 4.0f, "6.5 dB C80", 6.5f },
        { "outputTrim", 0.0f, "\xe2\x88\x92" "3 dB", -3.0f },                             // minus sign
        { "duckerThreshold", -34.0f, "level -40 dB", -40.0f },

        // Switches and choices, by their names in any case and width.
        { "duckerOn", 1.0f, "Off", 0.0f },
        { "duckerOn", 0.0f, "ON", 1.0f },
        { "duckerOn", 0.0f, "\xef\xbd\x8f\xef\xbd\x8e", 1.0f },                         // full-width on
        { "duckerOn", 1.0f, "0", 0.0f },
        { "duckerOn", 1.0f, "maybe", 1.0f },
        { "preset", 0.0f, "Custom", 5.0f },
        { "preset", 0.0f, "cathedral space", 4.0f },
        { "preset", 2.0f, "abc", 2.0f },
        { "lfeMode", 0.0f, "Bypass", 1.0f },
        { "lfeMode", 1.0f, "\xef\xbc\xad\xef\xbc\xb5\xef\xbc\xb4\xef\xbc\xa5", 0.0f },   // full-width MUTE
    };
}
