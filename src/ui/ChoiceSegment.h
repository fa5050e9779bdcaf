#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kvui
{

/** Bounds of joined segments across a width w and height h, each segment as wide as its text asks
    for (8.2 px per character plus 22 px of padding), scaled to fill w. Every segment but the last
    reaches one pixel into its right neighbour, so neighbouring outlines share one line.
*/
juce::Array<juce::Rectangle<int>> segmentBounds (const juce::StringArray& texts, int w, int h);

/** A row of joined buttons, one per choice of a choice parameter, with only the current one lit. */
class ChoiceSegment : public juce::Component
{
public:
    /** With empty labels the segments are named after the parameter's choices. */
    ChoiceSegment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                   const juce::StringArray& labels);
    ~ChoiceSegment() override;

    void resized() override;

    juce::OwnedArray<juce::TextButton> buttons;
    std::unique_ptr<juce::ParameterAttachment> attachment;

private:
    void showChoice (float value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceSegment)
};

} // namespace kvui
