#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvui
{

/** A large number with an optional unit after it, an optional detail line and a caption strip
    underneath. Every setter repaints, and only when what it sets has changed.
*/
class Readout : public juce::Component
{
public:
    Readout();
    ~Readout() override;

    void paint (juce::Graphics&) override;

    void setCaption (const juce::String&);
    void setDetail (const juce::String&);

    /** The number and its unit (which may be empty), set together as the display changes both. */
    void setValue (const juce::String& valueText, const juce::String& unit);

    void setValueSize (float);
    void setUnderline (bool);

    const juce::String& getCaption() const noexcept     { return caption; }
    const juce::String& getValueText() const noexcept   { return valueText; }
    const juce::String& getUnit() const noexcept        { return unit; }
    const juce::String& getDetail() const noexcept      { return detail; }
    float getValueSize() const noexcept                 { return valueSize; }
    bool hasUnderline() const noexcept                  { return underline; }

private:
    juce::String caption;
    juce::String valueText;
    juce::String unit;
    juce::String detail;
    float valueSize = 34.0f;
    bool underline = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Readout)
};

} // namespace kvui
