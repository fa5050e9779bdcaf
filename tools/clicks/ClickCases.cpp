#include "ClickCases.h"

namespace kvnb::clicks
{

namespace
{
    constexpr double kGainLimitDb = -70.0;     // levels, mixes, switches, bypass
    constexpr double kRetuneLimitDb = -60.0;   // reverb times, cuts, room size, pre-delays, presets, recalls

    constexpr double kSampleRate = 48000.0;
    constexpr int kStepBlockSize = 512;
    constexpr int kRideBlockSize = 64;

    // 440 Hz repeats every 1200 samples and the host grid every 512: both meet every 75
    // blocks (0.8 s). The tone starts at phase zero 128 samples in, so the step there
    // falls after exactly one second of it and both steps at a rising zero crossing.
    constexpr int kThereBlock = 94;
    constexpr int kBackBlock = kThereBlock + 75;
    constexpr int kStepRenderBlocks = kBackBlock + 47;
    constexpr long kStepToneOnset = static_cast<long> (kThereBlock) * kStepBlockSize - 48000;

    // At 64 samples a block, one second is 750 whole blocks.
    constexpr int kRideStartBlock = 750;
    constexpr int kRideBlocks = 750;
    constexpr int kRideRenderBlocks = kRideStartBlock + kRideBlocks + 375;
}

const std::vector<ClickCase>& clickCases()
{
    static const std::vector<ClickCase> cases
    {
        { "Nothing stepped",                    {},                                   -80.0 },
        { "Internal Bypass on (1)",             { { "Internal Bypass", 1.0f } },      kGainLimitDb },
        { "Front Late Level (1.0)",             { { "Front Late Level", 1.0f } },     kGainLimitDb },
        { "Dry/Wet 35 % to 100 % (1.0)",        { { "Dry/Wet", 1.0f } },              kGainLimitDb },
        { "Room Size (1.0)",                    { { "Room Size", 1.0f } },            kRetuneLimitDb },
        { "Front ER Level to OFF (0.0)",        { { "Front ER Level", 0.0f } },       kGainLimitDb },
        { "Output (0.75, +12 dB)",              { { "Output", 0.75f } },              kGainLimitDb },
        { "Late Crossfeed (1.0)",               { { "Late Crossfeed", 1.0f } },       kGainLimitDb },
        { "Master Reverb Time (0.1)",           { { "Master Reverb Time", 0.1f } },   kRetuneLimitDb },
        { "ER Crossfeed (1.0)",                 { { "ER Crossfeed", 1.0f } },         kGainLimitDb },
        { "Front High-Cut (0.2)",               { { "Front High-Cut", 0.2f } },       kRetuneLimitDb },
        { "Surround Low-Cut to off (0.0)",      { { "Surround Low-Cut", 0.0f } },     kRetuneLimitDb },
        { "Front Reverb Time (0.0, 0.1 s)",     { { "Front Reverb Time", 0.0f } },    kRetuneLimitDb },
        { "Master Pre-Delay (1.0, 200 ms)",     { { "Master Pre-Delay", 1.0f } },     kRetuneLimitDb },
        { "LFE Mute to Bypass (1)",             { { "LFE", 1.0f } },                  kGainLimitDb },
        { "Preset to Cathedral Space (0.8)",    { { "Preset", 0.8f } },               kRetuneLimitDb },

        // What an A/B recall does to the parameters: a slot's values all at once, between
        // two blocks. Slot B holds a Custom setting away from the default in many places.
        { "A/B recall (ten controls, Custom)",
          { { "Preset", 1.0f }, { "Dry/Wet", 0.5f }, { "Room Size", 0.3f }, { "Master Reverb Time", 0.35f },
            { "Front Late Level", 0.75f }, { "Surround ER Level", 0.7f }, { "Front High-Cut", 0.35f },
            { "Rear Low-Cut", 0.6f }, { "Late Crossfeed", 0.6f }, { "Height Reverb Time", 0.7f }, { "Output", 0.45f } },
          kRetuneLimitDb },
    };

    return cases;
}

StepFigures measureClickCase (const juce::String& vst3Bundle, const ClickCase& c, juce::String& error, Recording* render)
{
    ToneRender settings;
    settings.sampleRate = kSampleRate;
    settings.blockSize = kStepBlockSize;
    settings.numBlocks = kStepRenderBlocks;
    settings.onsetSample = kStepToneOnset;

    for (const auto& change : c.there)
        settings.realTime = settings.realTime || change.name == "Preset";

    juce::VST3PluginFormat format;
    auto plugin = loadOn714 (format, vst3Bundle, settings, error);

    if (plugin == nullptr)
        return {};

    const auto back = currentValues (*plugin, c.there, error);

    if (error.isNotEmpty())
        return {};

    auto output = renderTone (*plugin, settings, {}, { { kThereBlock, c.there }, { kBackBlock, back } }, error);

    if (error.isNotEmpty())
        return {};

    StepFigures figures;
    figures.thereSample = static_cast<long> (kThereBlock) * kStepBlockSize;
    figures.backSample = static_cast<long> (kBackBlock) * kStepBlockSize;

    const ClickEnergy energy (output, kSampleRate);
    figures.thereDb = energy.atStep (figures.thereSample);
    figures.backDb = energy.atStep (figures.backSample);

    if (render != nullptr)
        *render = std::move (output);

    return figures;
}

RideFigures measureDryWetRide (const juce::String& vst3Bundle, juce::String& error)
{
    ToneRender settings;
    settings.sampleRate = kSampleRate;
    settings.blockSize = kRideBlockSize;
    settings.numBlocks = kRideRenderBlocks;

    // One value per block, as a host sends automation; the last block of the ride reaches 100 %.
    std::vector<BlockChanges> ride;

    for (int b = 1; b <= kRideBlocks; ++b)
        ride.push_back ({ kRideStartBlock + b - 1, { { "Dry/Wet", static_cast<float> (b) / kRideBlocks } } });

    auto largestStep = [&] (float startValue, const std::vector<BlockChanges>& schedule)
    {
        juce::VST3PluginFormat format;
        auto plugin = loadOn714 (format, vst3Bundle, settings, error);

        if (plugin == nullptr)
            return 0.0;

        return largestSampleStep (renderTone (*plugin, settings, { { "Dry/Wet", startValue } }, schedule, error));
    };

    RideFigures figures;
    figures.ride = largestStep (0.0f, ride);
    figures.dry = largestStep (0.0f, {});
    figures.wet = largestStep (1.0f, {});
    return figures;
}

} // namespace kvnb::clicks
