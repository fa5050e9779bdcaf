// Hosts save from worker threads (autosave) while the message thread goes on
// changing things. A program of its own, so it can be built alone under the
// thread sanitizer.
#include "FactoryPresets.h"
#include "StateTestSupport.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace kvtest;

namespace
{
    int numSlotEntries (const juce::XmlElement& slot)
    {
        return slot.getNumAttributes() - 2;   // less "index" and "valid"
    }
}

TEST (ConcurrentSave, StatesSavedDuringSwitchesPresetsAndLoadsAllLoad)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    KorvaneNimbrelProcessor processor;

    // A project state to load now and then, as a host's preset browser would.
    juce::MemoryBlock projectState;
    {
        KorvaneNimbrelProcessor other;
        setPlain (other, "dryWet", 12.0f);
        other.selectABSlot (1);
        setPlain (other, "roomSize", 0.7f);
        other.setUiExpanded (true);
        projectState = save (other);
    }

    std::vector<juce::MemoryBlock> saved;
    std::atomic<int> numSaved { 0 };
    std::atomic<bool> stop { false };

    std::thread saver ([&]
    {
        while (! stop.load())
        {
            saved.push_back (save (processor));
            numSaved.store (static_cast<int> (saved.size()));
            // Paces the saves so the message thread's switches fall between them; nothing is waited for.
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });

    // This thread is the message thread: it switches, loads and lets the timers run.
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;

    for (int round = 0; (round < 300 || numSaved.load() < 100) && juce::Time::getMillisecondCounter() < deadline; ++round)
    {
        processor.selectABSlot (round % 2);
        setPlain (processor, "dryWet", static_cast<float> (round % 100));
        processor.setUiExpanded ((round / 2) % 2 == 0);

        if (round % 3 == 0)
            processor.applyFactoryPreset ((round / 3) % kvnb::kNumFactoryPresets);

        if (round % 5 == 0)
            setPlain (processor, "preset", static_cast<float> ((round / 5) % kvnb::kNumFactoryPresets));

        if (round % 7 == 0)
            load (processor, projectState);

        if (round % 11 == 0)
            processor.copyActiveABSlotToOther();

        // A turn of the loop for the timer and the async updates to race the saver; the round
        // waits for nothing in particular.
        pump (1);
    }

    stop.store (true);
    saver.join();

    ASSERT_GE (saved.size(), 100u);
    std::array<int, 2> activeSeen {}, expandedSeen {};

    for (const auto& state : saved)
    {
        const auto xml = xmlOf (state);
        ASSERT_NE (xml, nullptr);
        const auto* ab = xml->getChildByName ("AB");
        ASSERT_NE (ab, nullptr);
        const auto active = ab->getIntAttribute ("active");
        ASSERT_TRUE (active == 0 || active == 1);
        ++activeSeen[(size_t) active];
        ++expandedSeen[xml->getBoolAttribute ("uiExpanded") ? 1 : 0];

        // The active slot is a whole capture, never one caught half written.
        const auto* activeSlot = ab->getChildElement (active);
        ASSERT_NE (activeSlot, nullptr);
        EXPECT_TRUE (activeSlot->getBoolAttribute ("valid"));
        EXPECT_EQ (numSlotEntries (*activeSlot), 44);

        KorvaneNimbrelProcessor fresh;
        load (fresh, state);
        expectHealthy (fresh);
        EXPECT_EQ (fresh.isUiExpanded(), xml->getBoolAttribute ("uiExpanded"));
        EXPECT_EQ (fresh.getActiveABSlot(), active);

        auto savedDryWet = -1.0f;

        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == "dryWet")
                savedDryWet = static_cast<float> (param->getDoubleAttribute ("value"));

        EXPECT_FLOAT_EQ (plain (fresh, "dryWet"), savedDryWet);
    }

    // The saves met the message thread in both slots and both views.
    EXPECT_GT (activeSeen[0], 0);
    EXPECT_GT (activeSeen[1], 0);
    EXPECT_GT (expandedSeen[0], 0);
    EXPECT_GT (expandedSeen[1], 0);
}
