/*
 * Checks how commentFactoryPresets edits the text of a bundle's manifest: a preset without an
 * rdfs:comment gets one, and the rest stays byte for byte. The tests feed it a small manifest with
 * one bare and one commented preset, then undo the insertion to compare with the original. A
 * second pass over its own output must change nothing.
 */
#include "PresetComments.h"

#include <gtest/gtest.h>

namespace
{
    // The manifest as JUCE's LV2 writer prints it, with one preset already commented.
    const std::string kManifest =
        "<https://korvane.audio/plugins/nimbrel>\n"
        "\ta lv2:Plugin ;\n"
        "\tlv2:binary <libKorvane%20Nimbrel.so> ;\n"
        "\trdfs:seeAlso <dsp.ttl> .\n"
        "\n"
        "<https://korvane.audio/plugins/nimbrel:preset1>\n"
        "\ta pset:Preset ;\n"
        "\tlv2:appliesTo <https://korvane.audio/plugins/nimbrel> ;\n"
        "\trdfs:label \"Classic Concert Hall\" ;\n"
        "\tstate:state [ <https://korvane.audio/plugins/nimbrel:Program> \"0\"^^xsd:int ; ] .\n"
        "\n"
        "<https://korvane.audio/plugins/nimbrel:preset2>\n"
        "\ta pset:Preset ;\n"
        "\trdfs:comment \"Kept as it is\" ;\n"
        "\trdfs:label \"Chamber Room\" ;\n"
        "\tstate:state [ <https://korvane.audio/plugins/nimbrel:Program> \"1\"^^xsd:int ; ] .\n"
        "\n";

    // Searches on from one character past each hit, so overlapping matches would count too. The
    // text sought must not be empty.
    int count (const std::string& text, const std::string& what)
    {
        int n = 0;

        for (auto at = text.find (what); at != std::string::npos; at = text.find (what, at + 1))
            ++n;

        return n;
    }
}

TEST (PresetComments, EveryPresetGetsOneCommentAndNothingElseMoves)
{
    const auto fixed = kvnb::commentFactoryPresets (kManifest);

    // One comment was there and one is added; a third would mean that the commented preset got
    // another.
    EXPECT_EQ (count (fixed, "rdfs:comment"), 2);
    // Pins the place as well: straight after the type line, with the file's tab indentation.
    EXPECT_NE (fixed.find ("nimbrel:preset1>\n\ta pset:Preset ;\n\trdfs:comment \"Factory preset\" ;\n\tlv2:appliesTo"),
               std::string::npos) << fixed;
    EXPECT_NE (fixed.find ("\trdfs:comment \"Kept as it is\" ;\n"), std::string::npos);

    // Only the inserted line differs.
    auto withoutInserted = fixed;
    // Takes out the first inserted line, which leaves the input again if nothing else was touched.
    withoutInserted.erase (withoutInserted.find ("\trdfs:comment \"Factory preset\" ;\n"),
                           std::string ("\trdfs:comment \"Factory preset\" ;\n").size());
    EXPECT_EQ (withoutInserted, kManifest);

    EXPECT_EQ (kvnb::commentFactoryPresets (fixed), fixed);
}

TEST (PresetComments, TextWithoutPresetsStaysAsItIs)
{
    const std::string dsp = "<https://korvane.audio/plugins/nimbrel>\n\ta lv2:Plugin ;\n\tdoap:name \"Korvane Nimbrel\" .\n\n";
    EXPECT_EQ (kvnb::commentFactoryPresets (dsp), dsp);
}
