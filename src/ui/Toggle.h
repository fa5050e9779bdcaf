#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kvui
{

/** An on/off button bound to a boolean parameter, drawn by the look and feel as a boxed text button
    in its role's colours ("ink", "accent" or "danger").
*/
class Toggle : public juce::ToggleButton
{
public:
    Toggle (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
            const juce::String& buttonText, const juce::String& role);
    ~Toggle() override;

    /** Empty when the tree has no such parameter. */
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toggle)
};

} // namespace kvui
