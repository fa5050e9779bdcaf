/*
 * Checks how fixScalePoints rewrites the scale points of a choice from fractions of 0 to 1 into
 * plain values on the parameter's own range. The tests pass it Turtle text, read the points back
 * with scalePointsOf, and compare the whole text to show that nothing else moved. They also cover
 * a range that does not start at 0, a repeated pass, and text that gives no range to work from.
 */
#include "ScalePointFix.h"

#include <gtest/gtest.h>

#include <regex>
#include <vector>

namespace
{
    // Three statements as JUCE's LV2 writer prints them: a six-way choice, a toggle and a
    // continuous parameter.
    const std::string kWritten =
        "plug:preset\n"
        "\ta lv2:Parameter ;\n"
        "\trdfs:label \"Preset\" ;\n"
        "\trdfs:range atom:Float ;\n"
        "\tlv2:default 0 ;\n"
        "\tlv2:minimum 0 ;\n"
        "\tlv2:maximum 5\t ;\n"
        "\tlv2:portProperty lv2:enumeration ;\n"
        "\tlv2:scalePoint [\n"
        "\t\trdfs:label \"Classic Concert Hall\" ;\n\t\trdf:value 0 ;\n\t], [\n"
        "\t\trdfs:label \"Chamber Room\" ;\n\t\trdf:value 0.2 ;\n\t], [\n"
        "\t\trdfs:label \"Warm Scoring Stage\" ;\n\t\trdf:value 0.4 ;\n\t], [\n"
        "\t\trdfs:label \"Intimate Acoustic Studio\" ;\n\t\trdf:value 0.6 ;\n\t], [\n"
        "\t\trdfs:label \"Cathedral Space\" ;\n\t\trdf:value 0.8 ;\n\t], [\n"
        "\t\trdfs:label \"Custom\" ;\n\t\trdf:value 1 ;\n\t] .\n"
        "\n"
        "plug:zoneLink\n"
        "\ta lv2:Parameter ;\n"
        "\trdfs:label \"Zone Link\" ;\n"
        "\tlv2:minimum 0 ;\n"
        "\tlv2:maximum 1\t ;\n"
        "\tlv2:portProperty lv2:enumeration , lv2:toggled ;\n"
        "\tlv2:scalePoint [\n"
        "\t\trdfs:label \"Off\" ;\n\t\trdf:value 0 ;\n\t], [\n"
        "\t\trdfs:label \"On\" ;\n\t\trdf:value 1 ;\n\t] .\n"
        "\n"
        "plug:dryWet\n"
        "\ta lv2:Parameter ;\n"
        "\trdfs:label \"Dry/Wet\" ;\n"
        "\tlv2:default 35 ;\n"
        "\tlv2:minimum 0 ;\n"
        "\tlv2:maximum 100 .\n\n";

    // Cuts one statement out of the text, from its subject line to the next blank line, and reads
    // its label and value pairs in written order. The newline after the subject keeps "plug:mode"
    // from matching a longer name. An absent subject makes substr throw.
    std::vector<std::pair<std::string, double>> scalePointsOf (const std::string& turtle, const std::string& subject)
    {
        const auto begin = turtle.find (subject + "\n");
        const auto end = turtle.find ("\n\n", begin);
        const auto statement = turtle.substr (begin, end - begin);

        std::vector<std::pair<std::string, double>> points;
        // The value must follow the label directly, so the parameter's own label, which is
        // followed by other properties, is not taken for a point.
        const std::regex point ("rdfs:label \"([^\"]*)\" ;\\s*rdf:value ([-0-9.e]+) ;");

        for (std::sregex_iterator it (statement.begin(), statement.end(), point), last; it != last; ++it)
            points.emplace_back ((*it)[1].str(), std::stod ((*it)[2].str()));

        return points;
    }
}

TEST (ScalePointFix, ChoicePointsMoveOntoTheRangeAndNothingElseChanges)
{
    const auto fixed = kvnb::fixScalePoints (kWritten);

    // Each fraction times the maximum of 5: 0.2 becomes 1, 0.4 becomes 2, and so on up to 1, which
    // becomes 5.
    const std::vector<std::pair<std::string, double>> expected
    {
        { "Classic Concert Hall", 0.0 }, { "Chamber Room", 1.0 }, { "Warm Scoring Stage", 2.0 },
        { "Intimate Acoustic Studio", 3.0 }, { "Cathedral Space", 4.0 }, { "Custom", 5.0 },
    };
    EXPECT_EQ (scalePointsOf (fixed, "plug:preset"), expected);

    // Only the five wrong numbers differ: the toggle, the continuous parameter and the layout
    // of the text are untouched.
    auto restored = fixed;
    for (const auto& [from, to] : { std::pair { "rdf:value 1 ;", "rdf:value 0.2 ;" }, { "rdf:value 2 ;", "rdf:value 0.4 ;" },
                                    { "rdf:value 3 ;", "rdf:value 0.6 ;" }, { "rdf:value 4 ;", "rdf:value 0.8 ;" },
                                    { "rdf:value 5 ;", "rdf:value 1 ;" } })
    {
        // The first match is the one in the preset statement, which stands first in the text. The
        // toggle also holds a value of 1, but further down, so it is left alone.
        const auto at = restored.find (from);
        ASSERT_NE (at, std::string::npos) << from;
        restored.replace (at, std::string (from).size(), to);
    }
    EXPECT_EQ (restored, kWritten);
}

TEST (ScalePointFix, RangesOtherThanZeroBasedAndRepeatedRuns)
{
    // A three-way choice on 1 ... 3 (as an integer parameter would be written).
    const std::string written =
        "plug:mode\n\tlv2:minimum 1 ;\n\tlv2:maximum 3\t ;\n\tlv2:scalePoint [\n"
        "\t\trdfs:label \"A\" ;\n\t\trdf:value 0 ;\n\t], [\n"
        "\t\trdfs:label \"B\" ;\n\t\trdf:value 0.5 ;\n\t], [\n"
        "\t\trdfs:label \"C\" ;\n\t\trdf:value 1 ;\n\t] .\n\n";

    // With a range of 1 to 3, a point lands on 1 + fraction * 2: 0 gives 1, 0.5 gives 2 and 1
    // gives 3.
    const auto once = kvnb::fixScalePoints (written);
    const std::vector<std::pair<std::string, double>> expected { { "A", 1.0 }, { "B", 2.0 }, { "C", 3.0 } };
    EXPECT_EQ (scalePointsOf (once, "plug:mode"), expected);

    // A rebuild runs the fix after every link; points already on their range stay put.
    EXPECT_EQ (kvnb::fixScalePoints (once), once);
    EXPECT_EQ (kvnb::fixScalePoints (kvnb::fixScalePoints (kWritten)), kvnb::fixScalePoints (kWritten));
}

TEST (ScalePointFix, TextWithoutTheFaultPassesThrough)
{
    // In turn: empty text, a lone prefix line, a point in a statement without a range, and one
    // with a minimum but no maximum. Without both ends there is nothing to scale by, so even the
    // 0.5 must stay.
    for (const std::string& text : { std::string(), std::string ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"),
                                    std::string ("plug:x\n\tlv2:scalePoint [ rdfs:label \"only\" ; rdf:value 0.5 ; ] .\n"),
                                    std::string ("plug:y\n\tlv2:minimum 0 ;\n\tlv2:scalePoint [\n\t\trdf:value 0 ;\n\t] .\n") })
        EXPECT_EQ (kvnb::fixScalePoints (text), text);
}
