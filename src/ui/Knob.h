#pragma once

#include "Slider.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kvui
{

/** A captioned rotary knob with an editable value box, bound to a continuous parameter. */
class Knob : public juce::Component
{
public:
    /** The suffix, when not empty, follows the value after a space; with an attachment the value
        box otherwise shows the parameter's own text.
    */
    Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
          const juce::String& captionText, const juce::String& suffix);
    ~Knob() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The right-click menu: type a value, return to the default, then what the host offers for
        the parameter where it has a menu of its own (a VST3 host's context menu). The items act
        when chosen; the texts follow the guide's language. */
    juce::PopupMenu createContextMenu();

    juce::String caption;
    Slider slider;

    /** Empty when the tree has no such parameter; the slider then keeps its own range and parser. */
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    /** The bound parameter, or null. */
    juce::RangedAudioParameter* const parameter;

    /** Height of the value box under the face, and of the caption strip under the slider. */
    static constexpr int valueBoxHeight = 21;
    static constexpr int captionHeight = 18;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

} // namespace kvui
