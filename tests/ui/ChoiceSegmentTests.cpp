/*
 * Checks how a choice parameter becomes a row of buttons: first the geometry alone, through
 * segmentBounds, then whole segments bound to the processor's real lfeMode parameter. The binding
 * is followed both ways, from a posted click to the parameter and from the parameter to the lit
 * button. Clicks need the message loop to arrive, while a change made on the parameter is expected
 * to show at once.
 */
#include "ControlTestSupport.h"
#include "ui/ChoiceSegment.h"
#include "ui/ComponentProperties.h"

namespace
{
    class ChoiceSegmentTest : public kvtest::ControlTest
    {
    protected:
        // The base class builds the processor and its state first, so the parameter can already be
        // looked up in this initialiser.
        juce::RangedAudioParameter& lfe = parameter ("lfeMode");
    };
}

TEST (SegmentBounds, SplitsTheWidthByTextLengthAndOverlapsNeighbours)
{
    const auto bounds = kvui::segmentBounds ({ "MUTE", "BYPASS" }, 240, 30);
    ASSERT_EQ (2, bounds.size());

    // Weights 8.2 * 4 + 22 and 8.2 * 6 + 22: the first boundary falls at 240 * 54.8 / 126.
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 105, 30), bounds[0]);
    // The second segment starts on the last pixel of the first, at 104, and takes the rest: 240 -
    // 104 = 136.
    EXPECT_EQ (juce::Rectangle<int> (104, 0, 136, 30), bounds[1]);
    EXPECT_EQ (bounds[0].getRight() - 1, bounds[1].getX());
    EXPECT_EQ (240, bounds.getLast().getRight());
}

TEST (SegmentBounds, RoundsTiesToEvenAndCountsCodePoints)
{
    // Two equal segments over 5 pixels meet at 2.5, which goes to 2.
    const auto ties = kvui::segmentBounds ({ "AB", "CD" }, 5, 10);
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 3, 10), ties[0]);
    EXPECT_EQ (juce::Rectangle<int> (2, 0, 3, 10), ties[1]);

    // Full-width letters are one character each, however many bytes they take.
    const auto wide = kvui::segmentBounds ({ juce::String::fromUTF8 ("ＡＢ"), "AB" }, 100, 10);
    // Equal weights meet at 50, and the first segment also covers the shared pixel. Counting the
    // six UTF-8 bytes instead would put the boundary at 100 * 71.2 / 109.6, about 65.
    EXPECT_EQ (51, wide[0].getWidth());
    EXPECT_EQ (50, wide[1].getWidth());

    EXPECT_TRUE (kvui::segmentBounds ({}, 100, 10).isEmpty());
}

TEST_F (ChoiceSegmentTest, ShowsTheChoicesUpperCasedAndLightsTheCurrentOne)
{
    // With no labels given, the parameter's own choice names are used. Only the button text is
    // upper-cased; the tooltip keeps their case.
    kvui::ChoiceSegment segment (state, "lfeMode", {});
    segment.setSize (240, 30);

    ASSERT_EQ (2, segment.buttons.size());
    EXPECT_EQ (juce::String ("MUTE"), segment.buttons[0]->getButtonText());
    EXPECT_EQ (juce::String ("BYPASS"), segment.buttons[1]->getButtonText());
    EXPECT_EQ (juce::String ("LFE  |  Mute"), segment.buttons[0]->getTooltip());
    EXPECT_EQ (juce::String ("LFE  |  Bypass"), segment.buttons[1]->getTooltip());
    EXPECT_EQ (juce::String ("accent"), kvui::roleOf (*segment.buttons[1]));

    EXPECT_EQ (kvui::segmentBounds ({ "MUTE", "BYPASS" }, 240, 30)[1], segment.buttons[1]->getBounds());
    EXPECT_TRUE (segment.buttons[0]->getToggleState());
    EXPECT_FALSE (segment.buttons[1]->getToggleState());
}

TEST_F (ChoiceSegmentTest, AClickSetsTheParameterAsOneGestureAndTheParameterLightsTheSegment)
{
    kvui::ChoiceSegment segment (state, "lfeMode", {});
    kvtest::GestureCounter gestures (lfe);

    // The click is only posted, so after a missed deadline the checks below would look at the old
    // state.
    ASSERT_TRUE (kvtest::click (*segment.buttons[1]));

    EXPECT_FLOAT_EQ (1.0f, lfe.getValue());
    EXPECT_EQ (1, gestures.begins);
    EXPECT_EQ (1, gestures.ends);
    EXPECT_FALSE (segment.buttons[0]->getToggleState());
    EXPECT_TRUE (segment.buttons[1]->getToggleState());

    // Clicking the lit segment again must not switch it off.
    ASSERT_TRUE (kvtest::click (*segment.buttons[1]));
    EXPECT_TRUE (segment.buttons[1]->getToggleState());
    EXPECT_FLOAT_EQ (1.0f, lfe.getValue());
}

TEST_F (ChoiceSegmentTest, FollowsTheHostWithoutAClick)
{
    kvui::ChoiceSegment segment (state, "lfeMode", {});

    // No message loop runs before the checks, so the buttons must follow within this call.
    lfe.setValueNotifyingHost (1.0f);
    EXPECT_TRUE (segment.buttons[1]->getToggleState());
    EXPECT_FALSE (segment.buttons[0]->getToggleState());

    lfe.setValueNotifyingHost (0.0f);
    EXPECT_TRUE (segment.buttons[0]->getToggleState());
}

TEST_F (ChoiceSegmentTest, GivenLabelsNameTheSegments)
{
    kvui::ChoiceSegment labelled (state, "lfeMode", { "Silent", "Through" });
    ASSERT_EQ (2, labelled.buttons.size());
    EXPECT_EQ (juce::String ("THROUGH"), labelled.buttons[1]->getButtonText());
    EXPECT_EQ (juce::String ("LFE  |  Through"), labelled.buttons[1]->getTooltip());
}

TEST_F (ChoiceSegmentTest, OtherOrUnknownParametersGetNoSegments)
{
#if JUCE_DEBUG
    GTEST_SKIP() << "a debug build asserts on an unknown identifier; the fallback is the release build's";
#endif

    kvui::ChoiceSegment onBool (state, "bypass", {});
    kvui::ChoiceSegment onMissing (state, "noSuchParameter", {});
    EXPECT_TRUE (onBool.buttons.isEmpty());
    // Without segments nothing is bound to the parameter.
    EXPECT_EQ (nullptr, onBool.attachment);
    EXPECT_TRUE (onMissing.buttons.isEmpty());
    onMissing.setSize (100, 20);   // lays out nothing, and does not fail
}
