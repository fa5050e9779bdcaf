/*
 * Ties a rotary slider to one plugin parameter and draws a caption under it. The constructor looks
 * the parameter up first, because the attachment, the reset value, the tooltip and the gesture
 * callbacks all depend on finding it. A context click builds a fresh menu from the current state
 * of slider and parameter, and resized() keeps the slider clear of the strip where paint() writes
 * the caption.
 */
#include "Knob.h"
#include "Colours.h"
#include "Hints.h"
#include "Typography.h"

namespace kvui
{

Knob::Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
            const juce::String& captionText, const juce::String& suffix)
    : caption (captionText), parameter (state.getParameter (parameterId))
{
    addAndMakeVisible (slider);

    // A knob on an identifier the tree lacks is a typing slip; a release build keeps a plain slider.
    jassert (parameter != nullptr);

    // The gesture callbacks below use the parameter without a null check, so they must be set only
    // inside this branch.
    if (parameter != nullptr)
    {
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterId, slider);

        // Double-click (or Alt-click) returns to the default in the parameter's own units.
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()),
                                          juce::ModifierKeys::altModifier);
        slider.setTooltip (parameter->getName (64) + kTooltipSeparator + gestureHelp (false));

        // A key step or a reset from the menu reaches the host as one gesture, as a drag does.
        slider.onGestureStart = [this] { parameter->beginChangeGesture(); };
        slider.onGestureEnd = [this] { parameter->endChangeGesture(); };
    }

    slider.onContextMenu = [this] (const juce::MouseEvent&)
    {
        auto menu = createContextMenu();
        menu.setLookAndFeel (&getLookAndFeel());
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&slider).withMousePosition());
    };

    if (suffix.isNotEmpty())
        slider.setTextValueSuffix (" " + suffix);
}

// Members go in reverse order of declaration, so the attachment lets go of the slider while it
// still exists.
Knob::~Knob() = default;

juce::PopupMenu Knob::createContextMenu()
{
    const auto japanese = guideJapanese();
    juce::PopupMenu menu;
    // The menu is shown asynchronously and can outlive the knob; the safe pointer turns null then,
    // and a late choice does nothing.
    juce::Component::SafePointer<Slider> target (&slider);

    menu.addItem (juce::String::fromUTF8 (japanese ? "値を入力…" : "Type a value…"),
                  slider.isEnabled() && slider.isTextBoxEditable(),
                  false,
                  [target] { if (target != nullptr) target->showTextBox(); });

    menu.addItem (juce::String::fromUTF8 (japanese ? "初期値に戻す" : "Reset to default"),
                  slider.isEnabled() && slider.isDoubleClickReturnEnabled(),
                  false,
                  [target] { if (target != nullptr) target->stepTo (target->getDoubleClickReturnValue()); });

    // Both stay null while the knob is outside an editor or the host offers no context; the menu
    // then ends after the two items above.
    auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>();
    auto* host = editor != nullptr ? editor->getHostContext() : nullptr;

    if (host != nullptr && parameter != nullptr)
    {
        if (const auto hostMenu = host->getContextMenuForParameter (parameter))
        {
            const auto items = hostMenu->getEquivalentPopupMenu();

            if (items.getNumItems() > 0)
            {
                menu.addSeparator();

                // The iterator stays on the top level; a submenu is copied along with the item
                // that holds it.
                for (juce::PopupMenu::MenuItemIterator it (items); it.next();)
                    menu.addItem (it.getItem());
            }
        }
    }

    return menu;
}

void Knob::paint (juce::Graphics& g)
{
    const auto strip = juce::jmin (getHeight(), captionHeight);
    drawCaption (g, caption, juce::Rectangle<int> (0, getHeight() - strip, getWidth(), strip).toFloat(),
                 juce::Justification::centred, Colours::mute, 11.5f);
}

// At height 100 the slider takes rows 0 to 80, row 81 stays empty and the caption fills 82 to 99.
void Knob::resized()
{
    const auto w = getWidth();

    if (slider.getTextBoxPosition() != juce::Slider::TextBoxBelow || ! slider.isTextBoxEditable()
         || slider.getTextBoxWidth() != w || slider.getTextBoxHeight() != valueBoxHeight)
    {
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, w, valueBoxHeight);
        slider.setTextBoxIsEditable (true);
    }

    // The slider stops one pixel above the caption strip.
    slider.setBounds (0, 0, w, getHeight() - juce::jmin (getHeight(), captionHeight + 1));
}

} // namespace kvui
