/*
 * Gives the standard JUCE widgets one flat style built from a fixed palette and two accent colours
 * passed in at construction. The constructor loads the colour table that stock widgets read, while
 * the draw methods paint buttons, combo boxes, menus, knobs and tooltips themselves. Text buttons
 * and toggle buttons share paintButton and paintButtonText, which must choose matching fill and
 * text colours from the same role and state. Tooltips take two steps, getTooltipBounds for the
 * size and drawTooltip for the text, which rely on the same font, padding and line limit.
 */
#include "LookAndFeel.h"

#include "Colours.h"
#include "ComponentProperties.h"
#include "Fonts.h"
#include "KnobFace.h"
#include "TextWrap.h"

namespace kvui
{

namespace
{
    // Both the fill and the text colour of a lit button ask this, so a new loud role added here
    // changes the two together.
    bool isLoud (const juce::String& role)
    {
        return role == roles::accent || role == roles::danger;
    }
}

LookAndFeel::LookAndFeel (juce::Colour accentColour, juce::Colour accentTextColour)
    : accent (accentColour), accentText (accentTextColour)
{
    // Alpha 0x59 is 89 of 255, about 35 percent, so selected text can stay in ink on top of the
    // tint.
    const auto selection = accent.withAlpha ((juce::uint8) 0x59);

    setColour (juce::ResizableWindow::backgroundColourId, Colours::cream);
    setColour (juce::Label::textColourId, Colours::ink);
    setColour (juce::Slider::textBoxTextColourId, Colours::ink);
    // With outline and background transparent, the value box shows whatever lies behind the
    // slider.
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxHighlightColourId, selection);
    setColour (juce::TextEditor::backgroundColourId, Colours::cream);
    setColour (juce::TextEditor::textColourId, Colours::ink);
    setColour (juce::TextEditor::highlightColourId, selection);
    setColour (juce::TextEditor::highlightedTextColourId, Colours::ink);
    setColour (juce::TextEditor::outlineColourId, Colours::ink);
    setColour (juce::TextEditor::focusedOutlineColourId, accent);
    setColour (juce::CaretComponent::caretColourId, Colours::ink);
    setColour (juce::ComboBox::backgroundColourId, Colours::cream);
    setColour (juce::ComboBox::textColourId, Colours::ink);
    setColour (juce::ComboBox::outlineColourId, Colours::ink);
    setColour (juce::ComboBox::arrowColourId, Colours::ink);
    setColour (juce::PopupMenu::backgroundColourId, Colours::cream);
    setColour (juce::PopupMenu::textColourId, Colours::ink);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accent);
    setColour (juce::PopupMenu::highlightedTextColourId, accentText);
    setColour (juce::PopupMenu::headerTextColourId, Colours::ink);
    setColour (juce::TooltipWindow::backgroundColourId, Colours::ink);
    setColour (juce::TooltipWindow::textColourId, Colours::cream);
    setColour (juce::TooltipWindow::outlineColourId, Colours::ink);
}

LookAndFeel::~LookAndFeel() = default;

//==============================================================================
void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The colour JUCE passes in is ignored, so setting a button colour on a single button has no
    // effect; its role and toggle state decide.
    paintButton (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    // Painting does not use this font: paintButtonText sets its own, so a change to the drawn
    // label belongs there.
    return Fonts::get().grotesk (13.0f, false, 0.06f);
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    paintButtonText (g, button);
}

void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                    bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // A toggle button gets the same box as a text button, with no tick mark; the fill alone shows
    // that it is on.
    paintButton (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    paintButtonText (g, button);
}

void LookAndFeel::paintButton (juce::Graphics& g, juce::Button& button, bool highlighted, bool down)
{
    const auto r = button.getLocalBounds().toFloat().reduced (0.7f);
    const auto on = button.getToggleState();
    const auto loud = isLoud (roleOf (button));
    const auto enabled = button.isEnabled();

    // Off is cream with an ink outline, on is solid ink, and on with a loud role is solid accent.
    // Being disabled overrides all three below, so the role no longer shows.
    auto fill = on ? (loud ? accent : Colours::ink) : Colours::cream;
    auto outline = on && loud ? accent : Colours::ink;

    if (! enabled)
    {
        fill = on ? Colours::hair : Colours::cream;
        outline = Colours::dim;
    }

    g.setColour (fill);
    g.fillRect (r);

    // Only an unlit button shows the pointer: a lit one already says where the state is.
    if (! on && (highlighted || down))
    {
        // A press wins over a hover: alpha 0x38 is about 22 percent accent, 0x1F about 12 percent,
        // laid over the cream fill.
        g.setColour (accent.withAlpha ((juce::uint8) (down ? 0x38 : 0x1F)));
        g.fillRect (r);
    }

    // Painted last because drawRect keeps its line inside r, over the edge of the fill and the
    // tint: it runs from 0.7 to 2.1 units in from the button's bounds.
    g.setColour (outline);
    g.drawRect (r, 1.4f);
}

void LookAndFeel::paintButtonText (juce::Graphics& g, juce::Button& button)
{
    const auto on = button.getToggleState();
    const auto role = roleOf (button);

    // These cases mirror the fills in paintButton: accentText sits on accent, cream on ink, and
    // ink on cream. Change one side and the other must follow, or the label may vanish into its
    // background.
    auto colour = on ? (isLoud (role) ? accentText : Colours::cream) : Colours::ink;

    // On the hair fill of a lit disabled button the dim grey would not read.
    if (! button.isEnabled())
        colour = on ? Colours::mute : Colours::dim;

    g.setColour (colour);
    g.setFont (Fonts::get().grotesk (13.0f, role == "danger" && on, 0.08f));
    // The label stays on one line with 4 units free at either side. A minimum scale of 0 selects
    // JUCE's default limit for squeezing text before it is shortened.
    g.drawFittedText (button.getButtonText(), button.getLocalBounds().reduced (4, 0),
                      juce::Justification::centred, 1, 0.0f);
}

//==============================================================================
void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (Colours::cream);
    g.setColour (Colours::ink);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 1.0f);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return Fonts::get().sans (14.5f, false, 0.0f);
}

//==============================================================================
void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                juce::ComboBox& box)
{
    const auto w = (float) width;
    const auto h = (float) height;
    const auto r = juce::Rectangle<float> (0.0f, 0.0f, w, h).reduced (0.7f);

    g.setColour (Colours::cream);
    g.fillRect (r);

    // Passing true counts focus held by a child as well, such as the box's own label while its
    // text is being edited.
    g.setColour (box.hasKeyboardFocus (true) ? accent : Colours::ink);
    g.drawRect (r, 1.4f);

    // Measured from the right edge, in step with positionComboBoxText: in a box 100 wide the arrow
    // spans 77.5 to 86.5 and the label ends at 74, so the text never runs under it.
    const auto ax = w - 18.0f;
    const auto cy = h * 0.5f;
    juce::Path arrow;
    arrow.addTriangle (ax - 4.5f, cy - 2.5f, ax + 4.5f, cy - 2.5f, ax, cy + 3.0f);
    g.setColour (Colours::ink);
    g.fillPath (arrow);
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return Fonts::get().sans (14.0f, false, 0.0f);
}

void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (8, 1, box.getWidth() - 34, box.getHeight() - 2);

    // getLabelFont returns whatever font the label holds, so the combo box font has to be stored
    // in the label here to take effect.
    const auto font = getComboBoxFont (box);

    if (label.getFont() != font)
        label.setFont (font);
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    return label.getFont();
}

//==============================================================================
void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                    float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                    juce::Slider& slider)
{
    // Leaves 2 units free on each side; the clamp keeps a slider less than 4 units wide or high
    // from producing a negative size.
    const auto area = juce::Rectangle<float> ((float) x + 2.0f, (float) y + 2.0f,
                                              juce::jmax (0.0f, (float) width - 4.0f),
                                              juce::jmax (0.0f, (float) height - 4.0f));
    const auto enabled = slider.isEnabled();
    // Dragging counts as hovering, so the halo stays when the pointer leaves the knob during a
    // drag; a disabled knob never shows it.
    const auto hovered = enabled && slider.isMouseOverOrDragging();

    if (hovered)
    {
        g.setColour (accent.withAlpha ((juce::uint8) 0x12));
        g.fillEllipse (area);
    }

    // Under the hover halo the page is no longer flat.
    knobs::knurledDome (g, area, sliderPosProportional, rotaryStartAngle, rotaryEndAngle, accent, enabled,
                        hovered ? std::nullopt : findFlatBackground (&slider));
}

juce::Label* LookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The base class colours the new label from the slider, so the settings below must come after
    // it to win. The slider that asked for the label takes ownership of it.
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);

    label->setFont (Fonts::get().grotesk (14.5f, false, 0.0f));
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, Colours::ink);
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::backgroundWhenEditingColourId, Colours::cream);
    label->setColour (juce::Label::outlineWhenEditingColourId, accent);
    label->setColour (juce::Label::textWhenEditingColourId, Colours::ink);
    return label;
}

//==============================================================================
juce::Font LookAndFeel::tooltipFont()
{
    // Used for both measuring and drawing; with two different fonts the lines could break at other
    // places than the box was sized for.
    return Fonts::get().sans (13.5f, false, 0.0f);
}

juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                    juce::Rectangle<int> parentArea)
{
    // A line of about 60 characters reads well; long texts widen rather than run past four lines.
    constexpr float comfortableWidth = 380.0f, widest = 640.0f;

    const auto font = tooltipFont();
    // The lower limit holds even in a parent narrower than 380; constrainedWithin then shrinks the
    // box, and drawTooltip wraps the text again at the width it really gets.
    const auto maxWidth = juce::jlimit (comfortableWidth, widest, (float) (parentArea.getWidth() - 2 * tooltipPaddingX - 24));
    auto block = narrowestBlock (font, tipText, comfortableWidth);

    if (block.lines.size() > tooltipMaxLines)
        block = narrowestBlock (font, tipText, maxWidth, tooltipMaxLines);

    // One pixel more for the antialiased edge of the last glyph.
    const auto w = (int) std::ceil (block.width) + 1 + 2 * tooltipPaddingX;
    // Capped at the same limit where drawTooltip cuts the text, so lines that will not be drawn
    // take up no height.
    const auto h = juce::jmin (block.lines.size(), tooltipMaxLines) * tooltipLineHeight + 2 * tooltipPaddingY;

    // The box opens towards the roomier side of the pointer. In a parent 1000 wide starting at 0,
    // a box 200 wide spans 588 to 788 for a pointer at 800, and starts at 324 for one at 300.
    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6,
                                 w, h)
               .constrainedWithin (parentArea);
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (Colours::ink);
    g.setColour (Colours::cream);

    const auto font = tooltipFont();
    g.setFont (font);

    // Wrapped at the box's own width, so every line is drawn whole at the face's true width.
    auto lines = wrapText (font, text, (float) (width - 2 * tooltipPaddingX));

    if (lines.size() > tooltipMaxLines)
    {
        // Cut first, so that the index on the next line is the last line still kept.
        lines.removeRange (tooltipMaxLines, lines.size());
        lines.getReference (tooltipMaxLines - 1) << juce::String::fromUTF8 ("\xe2\x80\xa6");
    }

    // Centres the block of lines; in a box of the height getTooltipBounds asked for, this comes
    // out as exactly tooltipPaddingY.
    const auto top = 0.5f * (float) (height - lines.size() * tooltipLineHeight);
    // drawSingleLineText expects a baseline, not a top edge. With a line height of 20, a font
    // height of 16 and an ascent of 12, it lies 2 + 12 = 14 below the line's top.
    const auto baselineInLine = 0.5f * ((float) tooltipLineHeight - font.getHeight()) + font.getAscent();

    for (int i = 0; i < lines.size(); ++i)
        g.drawSingleLineText (lines[i], tooltipPaddingX, juce::roundToInt (top + (float) (i * tooltipLineHeight) + baselineInLine));
}

//==============================================================================
juce::String LookAndFeel::roleOf (const juce::Component& component)
{
    // The namespace prefix is needed: a bare roleOf would find this member first and call itself
    // without end.
    return kvui::roleOf (component);
}

LookAndFeel* LookAndFeel::of (juce::Component& component)
{
    // Gives null when the component, or the parent it inherits its look from, uses another look
    // and feel class, so callers must check the result.
    return dynamic_cast<LookAndFeel*> (&component.getLookAndFeel());
}

} // namespace kvui
