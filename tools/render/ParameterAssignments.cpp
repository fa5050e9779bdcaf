/*
 * Turns ID=VALUE texts and preset names from the command line into parameter pointers and
 * normalised values. parseAssignment() only splits the text; resolveAssignment() finds the
 * parameter and passes the value to a resolver for choices, switches or numbers. Nothing is
 * written to the processor here: the result is left for the caller to apply. Unreadable values are
 * errors, whereas numbers outside the range are clamped with a warning.
 */
#include "ParameterAssignments.h"
#include "NumberScanner.h"
#include "Parameters.h"

#include <cmath>

namespace kvnb::render
{

namespace
{
    // Parameters that are not ranged have no paramID or range to work with here and are passed
    // over. The result is null when nothing matches.
    juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id, bool ignoreCase)
    {
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                if (ignoreCase ? ranged->paramID.equalsIgnoreCase (id) : ranged->paramID == id)
                    return ranged;

        return nullptr;
    }

    /** The leading number of a text and what follows it, if the text starts with one. */
    bool splitLeadingNumber (const juce::String& text, double& number, juce::String& rest)
    {
        // The trimmed copy must stay alive during the scan, which reads its bytes directly. "12.5
        // Hz" gives the number 12.5 with a length of 4, and the rest becomes "Hz".
        const auto s = text.trim();
        const auto found = scanLeadingNumber ({ s.toRawUTF8(), s.getNumBytesAsUTF8() });

        if (! found.has_value())
            return false;

        // The number is ASCII, so its byte count is its character count.
        number = found->value;
        rest = s.substring (static_cast<int> (found->length)).trim();
        return true;
    }

    juce::String formatPlain (juce::RangedAudioParameter& parameter, float plain)
    {
        // Zeros go before the point: "12.500" becomes "12.5", and "100.000" becomes "100." and
        // then "100". The decimal point stops the first trim, so the zeros of the whole part
        // survive.
        auto text = juce::String (plain, 3).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
        const auto label = parameter.getLabel();
        return label.isEmpty() ? text : text + " " + label;
    }

    // Takes a value in the parameter's own units and does not fail. For a range of 20 to 20000, an
    // input of 30000 is set to 20000, normalised to 1.0, and explained in the warning. A value
    // within the range leaves result.warning untouched.
    juce::Result clampWithWarning (juce::RangedAudioParameter& parameter, const ParameterAssignment& assignment,
                                   double plain, ResolvedAssignment& result)
    {
        const auto& range = parameter.getNormalisableRange();
        const auto clamped = juce::jlimit (static_cast<double> (range.start), static_cast<double> (range.end), plain);

        if (clamped != plain)
            result.warning = assignment.parameterId + "=" + assignment.valueText.trim() + " is out of range ("
                             + juce::String (range.start) + " to " + formatPlain (parameter, range.end)
                             + "); using " + formatPlain (parameter, static_cast<float> (clamped));

        result.parameter = &parameter;
        result.normalisedValue = range.convertTo0to1 (static_cast<float> (clamped));
        return juce::Result::ok();
    }

    juce::Result resolveChoice (juce::AudioParameterChoice& choice, const ParameterAssignment& assignment,
                                ResolvedAssignment& result)
    {
        const auto text = assignment.valueText.trim();

        // Names are tried before numbers, so a choice that is itself called "2" wins over the
        // index 2.
        for (int i = 0; i < choice.choices.size(); ++i)
            if (choice.choices[i].equalsIgnoreCase (text))
                return clampWithWarning (choice, assignment, i, result);

        double number = 0.0;
        juce::String rest;

        // The number must be whole and stand alone: "1.5" and "1 dB" are refused. An index beyond
        // the list is clamped rather than refused, so "7" with three choices selects index 2 and
        // sets a warning.
        if (splitLeadingNumber (text, number, rest) && rest.isEmpty() && number == std::floor (number))
            return clampWithWarning (choice, assignment, number, result);

        return juce::Result::fail (assignment.parameterId + ": '" + text + "' is not one of "
                                   + choice.choices.joinIntoString (", ") + " (or their index 0 to "
                                   + juce::String (choice.choices.size() - 1) + ")");
    }

    // Accepts only the listed words, in either case. Other numbers such as "2" are errors, not a
    // clamped "on".
    juce::Result resolveSwitch (juce::AudioParameterBool& parameter, const ParameterAssignment& assignment,
                                ResolvedAssignment& result)
    {
        const auto text = assignment.valueText.trim().toLowerCase();
        const juce::StringArray on { "on", "true", "yes", "1" };
        const juce::StringArray off { "off", "false", "no", "0" };

        if (! on.contains (text) && ! off.contains (text))
            return juce::Result::fail (assignment.parameterId + ": '" + assignment.valueText.trim()
                                       + "' is not a switch value (on/off, true/false, yes/no, 1/0)");

        result.parameter = &parameter;
        result.normalisedValue = on.contains (text) ? 1.0f : 0.0f;
        return juce::Result::ok();
    }

    juce::Result resolveNumber (juce::RangedAudioParameter& parameter, const ParameterAssignment& assignment,
                                ResolvedAssignment& result)
    {
        const auto text = assignment.valueText.trim();

        // The parameter's own texts at the ends of its range, such as "OFF".
        for (auto end : { 0.0f, 1.0f })
        {
            // For a parameter that shows "OFF" at its lower end, "off" gives the normalised value
            // 0. Texts containing digits are left to the number parsing below, which reads the
            // value itself rather than the displayed form of an end.
            if (text.equalsIgnoreCase (parameter.getText (end, 64).trim())
                && ! text.containsAnyOf ("0123456789"))
            {
                result.parameter = &parameter;
                result.normalisedValue = end;
                return juce::Result::ok();
            }
        }

        double number = 0.0;
        juce::String unit;

        // Units are compared, not converted: with the label "ms", both "20" and "20 ms" pass,
        // while "20 s" is refused. The check for finite numbers has to come before the clamp,
        // since a NaN would pass through jlimit unchanged.
        if (! splitLeadingNumber (text, number, unit) || ! std::isfinite (number)
            || ! (unit.isEmpty() || unit.equalsIgnoreCase (parameter.getLabel().trim())))
        {
            const auto label = parameter.getLabel();
            return juce::Result::fail (assignment.parameterId + ": cannot read '" + text + "' as a value"
                                       + (label.isEmpty() ? juce::String() : " in " + label)
                                       + " (range " + juce::String (parameter.getNormalisableRange().start)
                                       + " to " + formatPlain (parameter, parameter.getNormalisableRange().end) + ")");
        }

        return clampWithWarning (parameter, assignment, number, result);
    }
}

juce::Result parseAssignment (const juce::String& argument, ParameterAssignment& result)
{
    if (! argument.containsChar ('='))
        return juce::Result::fail ("--set needs ID=VALUE, got '" + argument + "'");

    // Only the first equals sign separates, so "a=b=c" gives the identifier "a" and the value
    // "b=c". The value keeps its outer spaces; the resolvers trim it.
    result.parameterId = argument.upToFirstOccurrenceOf ("=", false, false).trim();
    result.valueText = argument.fromFirstOccurrenceOf ("=", false, false);

    if (result.parameterId.isEmpty() || result.valueText.trim().isEmpty())
        return juce::Result::fail ("--set needs ID=VALUE, got '" + argument + "'");

    return juce::Result::ok();
}

juce::Result resolveAssignment (juce::AudioProcessor& processor, const ParameterAssignment& assignment,
                                ResolvedAssignment& result)
{
    auto* parameter = findParameter (processor, assignment.parameterId, false);

    if (parameter == nullptr)
    {
        juce::String hint;

        // Case must match for an assignment to count. The search that ignores case serves the hint
        // alone and does not select the parameter.
        if (auto* near = findParameter (processor, assignment.parameterId, true))
            hint = " (did you mean '" + near->paramID + "'?)";

        return juce::Result::fail ("unknown parameter '" + assignment.parameterId + "'" + hint
                                   + "; valid identifiers: "
                                   + parameterIdentifiers (processor).joinIntoString (", "));
    }

    // Choices and switches are ranged parameters too, so they must be recognised before the
    // general number case, which would not know their names or words.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        return resolveChoice (*choice, assignment, result);

    if (auto* toggle = dynamic_cast<juce::AudioParameterBool*> (parameter))
        return resolveSwitch (*toggle, assignment, result);

    return resolveNumber (*parameter, assignment, result);
}

juce::Result findPresetIndex (const juce::String& nameOrIndex, int& index)
{
    const auto choices = presetChoices();
    const auto text = nameOrIndex.trim();

    // Names come first here as well, so a preset whose name is a number is found by name. On
    // failure the caller's index is left as it was.
    for (int i = 0; i < choices.size(); ++i)
    {
        if (choices[i].equalsIgnoreCase (text))
        {
            index = i;
            return juce::Result::ok();
        }
    }

    if (const auto number = scanWholeNumber ({ text.toRawUTF8(), text.getNumBytesAsUTF8() }, choices.size() - 1))
    {
        index = static_cast<int> (*number);
        return juce::Result::ok();
    }

    return juce::Result::fail ("unknown preset '" + text + "'; valid presets: " + describePresetChoices());
}

juce::StringArray parameterIdentifiers (juce::AudioProcessor& processor)
{
    juce::StringArray ids;

    // Uses the same filter as findParameter(), so the identifiers listed in an error message are
    // ones it can find.
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            ids.add (ranged->paramID);

    return ids;
}

juce::String describePresetChoices()
{
    const auto choices = presetChoices();
    juce::StringArray items;

    // The numbers come from the same list that findPresetIndex() searches, so a printed number can
    // be typed back as the preset's index.
    for (int i = 0; i < choices.size(); ++i)
        items.add (juce::String (i) + " \"" + choices[i] + "\"");

    return items.joinIntoString (", ");
}

} // namespace kvnb::render
