// Every control of the click table stepped there and back through the built VST3 on a
// 7.1.4 track: the click energy of both steps stays under the row's limit.
#include <gtest/gtest.h>

#include "ClickCases.h"

namespace
{
    using namespace kvnb::clicks;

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
    const auto figures = measureClickCase (KVNB_VST3_BUNDLE, row, error);
    ASSERT_TRUE (error.isEmpty()) << error;

    EXPECT_LE (figures.thereDb, row.limitDb) << row.label << ", the step there";
    EXPECT_LE (figures.backDb, row.limitDb) << row.label << ", the step back";
}

INSTANTIATE_TEST_SUITE_P (ThroughTheVst3, ClickTable, ::testing::Range<size_t> (0, clickCases().size()), rowName);
