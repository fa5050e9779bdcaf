#include "KitTestSupport.h"

// The property names are what the look and feel and the guide read, so they are checked by name.
TEST (ComponentProperties, RoleAndHintIdAreStoredUnderTheirPropertyNames)
{
    juce::TextButton button;
    EXPECT_EQ (juce::String ("ink"), kvui::roleOf (button));
    EXPECT_TRUE (kvui::hintIdOf (button).isEmpty());

    kvui::setRole (button, kvui::roles::danger);
    kvui::setHintId (button, "act:bypass");

    EXPECT_EQ (juce::String ("danger"), button.getProperties()["kvRole"].toString());
    EXPECT_EQ (juce::String ("act:bypass"), button.getProperties()["hintId"].toString());
    EXPECT_EQ (juce::String ("danger"), kvui::LookAndFeel::roleOf (button));
    EXPECT_EQ (juce::String ("act:bypass"), kvui::hintIdOf (button));
}

TEST (ComponentProperties, FindHintIdTakesTheNearestIdentifierOnTheWayUp)
{
    juce::Component page, knob, slider, valueBox;
    page.addChildComponent (knob);
    knob.addChildComponent (slider);
    slider.addChildComponent (valueBox);

    EXPECT_TRUE (kvui::findHintId (&valueBox).isEmpty());
    EXPECT_TRUE (kvui::findHintId (nullptr).isEmpty());

    kvui::setHintId (page, "page");
    kvui::setHintId (knob, "dryWet");
    EXPECT_EQ (juce::String ("dryWet"), kvui::findHintId (&valueBox));

    // An emptied identifier is passed over as if it were absent.
    kvui::setHintId (knob, {});
    EXPECT_EQ (juce::String ("page"), kvui::findHintId (&valueBox));

    kvui::setHintId (valueBox, "own");
    EXPECT_EQ (juce::String ("own"), kvui::findHintId (&valueBox));
}

TEST (ScopedLookAndFeel, TheComponentAndItsChildrenLetGoWhenTheScopeEnds)
{
    kvui::LookAndFeel kit (kvui::Colours::reverb, kvui::Colours::cream);
    juce::Component editor, child;
    editor.addAndMakeVisible (child);

    {
        const kvui::ScopedLookAndFeel scope (editor, kit);
        EXPECT_EQ (&kit, kvui::LookAndFeel::of (child));
    }

    // Nothing points at the look and feel any more, so destroying it cannot assert.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &editor.getLookAndFeel());
    EXPECT_EQ (nullptr, kvui::LookAndFeel::of (child));
}
