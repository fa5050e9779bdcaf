#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvui
{

/** The plug-in's one visual language: boxed buttons in cream, ink and the accent, plain combo boxes
    and menus, the knurled knob face for every rotary slider and embedded fonts throughout.

    A button's colours follow its "kvRole" property: "accent" and "danger" light up in the accent,
    anything else (or nothing) draws as "ink".
*/
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel (juce::Colour accent, juce::Colour accentText);
    ~LookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    /** Sized from the text as drawn: as narrow as reads well, wider where it would take more
        than four lines.
    */
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    /** The tooltip's face, and the pitch and most number of its lines. */
    static juce::Font tooltipFont();
    static constexpr int tooltipLineHeight = 17;
    static constexpr int tooltipMaxLines = 4;

    /** Between the tooltip's edges and its text. */
    static constexpr int tooltipPaddingX = 8, tooltipPaddingY = 5;

    /** The boxed background shared by text buttons and toggles. */
    void paintButton (juce::Graphics&, juce::Button&, bool highlighted, bool down);

    /** The centred one-line label shared by text buttons and toggles. */
    void paintButtonText (juce::Graphics&, juce::Button&);

    /** The component's "kvRole" property, "ink" when it has none. */
    static juce::String roleOf (const juce::Component&);

    /** The kit's look and feel drawing this component, or null when it is drawn by another one. */
    static LookAndFeel* of (juce::Component&);

    /** Fills and outlines of lit accent elements. */
    const juce::Colour accent;

    /** Text on an accent fill and highlighted menu text. */
    const juce::Colour accentText;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};

} // namespace kvui
