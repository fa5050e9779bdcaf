#pragma once

#include "PluginProcessor.h"
#include "../support/MessageLoop.h"

#include <gtest/gtest.h>

#include <map>

// Helpers shared by the preset, A/B and state tests. Everything here runs on the
// message thread; the timer and the async update run while the loop is pumped.
namespace kvtest
{

inline void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Lets several ticks of the processor's 33 ms timer pass, which follows the preset choice and
    the surround link: how a test shows that the timer leaves something alone. */
inline void pumpSeveralTicks()
{
    EXPECT_TRUE (runForTimerPeriods (33, 6)) << "the message loop's timers stalled";
}

inline juce::RangedAudioParameter& parameter (KorvaneNimbrelProcessor& p, const juce::String& id)
{
    auto* found = p.getParameters().getParameter (id);
    jassert (found != nullptr);
    return *found;
}

inline float plain (KorvaneNimbrelProcessor& p, const juce::String& id)
{
    return p.getParameters().getRawParameterValue (id)->load();
}

/** Moves a parameter the way a host or an attachment does. */
inline void setPlain (KorvaneNimbrelProcessor& p, const juce::String& id, float value)
{
    auto& param = parameter (p, id);
    param.setValueNotifyingHost (param.convertTo0to1 (value));
}

/** Every parameter's plain value by identifier. */
inline std::map<juce::String, float> allValues (KorvaneNimbrelProcessor& p)
{
    std::map<juce::String, float> values;

    for (auto* param : p.getParameters().processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            values[ranged->getParameterID()] = plain (p, ranged->getParameterID());

    return values;
}

inline juce::MemoryBlock save (KorvaneNimbrelProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

inline void load (KorvaneNimbrelProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

inline std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
}

/** Wraps XML text in the binary state format, as a host hands it back. */
inline juce::MemoryBlock wrap (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    const auto bytes = xmlText.toRawUTF8();
    const auto length = xmlText.getNumBytesAsUTF8();
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (length));
    out.write (bytes, length);
    out.writeByte (0);
    out.flush();
    return block;
}

inline juce::MemoryBlock wrap (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

/** Counts what the host would be told about parameters. */
struct HostNotifications : public juce::AudioProcessorListener
{
    explicit HostNotifications (juce::AudioProcessor& p) : processor (p)   { processor.addListener (this); }
    ~HostNotifications() override                                        { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override   { changed.add (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override       {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override     { ++gestures; }

    juce::AudioProcessor& processor;
    juce::Array<int> changed;
    int gestures = 0;
};

/** The instance is usable: every parameter finite and inside its range, the A/B
    slots clean, the active slot valid. */
inline void expectHealthy (KorvaneNimbrelProcessor& p)
{
    for (auto* param : p.getParameters().processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        ASSERT_NE (ranged, nullptr);
        const auto& id = ranged->getParameterID();
        const auto value = plain (p, id);
        const auto& range = ranged->getNormalisableRange();
        EXPECT_TRUE (std::isfinite (value)) << id;
        EXPECT_GE (value, range.start) << id;
        EXPECT_LE (value, range.end) << id;
        EXPECT_TRUE (std::isfinite (ranged->getValue())) << id;
    }

    const auto& ab = p.getABState();
    EXPECT_TRUE (ab.getActiveSlot() == 0 || ab.getActiveSlot() == 1);

    for (int s = 0; s < 2; ++s)
    {
        juce::StringArray seen;

        for (const auto& [id, value] : ab.getSlot (s))
        {
            EXPECT_TRUE (id.isNotEmpty());
            EXPECT_FALSE (seen.contains (id)) << "slot " << s << " lists " << id << " twice";
            EXPECT_NE (id, "bypass");
            EXPECT_TRUE (std::isfinite (value)) << id;
            EXPECT_GE (value, 0.0f) << id;
            EXPECT_LE (value, 1.0f) << id;
            seen.add (id);
        }
    }
}

/** What a user could tell apart between two instances: parameters, slots, active
    slot, view flag and the master references. */
struct Observable
{
    std::map<juce::String, float> values;
    std::array<kvui::ABState::Slot, 2> slots;
    std::array<bool, 2> valid {};
    int active = 0;
    bool uiExpanded = false;
    float referenceReverbTimeSec = 0.0f;
    float referencePreDelayMs = 0.0f;

    bool operator== (const Observable& other) const
    {
        return values == other.values && slots == other.slots && valid == other.valid && active == other.active
            && uiExpanded == other.uiExpanded && referenceReverbTimeSec == other.referenceReverbTimeSec
            && referencePreDelayMs == other.referencePreDelayMs;
    }
};

inline void PrintTo (const Observable& o, std::ostream* os)
{
    *os << "{ active " << o.active << ", valid " << o.valid[0] << o.valid[1] << ", slots " << o.slots[0].size()
        << "/" << o.slots[1].size() << ", uiExpanded " << o.uiExpanded << ", references " << o.referenceReverbTimeSec
        << " s " << o.referencePreDelayMs << " ms, values";

    for (const auto& [id, value] : o.values)
        *os << " " << id << "=" << value;

    *os << " }";
}

inline Observable observe (KorvaneNimbrelProcessor& p)
{
    Observable o;
    o.values = allValues (p);

    // The active slot as a save stores it: switching away captures it anyway.
    const auto ab = p.captureABSlots();
    o.slots = ab.slots;
    o.valid = ab.valid;
    o.active = ab.active;
    o.uiExpanded = p.isUiExpanded();
    o.referenceReverbTimeSec = p.getReferenceReverbTimeSec();
    o.referencePreDelayMs = p.getReferencePreDelayMs();
    return o;
}

/** Fixture: a message manager and one processor. */
class ProcessorTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    KorvaneNimbrelProcessor processor;
};

} // namespace kvtest
