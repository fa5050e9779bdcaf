/*
 * Inserts a comment line into preset statements that have none, walking forward through one copy
 * of the text and taking blank lines as the bounds of a statement.
 */
#include "PresetComments.h"

namespace kvnb
{

namespace
{
    const std::string kPresetLine = "\ta pset:Preset ;\n";
    const std::string kCommentLine = "\trdfs:comment \"Factory preset\" ;\n";
}

std::string commentFactoryPresets (const std::string& turtle)
{
    auto text = turtle;

    // JUCE writes one statement per subject, separated by a blank line.
    for (size_t at = text.find (kPresetLine); at != std::string::npos; at = text.find (kPresetLine, at + 1))
    {
        const auto begin = text.rfind ("\n\n", at);
        const auto statementBegin = begin == std::string::npos ? 0 : begin + 2;
        auto statementEnd = text.find ("\n\n", at);

        if (statementEnd == std::string::npos)
            statementEnd = text.size();

        // When no comment follows at all, find gives npos, the largest size_t, so the test fails
        // and the line is inserted.
        if (text.find ("rdfs:comment", statementBegin) < statementEnd)
            continue;

        text.insert (at + kPresetLine.size(), kCommentLine);
    }

    return text;
}

} // namespace kvnb
