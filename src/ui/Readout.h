#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvui
{

/** A large number with an optional unit after it, an optional detail line and a caption strip
    underneath. The owner sets the fields and repaints.
*/
class Readout : public juce::Component
{
public:
    Readout();
    ~Readout() override;

    void paint (juce::Graphics&) override;

    juce::String caption;
    juce::String valueText;
    juce::String unit;
    juce::String detail;
    float valueSize = 34.0f;
    bool underline = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Readout)
};

} // namespace kvui
