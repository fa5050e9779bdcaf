#include "Parameters.h"
#include "FactoryPresets.h"

namespace kvnb
{

const ZoneParameterIds kZoneParameterIds[4] =
{
    { parameterId (Param::frontEr), parameterId (Param::frontLate), parameterId (Param::frontPreDelay), nullptr,
      parameterId (Param::frontDecay), parameterId (Param::frontLowCut), parameterId (Param::frontHighCut), nullptr },
    { parameterId (Param::surroundEr), parameterId (Param::surroundLate), parameterId (Param::surroundPreDelayL),
      parameterId (Param::surroundPreDelayR), parameterId (Param::surroundDecay), parameterId (Param::surroundLowCut),
      parameterId (Param::surroundHighCut), parameterId (Param::surroundPreDelayLink) },
    { parameterId (Param::rearEr), parameterId (Param::rearLate), parameterId (Param::rearPreDelay), nullptr,
      parameterId (Param::rearDecay), parameterId (Param::rearLowCut), parameterId (Param::rearHighCut), nullptr },
    { parameterId (Param::heightEr), parameterId (Param::heightLate), parameterId (Param::heightPreDelay), nullptr,
      parameterId (Param::heightDecay), parameterId (Param::heightLowCut), parameterId (Param::heightHighCut), nullptr },
};

const char* const kZoneNames[4] = { "Front", "Surround", "Rear", "Height" };

namespace
{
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

    juce::StringArray choicesFor (Param p)
    {
        if (p == Param::lfeMode)
            return { "Mute", "Bypass" };

        return presetChoices();
    }
}

std::unique_ptr<juce::RangedAudioParameter> createParameter (const ParameterInfo& info)
{
    // Everything but the preset choice and the pre-delay link starts where the first preset puts it.
    const auto defaultValue = hostValueIn (kPresets[0].snapshot, info);

    switch (info.kind)
    {
        case ParameterKind::toggle:
            return std::make_unique<juce::AudioParameterBool> (pid (info.id), info.name, defaultValue > 0.5f);

        case ParameterKind::choice:
            return std::make_unique<juce::AudioParameterChoice> (pid (info.id), info.name, choicesFor (info.param),
                                                                 static_cast<int> (defaultValue));

        case ParameterKind::number:
        case ParameterKind::level:
            break;
    }

    const auto& r = info.range;
    return std::make_unique<juce::AudioParameterFloat> (pid (info.id), info.name,
                                                        juce::NormalisableRange<float> (r.start, r.end, r.interval, r.skew),
                                                        defaultValue,
                                                        info.kind == ParameterKind::level ? levelAttributes()
                                                                                          : numberAttributes (info.unit, info.decimals));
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
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& info : parameterTable())
        layout.add (createParameter (info));

    return layout;
}

} // namespace kvnb
