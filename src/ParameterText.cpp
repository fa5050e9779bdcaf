/*
 * Turns plain parameter values into display text and typed text back into plain values. Reading
 * first folds the text, then the parameter's kind picks a reader: switch words, choice names, or a
 * number with an optional unit. A reader that recognises nothing returns an empty optional, and
 * the number reader applies the unit before it clamps to the range.
 */
#include "ParameterText.h"
#include "FactoryPresets.h"
#include "TypedNumber.h"

#include <cctype>

namespace kvnb
{

namespace
{
    // isalpha is undefined for negative values other than EOF, and bytes above 127 are negative
    // where char is signed; hence the cast.
    bool isLetter (char c) noexcept   { return std::isalpha (static_cast<unsigned char> (c)) != 0; }

    /** The first word of folded text, in lower case. */
    juce::String firstWord (std::string_view folded)
    {
        // Leading spaces go first, as otherwise the cut at the first space would leave an empty
        // word.
        const auto text = juce::String (folded.data(), folded.size()).trimStart().toLowerCase();
        return text.upToFirstOccurrenceOf (" ", false, false);
    }

    /** The letters right after a number ("ms" in "250 ms"), in lower case. */
    juce::String unitAfter (std::string_view folded, std::size_t p)
    {
        while (p < folded.size() && folded[p] == ' ')
            ++p;

        const auto start = p;

        while (p < folded.size() && isLetter (folded[p]))
            ++p;

        return juce::String (folded.data() + start, p - start).toLowerCase();
    }

    /** A typed unit the parameter's own one is a multiple of: kHz for hertz, ms and s for each other. */
    double unitScale (const ParameterInfo& info, const juce::String& typedUnit)
    {
        // "5 kHz" or "5k" becomes 5000 for a cut, "250 ms" 0.25 for a reverb time, "0.02 s" 20 for
        // a pre-delay. A missing or unknown unit leaves the number as typed.
        const juce::String unit (info.unit);

        if (unit == "Hz" && typedUnit.startsWithChar ('k'))
            return 1000.0;

        if (unit == "s" && typedUnit == "ms")
            return 0.001;

        if (unit == "ms" && (typedUnit == "s" || typedUnit == "sec"))
            return 1000.0;

        return 1.0;
    }

    std::optional<float> switchForText (std::string_view folded)
    {
        const auto word = firstWord (folded);

        if (word == "on" || word == "yes" || word == "true")
            return 1.0f;

        if (word == "off" || word == "no" || word == "false")
            return 0.0f;

        // With no known word in front a number decides: zero is off, any other value on.
        if (const auto number = findTypedNumber (folded))
            return number->value != 0.0 ? 1.0f : 0.0f;

        return std::nullopt;
    }

    // Compares the whole trimmed text, not just its first word: "mute" gives 0 for the LFE choice,
    // "mute it" gives nothing.
    std::optional<float> choiceForText (Param p, std::string_view folded)
    {
        const auto typed = juce::String (folded.data(), folded.size()).trim();
        const auto names = choiceNames (p);

        for (int i = 0; i < names.size(); ++i)
            if (names[i].equalsIgnoreCase (typed))
                return static_cast<float> (i);

        return std::nullopt;
    }

    std::optional<float> numberForText (const ParameterInfo& info, std::string_view folded)
    {
        const auto& range = info.range;
        const auto number = findTypedNumber (folded);

        if (! number.has_value())
        {
            // What a level's bottom stop reads, and the usual name for silence.
            const auto word = firstWord (folded);

            // The bottom stop of -60 dB lies below kLevelOffDb, so it is shown as OFF again.
            if (info.kind == ParameterKind::level && (word == "off" || word.startsWith ("-inf")))
                return range.start;

            return std::nullopt;
        }

        const auto value = number->value * unitScale (info, unitAfter (folded, number->end));
        // Clamps in double before narrowing, because a double beyond float's range has no defined
        // conversion. "30 s" for a reverb time ends at 12.
        return static_cast<float> (juce::jlimit (static_cast<double> (range.start), static_cast<double> (range.end), value));
    }
}

juce::StringArray choiceNames (Param p)
{
    if (p == Param::lfeMode)
        return { "Mute", "Bypass" };

    if (p != Param::preset)
        return {};

    juce::StringArray names;

    for (const auto& preset : kPresets)
        names.add (preset.name);

    // Comes last, so its index equals the number of presets.
    names.add ("Custom");
    return names;
}

juce::String textForValue (const ParameterInfo& info, float plainValue)
{
    switch (info.kind)
    {
        case ParameterKind::toggle:
            return plainValue >= 0.5f ? "On" : "Off";

        case ParameterKind::choice:
            return choiceNames (info.param)[juce::roundToInt (plainValue)];

        case ParameterKind::level:
            // With steps of 0.1 dB, -60 reads OFF while -59.9 still shows its number.
            if (plainValue <= kLevelOffDb)
                return "OFF";

            break;

        case ParameterKind::number:
            break;
    }

    auto text = juce::String (plainValue, info.decimals);
    return juce::String (info.unit).isEmpty() ? text : text + " " + info.unit;
}

std::optional<float> valueForText (const ParameterInfo& info, const juce::String& text)
{
    const auto folded = foldTypedText ({ text.toRawUTF8(), text.getNumBytesAsUTF8() });

    switch (info.kind)
    {
        case ParameterKind::toggle:   return switchForText (folded);
        case ParameterKind::choice:   return choiceForText (info.param, folded);
        case ParameterKind::level:
        case ParameterKind::number:   break;
    }

    return numberForText (info, folded);
}

} // namespace kvnb
