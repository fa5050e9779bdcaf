/*
 * Binds toggles to parameters of the fixture's state and checks both directions: a value set by
 * the host moves the button, and a click writes the parameter inside one begin and end of a
 * gesture. A toggle for an unknown identifier has no attachment but can still be clicked.
 */
#include "ControlTestSupport.h"
#include "ui/ComponentProperties.h"
#include "ui/Toggle.h"

using ToggleTest = kvtest::ControlTest;

TEST_F (ToggleTest, CarriesItsRoleAndATooltipNamingTheParameter)
{
    kvui::Toggle toggle (state, "zoneLink", "ZONE LINK", "accent");

    EXPECT_EQ (juce::String ("ZONE LINK"), toggle.getButtonText());
    EXPECT_EQ (juce::String ("accent"), kvui::roleOf (toggle));
    EXPECT_EQ (juce::String ("ZONE LINK  |  Zone Link"), toggle.getTooltip());
    EXPECT_NE (nullptr, toggle.attachment);
}

TEST_F (ToggleTest, FollowsHostAutomationAndAClickIsOneGesture)
{
    auto& link = parameter ("zoneLink");
    kvui::Toggle toggle (state, "zoneLink", "ZONE LINK", "accent");
    ASSERT_TRUE (toggle.getToggleState());   // on by default

    link.setValueNotifyingHost (0.0f);
    EXPECT_FALSE (toggle.getToggleState());
    link.setValueNotifyingHost (1.0f);
    EXPECT_TRUE (toggle.getToggleState());

    kvtest::GestureCounter gestures (link);
    ASSERT_TRUE (kvtest::click (toggle));

    EXPECT_FLOAT_EQ (0.0f, link.getValue());
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_EQ (1, gestures.begins);
    EXPECT_EQ (1, gestures.ends);
}

TEST_F (ToggleTest, AMissingParameterGivesAnUnboundToggle)
{
#if JUCE_DEBUG
    GTEST_SKIP() << "a debug build asserts on an unknown identifier; the fallback is the release build's";
#endif

    kvui::Toggle toggle (state, "noSuchParameter", "ORPHAN", "danger");

    EXPECT_EQ (nullptr, toggle.attachment);
    // With no parameter to name, the part after the separator stays empty.
    EXPECT_EQ (juce::String ("ORPHAN  |  "), toggle.getTooltip());

    // Without an attachment the click still flips the button's own state.
    ASSERT_TRUE (kvtest::click (toggle));
    EXPECT_TRUE (toggle.getToggleState());
}
