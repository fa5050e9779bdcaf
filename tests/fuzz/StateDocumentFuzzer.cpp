// libFuzzer harness for the state document reader alone: no processor, no message
// loop, so it runs many times faster than the processor-level harness and reaches
// the same parsing and cleaning code.
//
// The first byte chooses the form, as in the processor harness: even - XML text in
// a correct binary header; odd - the raw block. Whatever loads must be clean, and
// the document written from it must read back to the same values.

#include "FactoryPresets.h"
#include "Parameters.h"
#include "StateDocument.h"
#include "StateBlock.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace
{
    void require (bool condition, const char* what)
    {
        if (! condition)
        {
            std::fprintf (stderr, "state document fuzzer: %s\n", what);
            std::abort();
        }
    }

    /** The 45 parameters as the table builds them, owned here instead of by a processor.
        Looked up by hash, as a processor's parameter tree does, not by string ordering. */
    struct StandaloneParameters
    {
        StandaloneParameters()
        {
            for (const auto& info : kvnb::parameterTable())
            {
                owned.push_back (kvnb::createParameter (info));
                byId.emplace (std::string_view (info.id), owned.back().get());
            }
        }

        const juce::RangedAudioParameter* find (const juce::String& id) const
        {
            const auto found = byId.find (std::string_view (id.toRawUTF8()));
            return found != byId.end() ? found->second : nullptr;
        }

        std::vector<std::unique_ptr<juce::RangedAudioParameter>> owned;
        std::unordered_map<std::string_view, const juce::RangedAudioParameter*> byId;
    };

    StandaloneParameters* parameters = nullptr;
    const juce::Identifier rootType ("PARAMETERS");

    std::optional<kvnb::LoadedState> read (const juce::MemoryBlock& block)
    {
        return kvnb::readStateDocument (block.getData(), static_cast<int> (block.getSize()), rootType,
                                        [] (const juce::String& id) { return parameters->find (id); });
    }

    using kvnb::fuzz::wrapText;

    /** Every known parameter's stored value, which the cleaning leaves a number in range or absent. */
    std::map<std::string, double> knownValues (const kvnb::LoadedState& loaded)
    {
        std::map<std::string, double> values;

        for (const auto& child : loaded.parameterState)
        {
            const auto id = child.getProperty ("id").toString();
            const auto* parameter = parameters->find (id);

            if (parameter == nullptr || ! child.hasProperty ("value"))
                continue;

            const auto& value = child.getProperty ("value");
            require (value.isDouble(), "a known parameter's value is not a number");

            const auto number = static_cast<double> (value);
            const auto& range = parameter->getNormalisableRange();
            require (std::isfinite (number) && number >= range.start && number <= range.end, "value outside its range");
            values[id.toStdString()] = number;   // the tree binds the last child with an id
        }

        return values;
    }

    void requireCleanSlots (const kvui::ABState& ab)
    {
        require (ab.getActiveSlot() == 0 || ab.getActiveSlot() == 1, "active slot out of range");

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
    }

    /** A master control's loaded value, or its default when the state has none. */
    float masterValue (const std::map<std::string, double>& values, kvnb::Param master)
    {
        const auto* id = kvnb::parameterId (master);

        if (const auto found = values.find (id); found != values.end())
            return static_cast<float> (found->second);

        const auto* parameter = parameters->find (id);
        return parameter->convertFrom0to1 (parameter->getDefaultValue());
    }

    void requireReference (const std::optional<float>& reference, kvnb::Param master)
    {
        if (! reference.has_value())
            return;

        const auto& range = kvnb::parameterInfo (master).range;
        require (std::isfinite (*reference) && *reference >= range.start && *reference <= range.end,
                 "master reference outside its control's range");
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    parameters = new StandaloneParameters();   // lives to the end: no static teardown order to meet
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > (1u << 22))
        return 0;

    // Every attribute name an input invents stays in the framework's identifier pool;
    // released after each input, the pool stays small and the run's memory balanced.
    const juce::ScopeGuard releaseNames { [] { juce::StringPool::getGlobalPool().garbageCollect(); } };

    const auto asText = (data[0] & 1) == 0;
    const auto block = asText ? wrapText (data + 1, size - 1) : juce::MemoryBlock (data + 1, size - 1);
    const auto loaded = read (block);

    if (! loaded.has_value())
        return 0;

    const auto values = knownValues (*loaded);
    require (loaded->presetIndex >= 0 && loaded->presetIndex <= kvnb::kCustomPresetIndex, "preset index out of range");
    requireReference (loaded->referenceReverbTimeSec, kvnb::Param::masterReverbTime);
    requireReference (loaded->referencePreDelayMs, kvnb::Param::masterPreDelay);

    kvui::ABState ab { juce::StringArray { "bypass" } };
    kvnb::restoreSlots (ab, loaded->abSlots);
    requireCleanSlots (ab);

    // What this reader accepted, written as a save writes it, reads back the same.
    // A state without references takes the loaded master values, as the processor does.
    const auto savedReverbTime = loaded->referenceReverbTimeSec.value_or (masterValue (values, kvnb::Param::masterReverbTime));
    const auto savedPreDelay = loaded->referencePreDelayMs.value_or (masterValue (values, kvnb::Param::masterPreDelay));

    kvnb::StateExtras extras;
    extras.uiExpanded = loaded->uiExpanded;
    extras.referenceReverbTimeSec = savedReverbTime;
    extras.referencePreDelayMs = savedPreDelay;

    const auto slots = kvnb::copySlots (ab);
    const auto xml = kvnb::buildStateDocument (loaded->parameterState.createCopy(), slots, extras).createXml();
    require (xml != nullptr, "the written document has no XML form");

    juce::MemoryBlock written;
    juce::AudioProcessor::copyXmlToBinary (*xml, written);
    const auto reread = read (written);
    require (reread.has_value(), "a written document does not read back");

    require (knownValues (*reread) == values, "a parameter value changed in a write and read");
    require (reread->presetIndex == loaded->presetIndex, "the preset index changed in a write and read");
    require (reread->uiExpanded == loaded->uiExpanded, "the view flag changed in a write and read");
    require (reread->referenceReverbTimeSec == savedReverbTime && reread->referencePreDelayMs == savedPreDelay,
             "a master reference changed in a write and read");

    kvui::ABState rereadSlots { juce::StringArray { "bypass" } };
    kvnb::restoreSlots (rereadSlots, reread->abSlots);
    const auto again = kvnb::copySlots (rereadSlots);
    require (again.slots == slots.slots && again.valid == slots.valid && again.active == slots.active,
             "the slots changed in a write and read");
    return 0;
}
