#pragma once

#include "PluginProcessor.h"
#include "../support/MessageLoop.h"

#include <gtest/gtest.h>

namespace kvtest
{

/** Counts the host gestures a control opens and closes on one parameter. */
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p)  { parameter.addListener (this); }
    ~GestureCounter() override                                                   { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override   { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0;
};

/** A processor with the plug-in's real parameter tree, for binding controls to. */
class ControlTest : public ::testing::Test
{
protected:
    juce::RangedAudioParameter& parameter (const char* id)   { return *state.getParameter (id); }

    juce::ScopedJuceInitialiser_GUI juceInit;
    KorvaneNimbrelProcessor processor;
    juce::AudioProcessorValueTreeState& state = processor.getParameters();
};

/** The first direct child of a component that is of the given type. */
template <typename Type>
Type* childOfType (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<Type*> (child))
            return typed;

    return nullptr;
}

/** A mouse event on a component, as the mouse source would deliver it. */
inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, juce::Point<float> downPosition,
                                    juce::ModifierKeys mods, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &target, &target, now, downPosition, now, clicks, false };
}

} // namespace kvtest
