/*
 * Builds the JUCE parameters the host sees from the rows of the parameter table. A row's kind
 * picks a bool, choice or float parameter, and TypedParameter wraps all three so that typed text
 * is read by valueForText, while displayed text comes from textForValue. The parameters and their
 * callbacks keep a reference to the row, so it must outlive them, as the rows of the constant
 * table do.
 */
#include "Parameters.h"
#include "FactoryPresets.h"
#include "ParameterText.h"

namespace kvnb
{

// Only Surround has a right pre-delay and a link switch of its own; the other zones hold null in
// those two places, so test before use. The order is that of the record's zones array.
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

    /** A framework parameter whose typed text goes through the parameter's own reader: the host's
        string-to-value and the editor's value box both land here. Text that names no value
        leaves the value where it is. */
    template <typename Base>
    class TypedParameter : public Base
    {
    public:
        // The row comes first; everything after it goes on to the constructor of the JUCE class.
        template <typename... Args>
        TypedParameter (const ParameterInfo& parameterInfo, Args&&... args)
            : Base (std::forward<Args> (args)...), info (parameterInfo)
        {
        }

        // Returns JUCE's normalised 0 to 1 value, not the plain one: for a level from -60 to 12
        // dB, "-24 dB" gives 36 / 72 = 0.5.
        float getValueForText (const juce::String& text) const override
        {
            if (const auto plain = valueForText (info, text))
                return this->convertTo0to1 (*plain);

            // The framework's classes hide getValue; it is public on the base.
            return static_cast<const juce::AudioProcessorParameter&> (*this).getValue();
        }

    private:
        const ParameterInfo& info;
    };
}

// The preset choice and the pre-delay link have no record field, so hostValueIn yields 0 for them:
// the first entry, and link off.
std::unique_ptr<juce::RangedAudioParameter> createParameter (const ParameterInfo& info)
{
    // Everything but the preset choice and the pre-delay link starts where the first preset puts it.
    const auto defaultValue = hostValueIn (kPresets[0].snapshot, info);

    switch (info.kind)
    {
        case ParameterKind::toggle:
            return std::make_unique<TypedParameter<juce::AudioParameterBool>> (
                info, pid (info.id), info.name, defaultValue > 0.5f,
                juce::AudioParameterBoolAttributes().withStringFromValueFunction ([&info] (bool on, int)
                {
                    return textForValue (info, on ? 1.0f : 0.0f);
                }));

        case ParameterKind::choice:
            return std::make_unique<TypedParameter<juce::AudioParameterChoice>> (
                info, pid (info.id), info.name, choiceNames (info.param), static_cast<int> (defaultValue),
                juce::AudioParameterChoiceAttributes().withStringFromValueFunction ([&info] (int index, int)
                {
                    return textForValue (info, static_cast<float> (index));
                }));

        case ParameterKind::number:
        case ParameterKind::level:
            break;
    }

    const auto& r = info.range;
    // The skew bends the travel. For the reverb time, 2.5 s lies at (2.5 - 0.1) / 11.9 = 0.2017 of
    // the range, and that to the power of 0.43292758 is 0.5, the middle of the control.
    return std::make_unique<TypedParameter<juce::AudioParameterFloat>> (
        info, pid (info.id), info.name, juce::NormalisableRange<float> (r.start, r.end, r.interval, r.skew), defaultValue,
        juce::AudioParameterFloatAttributes().withLabel (info.unit).withStringFromValueFunction ([&info] (float value, int)
        {
            return textForValue (info, value);
        }));
}

juce::StringArray presetChoices()
{
    return choiceNames (Param::preset);
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Adding in table order gives the host the order of Param; the layout takes ownership of each
    // parameter.
    for (const auto& info : parameterTable())
        layout.add (createParameter (info));

    return layout;
}

} // namespace kvnb
