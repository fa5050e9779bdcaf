#include "Parameters.h"
#include "FactoryPresets.h"

namespace kvnb
{

const ZoneParameterIds kZoneParameterIds[4] =
{
    { "frontEr",    "frontLate",    "frontPreDelay",     nullptr,             "frontDecay",    "frontLowCut",    "frontHighCut",    nullptr },
    { "surroundEr", "surroundLate", "surroundPreDelayL", "surroundPreDelayR", "surroundDecay", "surroundLowCut", "surroundHighCut", "surroundPreDelayLink" },
    { "rearEr",     "rearLate",     "rearPreDelay",      nullptr,             "rearDecay",     "rearLowCut",     "rearHighCut",     nullptr },
    { "heightEr",   "heightLate",   "heightPreDelay",    nullptr,             "heightDecay",   "heightLowCut",   "heightHighCut",   nullptr },
};

const char* const kZoneNames[4] = { "Front", "Surround", "Rear", "Height" };

namespace
{
    // Skews that put a musically useful value at the middle of the control travel.
    constexpr float kTimeSkew = 0.43292758f;      // 2.5 s
    constexpr float kReleaseSkew = 0.32197878f;   // 250 ms
    constexpr float kLowCutSkew = 0.44188458f;    // 120 Hz
    constexpr float kHighCutSkew = 0.47270659f;   // 5000 Hz

    juce::ParameterID pid (const char* id)  { return { id, 1 }; }

    juce::AudioParameterFloatAttributes numberAttributes (const juce::String& label, int decimals)
    {
        return juce::AudioParameterFloatAttributes()
            .withLabel (label)
            .withStringFromValueFunction ([label, decimals] (float value, int)
            {
                auto text = juce::String (value, decimals);
                return label.isEmpty() ? text : text + " " + label;
            });
    }

    juce::AudioParameterFloatAttributes levelAttributes()
    {
        return juce::AudioParameterFloatAttributes()
            .withLabel ("dB")
            .withStringFromValueFunction ([] (float value, int)
            {
                if (value <= kLevelOffDb)
                    return juce::String ("OFF");

                return juce::String (value, 1) + " dB";
            });
    }

    std::unique_ptr<juce::AudioParameterFloat> floatParam (const char* id, const juce::String& name,
                                                           float start, float end, float interval, float skew,
                                                           float defaultValue, juce::AudioParameterFloatAttributes attributes)
    {
        return std::make_unique<juce::AudioParameterFloat> (pid (id), name,
                                                            juce::NormalisableRange<float> (start, end, interval, skew),
                                                            defaultValue, std::move (attributes));
    }

    std::unique_ptr<juce::AudioParameterFloat> preDelayParam (const char* id, const juce::String& name, float defaultValue)
    {
        return floatParam (id, name, 0.0f, 200.0f, 0.1f, 1.0f, defaultValue, numberAttributes ("ms", 1));
    }

    std::unique_ptr<juce::AudioParameterBool> boolParam (const char* id, const juce::String& name, bool defaultValue)
    {
        return std::make_unique<juce::AudioParameterBool> (pid (id), name, defaultValue);
    }
}

juce::StringArray presetChoices()
{
    juce::StringArray choices;

    for (const auto& preset : kPresets)
        choices.add (preset.name);

    choices.add ("Custom");
    return choices;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    const auto& defaults = kPresets[0].snapshot;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (std::make_unique<juce::AudioParameterChoice> (pid ("preset"), "Preset", presetChoices(), 0));
    layout.add (preDelayParam ("masterPreDelay", "Master Pre-Delay", defaults.masterPreDelayMs));
    layout.add (floatParam ("masterReverbTime", "Master Reverb Time", 0.1f, 12.0f, 0.01f, kTimeSkew,
                            defaults.masterReverbTimeSec, numberAttributes ("s", 2)));
    layout.add (boolParam ("zoneLink", "Zone Link", true));
    layout.add (floatParam ("dryWet", "Dry/Wet", 0.0f, 100.0f, 0.1f, 1.0f, defaults.dryWetPercent, numberAttributes ("%", 1)));
    layout.add (floatParam ("roomSize", "Room Size", 0.5f, 1.5f, 0.01f, 1.0f, defaults.roomSize, numberAttributes ({}, 2)));
    layout.add (floatParam ("erCrossfeed", "ER Crossfeed", 0.0f, 100.0f, 0.1f, 1.0f,
                            defaults.erCrossfeed * 100.0f, numberAttributes ("%", 0)));
    layout.add (floatParam ("lateCrossfeed", "Late Crossfeed", 0.0f, 100.0f, 0.1f, 1.0f,
                            defaults.lateCrossfeed * 100.0f, numberAttributes ("%", 0)));
    layout.add (floatParam ("outputTrim", "Output", -24.0f, 24.0f, 0.1f, 1.0f, defaults.outputTrimDb, numberAttributes ("dB", 1)));
    layout.add (boolParam ("duckerOn", "Ducker", true));
    layout.add (floatParam ("duckerThreshold", "Ducker Threshold", -80.0f, -6.0f, 0.1f, 1.0f,
                            defaults.duckerThresholdDb, numberAttributes ("dB", 1)));
    layout.add (floatParam ("duckerDepth", "Ducker Depth", 0.0f, 24.0f, 0.1f, 1.0f, defaults.duckerDepthDb, numberAttributes ("dB", 1)));
    layout.add (floatParam ("duckerRelease", "Ducker Release", 20.0f, 2000.0f, 1.0f, kReleaseSkew,
                            defaults.duckerReleaseMs, numberAttributes ("ms", 0)));
    layout.add (std::make_unique<juce::AudioParameterChoice> (pid ("lfeMode"), "LFE", juce::StringArray { "Mute", "Bypass" }, 0));
    layout.add (boolParam ("binauralPreview", "Binaural Preview", false));
    layout.add (boolParam ("clarityGuard", "Clarity Guard", false));
    layout.add (floatParam ("clarityThreshold", "Clarity Threshold", 0.0f, 12.0f, 0.1f, 1.0f,
                            defaults.clarityThresholdDb, numberAttributes ("dB C80", 1)));
    layout.add (floatParam ("clarityDuck", "Clarity Duck", 0.0f, 12.0f, 0.1f, 1.0f, defaults.clarityDuckDb, numberAttributes ("dB", 1)));
    layout.add (boolParam ("bypass", "Internal Bypass", false));

    for (int z = 0; z < 4; ++z)
    {
        const auto& ids = kZoneParameterIds[z];
        const auto& zone = defaults.zones[(size_t) z];
        const juce::String name (kZoneNames[z]);

        layout.add (floatParam (ids.er, name + " ER Level", -60.0f, 12.0f, 0.1f, 1.0f, zone.erLevelDb, levelAttributes()));
        layout.add (floatParam (ids.late, name + " Late Level", -60.0f, 12.0f, 0.1f, 1.0f, zone.lateLevelDb, levelAttributes()));

        if (ids.preDelayRight != nullptr)
        {
            layout.add (preDelayParam (ids.preDelay, name + " Pre-Delay L", zone.preDelayMs));
            layout.add (preDelayParam (ids.preDelayRight, name + " Pre-Delay R", zone.preDelayRightMs));
            layout.add (boolParam (ids.preDelayLink, name + " Pre-Delay L/R Link", false));
        }
        else
        {
            layout.add (preDelayParam (ids.preDelay, name + " Pre-Delay", zone.preDelayMs));
        }

        layout.add (floatParam (ids.decay, name + " Reverb Time", 0.1f, 12.0f, 0.01f, kTimeSkew,
                                zone.reverbTimeSec, numberAttributes ("s", 2)));
        layout.add (floatParam (ids.lowCut, name + " Low-Cut", 20.0f, 500.0f, 1.0f, kLowCutSkew,
                                zone.lowCutHz, numberAttributes ("Hz", 0)));
        layout.add (floatParam (ids.highCut, name + " High-Cut", 500.0f, 20000.0f, 1.0f, kHighCutSkew,
                                zone.highCutHz, numberAttributes ("Hz", 0)));
    }

    return layout;
}

} // namespace kvnb
