/*
 * Collects the results of a render in a tree of JSON objects and writes it out as text. The
 * constructor stores the facts that hold for the whole run, and its layout supplies the channel
 * names for the per-channel values added later. The add methods set properties on the shared root,
 * so a repeated key replaces the earlier value, while impulse responses and zone decays build up
 * over several calls. Measured values pass through number(), which rounds them and keeps the
 * output valid JSON. toJson() and write() change nothing and can be called at any point.
 */
#include "RenderReport.h"
#include "AtomicFileWrite.h"
#include "Parameters.h"
#include "SpeakerLayouts.h"

#include <cmath>

namespace kvnb::render
{

namespace
{
    /** Rounded to a sensible number of decimals; null for NaN or infinity. */
    juce::var number (double value, int decimals = 2)
    {
        // JSON has no notation for NaN or infinity; an empty var is written as null.
        if (! std::isfinite (value))
            return {};

        // With two decimals 3.14159 becomes 314.159, rounds to 314 and comes back as 3.14.
        const auto scale = std::pow (10.0, decimals);
        return std::round (value * scale) / scale + 0.0;   // + 0.0 turns a rounded -0 into 0
    }

    // Maps channel names to values, stopping at the shorter of count and the layout's names, so
    // values beyond the layout are dropped.
    juce::var perChannel (Layout layout, const float* values, int count, int decimals = 2)
    {
        juce::DynamicObject::Ptr object = new juce::DynamicObject();
        const auto names = channelNames (layout);

        for (int c = 0; c < juce::jmin (count, names.size()); ++c)
            object->setProperty (names[c], number (values[c], decimals));

        // The returned var takes its own reference, so the object outlives the local pointer.
        return object.get();
    }

    // Reads exactly four values, which must be in the order of kZoneNames.
    juce::var perZone (const float* values, int decimals = 2)
    {
        juce::DynamicObject::Ptr object = new juce::DynamicObject();

        for (int z = 0; z < 4; ++z)
            object->setProperty (kZoneNames[z], number (values[z], decimals));

        return object.get();
    }
}

RenderReport::RenderReport (const juce::String& mode, Layout layoutToUse, double sampleRate, int blockSize)
    : root (new juce::DynamicObject()), zoneDecay (new juce::DynamicObject()), layout (layoutToUse)
{
    root->setProperty ("tool", "korvane-render");
    root->setProperty ("version", KVNB_RENDER_VERSION);
    root->setProperty ("mode", mode);
    root->setProperty ("layout", layoutName (layout));

    juce::Array<juce::var> names;

    for (auto& n : channelNames (layout))
        names.add (n);

    root->setProperty ("channels", names);
    root->setProperty ("sampleRate", sampleRate);
    root->setProperty ("blockSize", blockSize);
}

// Records the parameters as they stand at the time of the call, so it belongs after the settings
// have been applied. Choices are stored by name, switches as true or false, and the rest as
// numbers in their own units.
void RenderReport::addSettings (juce::AudioProcessor& processor)
{
    juce::DynamicObject::Ptr parameters = new juce::DynamicObject();

    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);

        if (ranged == nullptr)
            continue;

        // getValue() is normalised to 0 to 1. On a linear range from 0 to 10, a stored 0.35
        // becomes 3.5.
        const auto plain = ranged->convertFrom0to1 (ranged->getValue());

        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged))
            parameters->setProperty (ranged->paramID, choice->getCurrentChoiceName());
        else if (auto* toggle = dynamic_cast<juce::AudioParameterBool*> (ranged))
            parameters->setProperty (ranged->paramID, toggle->get());
        else
            parameters->setProperty (ranged->paramID, number (plain, 3));

        // The preset is repeated at the top level, where it can be found without searching the
        // parameters.
        if (ranged->paramID == "preset")
            root->setProperty ("preset", ranged->getCurrentValueAsText());
    }

    root->setProperty ("parameters", parameters.get());
}

void RenderReport::addFiles (const juce::String& key, const juce::StringArray& paths)
{
    juce::Array<juce::var> list;

    for (auto& p : paths)
        list.add (p);

    root->setProperty (key, list);
}

// Stores the value untouched. A measurement that could be infinite or needs rounding goes through
// addNumber() instead.
void RenderReport::addValue (const juce::String& key, const juce::var& value)
{
    root->setProperty (key, value);
}

void RenderReport::addNumber (const juce::String& key, double value, int decimals)
{
    root->setProperty (key, number (value, decimals));
}

void RenderReport::addMeters (const juce::String& key, const MeterReadings& m)
{
    root->setProperty (key, describeMeters (m));
}

juce::var RenderReport::describeMeters (const MeterReadings& m) const
{
    // The per-channel lists follow the report's layout; the channel count in the readings is
    // written as a value of its own.
    const auto numChannels = channelCountOf (layout);
    juce::DynamicObject::Ptr meters = new juce::DynamicObject();

    meters->setProperty ("c80Db", number (m.c80Db));
    // c80Db is written either way, so a reader has to check this flag first: 35.9 counts as
    // measured, 36 does not.
    meters->setProperty ("c80Measured", m.c80Db < 36.0f);   // 36 dB is the meter's "no reading"
    meters->setProperty ("zoneSharePercent", perZone (m.zoneSharePercent.data()));
    meters->setProperty ("zoneLevelDb", perZone (m.zoneLevelDb.data()));
    meters->setProperty ("inputPeakDb", perChannel (layout, m.inputPeakDb.data(), numChannels));
    meters->setProperty ("outputPeakDb", perChannel (layout, m.outputPeakDb.data(), numChannels));
    meters->setProperty ("wetLevelDb", perChannel (layout, m.wetLevelDb.data(), numChannels));
    meters->setProperty ("dryLevelDb", number (m.dryLevelDb));
    meters->setProperty ("wetTotalDb", number (m.wetTotalDb));
    meters->setProperty ("wetPercent", number (m.wetPercent));
    meters->setProperty ("duckerGainDb", number (m.duckerGainDb));
    meters->setProperty ("clarityReductionDb", number (m.clarityReductionDb));
    meters->setProperty ("clarityEngaged", m.clarityEngaged);
    meters->setProperty ("binauralActive", m.binauralActive);
    meters->setProperty ("channelCount", m.channelCount);
    meters->setProperty ("sampleRate", number (m.sampleRate, 0));
    return meters.get();
}

// Takes linear peaks and stores dBFS: 1.0 gives 0 and 0.5 gives about -6.02. A silent channel
// becomes minus infinity, which number() then turns into null.
void RenderReport::addPeaks (const juce::String& key, const std::vector<float>& peaks)
{
    std::vector<float> dbfs;

    for (auto p : peaks)
        dbfs.push_back (p > 0.0f ? 20.0f * std::log10 (p) : -std::numeric_limits<float>::infinity());

    root->setProperty (key, perChannel (layout, dbfs.data(), static_cast<int> (dbfs.size())));
}

// Times keep three decimals, a millisecond; the onset keeps a fourth because it can be much
// shorter than a decay.
juce::var RenderReport::describeDecay (const DecayMeasures& m)
{
    juce::DynamicObject::Ptr object = new juce::DynamicObject();
    object->setProperty ("rt60Seconds", number (m.rt60Seconds, 3));
    object->setProperty ("edtSeconds", number (m.edtSeconds, 3));
    object->setProperty ("c80Db", number (m.c80Db));
    object->setProperty ("onsetSeconds", number (m.onsetSeconds, 4));
    return object.get();
}

// Adds one entry per call, for one input channel. The file key is left out when no name is given,
// and outputs beyond the layout's channel names are skipped.
void RenderReport::addImpulseResponse (const juce::String& inputChannel, const juce::String& file,
                                       const std::vector<DecayMeasures>& perOutputChannel, const MeterReadings& meters)
{
    juce::DynamicObject::Ptr ir = new juce::DynamicObject();
    ir->setProperty ("inputChannel", inputChannel);

    if (file.isNotEmpty())
        ir->setProperty ("file", file);

    juce::DynamicObject::Ptr outputs = new juce::DynamicObject();
    const auto names = channelNames (layout);

    for (size_t c = 0; c < perOutputChannel.size() && static_cast<int> (c) < names.size(); ++c)
        outputs->setProperty (names[static_cast<int> (c)], describeDecay (perOutputChannel[c]));

    ir->setProperty ("outputs", outputs.get());
    ir->setProperty ("meters", describeMeters (meters));
    impulseResponses.add (ir.get());
    // The property holds a copy of the array, so it must be set again after each addition.
    root->setProperty ("impulseResponses", impulseResponses);
}

void RenderReport::addZoneDecay (const juce::String& zone, const DecayMeasures& measures)
{
    // A zone added twice keeps its later measures. The key appears in the report once the first
    // zone has been added.
    zoneDecay->setProperty (zone, describeDecay (measures));
    root->setProperty ("zoneDecay", zoneDecay.get());
}

juce::String RenderReport::toJson() const
{
    // Spread over several lines, with up to six decimals, enough for the four of onsetSeconds.
    return juce::JSON::toString (juce::var (root.get()), false, 6);
}

juce::Result RenderReport::write (const juce::File& target) const
{
    const auto text = toJson() + "\n";
    // The size is in UTF-8 bytes, matching the raw pointer, so non-ASCII file names in the report
    // are not cut short.
    return writeFileAtomically (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

} // namespace kvnb::render
