// One knob face painted with its dome from the cache and with every layer drawn afresh, at the
// editor's knob size, 1 and 2 device pixels per unit.

#include "ui/Colours.h"
#include "ui/KnobFace.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    template <bool cached>
    void KnobFace (benchmark::State& state)
    {
        const auto scale = (float) state.range (0);
        juce::Image image (juce::Image::ARGB, (int) (104 * scale), (int) (76 * scale), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        auto position = 0.0f;

        for (auto _ : state)
        {
            g.fillAll (kvui::Colours::cream);
            position = position >= 1.0f ? 0.0f : position + 0.01f;
            (cached ? kvui::knobs::knurledDome : kvui::knobs::knurledDomeUncached)
                (g, { 2.0f, 2.0f, 100.0f, 72.0f }, position, 1.25f * juce::MathConstants<float>::pi,
                 2.75f * juce::MathConstants<float>::pi, kvui::Colours::reverb, true);
        }
    }
}

BENCHMARK_TEMPLATE (KnobFace, true)->Arg (1)->Arg (2)->ArgName ("scale")->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (KnobFace, false)->Arg (1)->Arg (2)->ArgName ("scale")->Unit (benchmark::kMicrosecond);
