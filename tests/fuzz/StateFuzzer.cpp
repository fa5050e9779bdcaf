// libFuzzer harness for the processor's state loading.
//
// The first byte of an input chooses how the rest is handed to the processor:
// even - as XML text wrapped in a correct binary header, so mutations reach the
// document reader; odd - as the raw block a host would pass. After every load the
// instance must be sound, and its own state must survive a round trip unchanged.

#include "PluginProcessor.h"
#include "StateBlock.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace
{
    void require (bool condition, const char* what)
    {
        if (! condition)
        {
            std::fprintf (stderr, "state fuzzer: %s\n", what);
            std::abort();
        }
    }

    void pumpMessages()
    {
        // Runs the async updates the loads posted, so the preset logic takes part too
        // and the queue does not grow without end.
        for (int i = 0; i < 2; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    }

    using kvnb::fuzz::wrapText;

    void requireSound (KorvaneNimbrelProcessor& p)
    {
        for (auto* parameter : static_cast<juce::AudioProcessor&> (p).getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            require (ranged != nullptr, "parameter without a range");

            const auto value = p.getParameters().getRawParameterValue (ranged->getParameterID())->load();
            const auto& range = ranged->getNormalisableRange();
            require (std::isfinite (value) && value >= range.start && value <= range.end, "parameter outside its range");
            require (std::isfinite (ranged->getValue()), "non-finite normalised value");
        }

        const auto& ab = p.getABState();
        require (ab.getActiveSlot() == 0 || ab.getActiveSlot() == 1, "active slot out of range");

        // Every instance here has loaded a state at least once.
        require (ab.isSlotValid (ab.getActiveSlot()), "active slot invalid after a load");

        for (int s = 0; s < 2; ++s)
        {
            std::set<juce::String> seen;

            for (const auto& [id, value] : ab.getSlot (s))
            {
                require (id.isNotEmpty() && id != "bypass", "slot names an empty or excluded parameter");
                require (seen.insert (id).second, "slot names a parameter twice");
                require (std::isfinite (value) && value >= 0.0f && value <= 1.0f, "slot value outside 0..1");
            }
        }

        require (std::isfinite (p.getReferenceReverbTimeSec()) && std::isfinite (p.getReferencePreDelayMs()),
                 "non-finite master reference");
    }

    void requireSameState (KorvaneNimbrelProcessor& a, KorvaneNimbrelProcessor& b)
    {
        for (auto* parameter : static_cast<juce::AudioProcessor&> (a).getParameters())
        {
            const auto& id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
            require (a.getParameters().getRawParameterValue (id)->load() == b.getParameters().getRawParameterValue (id)->load(),
                     "a parameter changed in a save and load");
        }

        for (int s = 0; s < 2; ++s)
        {
            require (a.getABState().getSlot (s) == b.getABState().getSlot (s), "a slot changed in a save and load");
            require (a.getABState().isSlotValid (s) == b.getABState().isSlotValid (s), "a slot flag changed in a save and load");
        }

        require (a.getABState().getActiveSlot() == b.getABState().getActiveSlot(), "the active slot changed in a save and load");
        require (a.isUiExpanded() == b.isUiExpanded(), "the view flag changed in a save and load");
        require (a.getReferenceReverbTimeSec() == b.getReferenceReverbTimeSec()
                     && a.getReferencePreDelayMs() == b.getReferencePreDelayMs(),
                 "a master reference changed in a save and load");
    }

    /** An instance on the heap: it is large, and the harness keeps two for the whole run. */
    class HeapProcessor
    {
    public:
        HeapProcessor() : processor (std::make_unique<KorvaneNimbrelProcessor>()) {}

        KorvaneNimbrelProcessor& operator*() const noexcept   { return *processor; }
        KorvaneNimbrelProcessor* operator->() const noexcept  { return processor.get(); }

    private:
        std::unique_ptr<KorvaneNimbrelProcessor> processor;
    };

    void writeSeed (const juce::File& folder, const juce::String& name, bool asText, const juce::MemoryBlock& state)
    {
        juce::MemoryBlock seed;
        const auto mode = static_cast<char> (asText ? 0 : 1);
        seed.append (&mode, 1);

        if (asText)
        {
            const auto text = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize())->toString();
            seed.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
        }
        else
        {
            seed.append (state.getData(), state.getSize());
        }

        folder.getChildFile (name).replaceWithData (seed.getData(), seed.getSize());
    }

    /** A few real states to start from, so mutations begin inside the format. */
    void writeSeeds (const juce::File& folder)
    {
        folder.createDirectory();
        HeapProcessor instance;
        auto& p = *instance;
        juce::MemoryBlock state;

        auto set = [&p] (const char* id, float value)
        {
            auto* parameter = p.getParameters().getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        };

        p.getStateInformation (state);
        writeSeed (folder, "fresh.xml", true, state);
        writeSeed (folder, "fresh.bin", false, state);

        set ("dryWet", 61.0f);
        set ("preset", 5.0f);
        p.selectABSlot (1);
        set ("surroundPreDelayLink", 1.0f);
        set ("masterReverbTime", 7.5f);
        p.setUiExpanded (true);
        p.getStateInformation (state);
        writeSeed (folder, "slots.xml", true, state);
        writeSeed (folder, "slots.bin", false, state);
    }
}

// The entry points libFuzzer calls.
extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace
{
    /** Two instances reused for every input, and the state each starts from; building
        fresh instances for every input would spend most of the run constructing them. */
    struct Instances
    {
        HeapProcessor loaded, reloaded;
        juce::MemoryBlock baseline;
    };

    Instances* instances = nullptr;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Timers and async updates need a message manager. It and the instances live
    // until the process ends: torn down from static destructors they would meet the
    // framework's own statics already gone.
    static auto* juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceInitialiser);

    if (const auto* seedFolder = std::getenv ("KVNB_FUZZ_SEED_DIR"))
        writeSeeds (juce::File (juce::String::fromUTF8 (seedFolder)));

    instances = new Instances();
    instances->loaded->getStateInformation (instances->baseline);
    pumpMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > (1u << 22))
        return 0;

    const auto asText = (data[0] & 1) == 0;
    const auto block = asText ? wrapText (data + 1, size - 1) : juce::MemoryBlock (data + 1, size - 1);
    auto& loaded = *instances->loaded;
    auto& reloaded = *instances->reloaded;
    const auto& baseline = instances->baseline;

    loaded.setStateInformation (baseline.getData(), static_cast<int> (baseline.getSize()));
    loaded.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    requireSound (loaded);

    juce::MemoryBlock saved;
    loaded.getStateInformation (saved);

    // A saved state is complete, so it replaces everything the previous input left.
    reloaded.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    requireSound (reloaded);
    requireSameState (loaded, reloaded);

    pumpMessages();
    return 0;
}
