#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "Layout.h"

namespace kvnb::render
{

/** A few seconds of test material for a layout: a synthetic hand clap in the
    front, noise bursts that travel once round every speaker of the bed, and a
    second clap to hear the room settle. Seeded, so every demo is the same. */
juce::AudioBuffer<float> makeDemoSignal (Layout layout, double sampleRate);

/** A unit impulse on one channel, followed by nothing. */
juce::AudioBuffer<float> makeUnitImpulse (Layout layout, int channel);

} // namespace kvnb::render
