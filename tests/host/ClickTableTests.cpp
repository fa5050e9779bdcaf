// Every control of the click table stepped there and back through the built VST3 on a
// 7.1.4 track: the click energy of both steps stays under the row's limit, and the step
// does reach the plug-in (a control the host could no longer move would pass unheard).
#include <gtest/gtest.h>

#include "ClickCases.h"

#include <cmath>

namespace
{
    using namespace kvnb::clicks;

    /** How much the stepped render differs from the unstepped one between two samples,
        relative to the unstepped one, in dB; minus infinity when not at all. */
    double differenceDb (const Recording& stepped, const Recording& unstepped, long from, long to)
    {
        double difference = 0.0, reference = 0.0;

        for (size_t c = 0; c < unstepped.size(); ++c)
            for (auto n = static_cast<size_t> (from); n < static_cast<size_t> (to); ++n)
            {
                const auto d = static_cast<double> (stepped[c][n]) - unstepped[c][n];
                difference += d * d;
                reference += static_cast<double> (unstepped[c][n]) * unstepped[c][n];
            }

        return 10.0 * std::log10 (difference / reference);
    }

    class ClickTable : public ::testing::TestWithParam<size_t> {};

    std::string rowName (const ::testing::TestParamInfo<size_t>& info)
    {
        return juce::String (clickCases()[info.param].label).retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789").toStdString();
    }
}

TEST_P (ClickTable, StepsThereAndBackStayUnderTheLimit)
{
    const auto& row = clickCases()[GetParam()];
    juce::String error;
    Recording render;
    const auto figures = measureClickCase (KVNB_VST3_BUNDLE, row, error, &render);
    ASSERT_TRUE (error.isEmpty()) << error;

    EXPECT_LE (figures.thereDb, row.limitDb) << row.label << ", the step there";
    EXPECT_LE (figures.backDb, row.limitDb) << row.label << ", the step back";

    if (row.there.empty())
        return;

    Recording unstepped;
    measureClickCase (KVNB_VST3_BUNDLE, clickCases().front(), error, &unstepped);
    ASSERT_TRUE (error.isEmpty()) << error;
    EXPECT_GT (differenceDb (render, unstepped, figures.thereSample, figures.backSample), -60.0)
        << row.label << ": the step changes nothing the plug-in plays";
}

INSTANTIATE_TEST_SUITE_P (ThroughTheVst3, ClickTable, ::testing::Range<size_t> (0, clickCases().size()), rowName);
