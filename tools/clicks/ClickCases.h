#pragma once

#include "HostedTone.h"

namespace kvnb::clicks
{

/** One row of the click table: controls a host steps there and later back, and the most
    click energy either step may add. */
struct ClickCase
{
    const char* label;
    std::vector<ParameterChange> there;
    double limitDb;
};

/** Every control whose step a user would hear, plus a run with nothing stepped (the
    measurement's floor). Values are normalised, as a host sends them. */
const std::vector<ClickCase>& clickCases();

/** The click energy of a case's two steps and where they fell. */
struct StepFigures
{
    double thereDb = 0.0, backDb = 0.0;
    long thereSample = 0, backSample = 0;
};

/** Renders a case through a fresh 7.1.4 instance of the bundle at 48 kHz in 512-sample
    blocks: one second of the tone, the step there, the step back 0.8 s later (the next
    block boundary where the tone is at a rising zero crossing again), then half a second
    more. render, when given, receives the output. */
StepFigures measureClickCase (const juce::String& vst3Bundle, const ClickCase& c, juce::String& error,
                              Recording* render = nullptr);

/** The largest sample-to-sample steps of a dry/wet ride from 0 to 100 % over one second
    (one value per 64-sample block, after a second at 0 %, then half a second at 100 %)
    and of the same render held at 0 % and at 100 %. */
struct RideFigures
{
    double ride = 0.0, dry = 0.0, wet = 0.0;
};

RideFigures measureDryWetRide (const juce::String& vst3Bundle, juce::String& error);

} // namespace kvnb::clicks
