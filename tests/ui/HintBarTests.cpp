/*
 * Drives the hint bar with no window on screen: each test sets the public hint or idle texts,
 * calls a button's onClick directly, then reads back the displayed text, button captions and
 * change count. The chosen language lives in the flag behind kvui::guideJapanese(), which outlives
 * any one bar, so the fixture puts it back to English after each test.
 */
#include "ui/ComponentProperties.h"
#include "ui/HintBar.h"
#include "ui/Hints.h"

#include <gtest/gtest.h>

namespace
{
    class HintBarTest : public ::testing::Test
    {
    protected:
        // Runs even when an ASSERT ends a test early, so a Japanese setting cannot leak into the
        // next test.
        ~HintBarTest() override   { kvui::guideJapanese() = false; }

        juce::ScopedJuceInitialiser_GUI juceInit;
    };

    juce::String utf8 (const char* text)    { return juce::String::fromUTF8 (text); }
}

TEST_F (HintBarTest, LaysOutTheButtonsAtTheRightAndTheTextBeforeThem)
{
    kvui::HintBar bar;
    bar.setSize (796, 30);

    // Worked from the right edge: 796 - 8 - 92 = 696, then a 6 pixel gap and 44 more give 646. A
    // height of 22 centred in 30 starts at 4.
    EXPECT_EQ (juce::Rectangle<int> (696, 4, 92, 22), bar.guideButton.getBounds());
    EXPECT_EQ (juce::Rectangle<int> (646, 4, 44, 22), bar.languageButton.getBounds());
    EXPECT_EQ (juce::Rectangle<int> (14, 0, 610, 30), bar.getTextArea());
    EXPECT_EQ (22, bar.languageButton.getX() - bar.getTextArea().getRight());

    // By the same offsets the text would end left of its own start at 14, so the width has to stop
    // at 0 instead of going negative.
    bar.setSize (120, 30);
    EXPECT_EQ (0, bar.getTextArea().getWidth());
}

TEST_F (HintBarTest, ShowsTheHintInTheLanguageInUseAndTheIdleTextWithoutOne)
{
    kvui::HintBar bar;
    bar.idleEn = "Hover any control to read what it does.";
    bar.idleJa = utf8 ("各コントロールにマウスを重ねると説明が表示されます。");

    EXPECT_EQ (bar.idleEn, bar.getDisplayedText());

    // One lookup fills both languages, which lets the click below switch the text without a second
    // lookup.
    ASSERT_TRUE (kvui::hintFor ("dryWet", bar.hintEn, bar.hintJa));
    EXPECT_EQ (juce::String ("Balance between the dry input and the nimbrel, 0-100 %."), bar.getDisplayedText());

    int changes = 0;
    bar.onChange = [&] { ++changes; };
    bar.languageButton.onClick();

    EXPECT_EQ (1, changes);
    EXPECT_TRUE (bar.japanese);
    EXPECT_EQ (juce::String ("JP"), bar.languageButton.getButtonText());
    EXPECT_EQ (utf8 ("原音とニンブレルのバランス（0〜100 %）。"), bar.getDisplayedText());

    bar.hintEn.clear();
    bar.hintJa.clear();
    EXPECT_EQ (bar.idleJa, bar.getDisplayedText());
}

TEST_F (HintBarTest, TheLanguageOutlivesTheBarButTheGuideStateDoesNot)
{
    {
        // This bar is destroyed before the second is built, so what the second one shows can only
        // come from the shared flag.
        kvui::HintBar first;
        EXPECT_EQ (juce::String ("EN"), first.languageButton.getButtonText());
        first.languageButton.onClick();
        first.guideButton.onClick();
        EXPECT_FALSE (first.guideOn);
    }

    EXPECT_TRUE (kvui::guideJapanese());

    kvui::HintBar second;
    EXPECT_TRUE (second.japanese);
    EXPECT_EQ (juce::String ("JP"), second.languageButton.getButtonText());
    EXPECT_TRUE (second.guideOn);
    EXPECT_EQ (juce::String ("GUIDE ON"), second.guideButton.getButtonText());

    second.languageButton.onClick();
    EXPECT_FALSE (kvui::guideJapanese());
    EXPECT_EQ (juce::String ("EN"), second.languageButton.getButtonText());
}

TEST_F (HintBarTest, WithTheGuideOffTheBarSaysSoWhateverTheHint)
{
    kvui::HintBar bar;
    int changes = 0;
    bar.onChange = [&] { ++changes; };
    bar.hintEn = "Some hint";
    bar.hintJa = utf8 ("ヒント");

    bar.guideButton.onClick();
    EXPECT_EQ (1, changes);
    EXPECT_EQ (juce::String ("GUIDE OFF"), bar.guideButton.getButtonText());
    EXPECT_EQ (juce::String ("Control guide is off. Press GUIDE ON to show descriptions."), bar.getDisplayedText());

    // The language still switches while the guide is off, and the off message follows it.
    bar.languageButton.onClick();
    EXPECT_EQ (utf8 ("説明はオフです。[GUIDE ON] で表示します。"), bar.getDisplayedText());

    // The hints set at the start were kept while hidden, so turning the guide on shows one again,
    // now in Japanese.
    bar.guideButton.onClick();
    EXPECT_EQ (juce::String ("GUIDE ON"), bar.guideButton.getButtonText());
    EXPECT_EQ (utf8 ("ヒント"), bar.getDisplayedText());
    EXPECT_EQ (3, changes);
}

TEST_F (HintBarTest, ButtonsCarryTheirRolesAndTooltips)
{
    kvui::HintBar bar;
    EXPECT_EQ (juce::String ("ink"), kvui::roleOf (bar.languageButton));
    EXPECT_EQ (juce::String ("ink"), kvui::roleOf (bar.guideButton));
    EXPECT_EQ (juce::String ("Switch the guide and the tooltips between English and Japanese."), bar.languageButton.getTooltip());
    EXPECT_EQ (juce::String ("Show or hide the control guide."), bar.guideButton.getTooltip());
    // isVisible() reports the component's own flag, so this holds although the bar is never put on
    // screen.
    EXPECT_TRUE (bar.languageButton.isVisible());
    EXPECT_EQ (&bar, bar.guideButton.getParentComponent());
}
