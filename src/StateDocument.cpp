#include "StateDocument.h"
#include "NumberScanner.h"
#include "ParameterTable.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>

namespace kvnb
{

namespace
{
    const juce::Identifier abType ("AB");
    const juce::Identifier slotType ("SLOT");
    const juce::Identifier activeKey ("active");
    const juce::Identifier indexKey ("index");
    const juce::Identifier validKey ("valid");
    const juce::Identifier idKey ("id");
    const juce::Identifier valueKey ("value");
    const juce::Identifier uiExpandedKey ("uiExpanded");
    const juce::Identifier referenceReverbTimeKey ("referenceReverbTimeSec");
    const juce::Identifier referencePreDelayKey ("referencePreDelayMs");

    // The binary wrapper of juce::AudioProcessor::copyXmlToBinary.
    constexpr juce::uint32 xmlMagic = 0x21324356;

    // A state of ours has about 50 elements and 200 attributes. The framework's
    // parser recurses once per nesting level and pools every attribute name, so
    // markup far beyond that is refused before it is parsed: the number of element
    // openings bounds the depth, the number of '=' the number of attributes.
    constexpr int maxElements = 512;
    constexpr int maxEquals = 4096;

    /** Well-formed UTF-8 up to the end or the first zero byte, where the framework's
        reading stops too. Its own check lets overlong forms and surrogates through,
        which it then writes back as bytes it refuses: a state holding one would load
        once and never again after the next save. */
    bool isStrictUtf8 (const char* text, int length) noexcept
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (text);
        constexpr std::uint64_t lowBits = 0x0101010101010101u, highBits = 0x8080808080808080u;

        for (int i = 0; i < length && bytes[i] != 0;)
        {
            // A state is nearly all ASCII: eight bytes with no high bit and no zero step at once.
            if (i + 8 <= length)
            {
                std::uint64_t word;
                std::memcpy (&word, bytes + i, sizeof (word));

                if (((word | (word - lowBits)) & highBits) == 0)
                {
                    i += 8;
                    continue;
                }
            }

            const auto lead = bytes[i];

            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            int extra = 0;
            unsigned char low = 0x80, high = 0xbf;   // the range of the first continuation byte

            if (lead >= 0xc2 && lead <= 0xdf)        extra = 1;
            else if (lead == 0xe0)                   { extra = 2; low = 0xa0; }
            else if (lead == 0xed)                   { extra = 2; high = 0x9f; }   // no surrogates
            else if (lead >= 0xe1 && lead <= 0xef)   extra = 2;
            else if (lead == 0xf0)                   { extra = 3; low = 0x90; }
            else if (lead == 0xf4)                   { extra = 3; high = 0x8f; }   // up to U+10FFFF
            else if (lead >= 0xf1 && lead <= 0xf3)   extra = 3;
            else                                     return false;

            if (i + extra >= length)
                return false;   // cut off by the end

            for (int k = 1; k <= extra; ++k)
            {
                const auto b = bytes[i + k];

                if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xbf))
                    return false;
            }

            i += extra + 1;
        }

        return true;
    }

    /** A numeric character reference ("&#...;" or "&#x...;") the text can hold and a
        save can write again: digits closed by ';', not zero, not a surrogate, within
        Unicode. The parser steps over whatever ends a malformed one, the end of the
        text included, and reads on beyond it. */
    bool isWritableCharacterReference (juce::CharPointer_UTF8 p) noexcept
    {
        const auto hex = *p == 'x' || *p == 'X';

        if (hex)
            ++p;

        juce::int64 code = 0;
        int digits = 0;

        for (;; ++p)
        {
            const auto value = hex ? juce::CharacterFunctions::getHexDigitValue (*p)
                                   : (p.isDigit() ? static_cast<int> (*p - '0') : -1);

            if (value < 0)
                break;

            if (++digits > 8)
                return false;

            code = code * (hex ? 16 : 10) + value;
        }

        return digits > 0 && *p == ';' && code != 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
    }

    /** One of the five named references a save writes ("&amp;" and its kin). Any
        other name the parser keeps as text it then reads as markup when it starts
        with '<', from a copy it walks off the end of. */
    bool isPredefinedEntity (const char* name) noexcept
    {
        for (const auto* entity : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            if (juce::CharacterFunctions::compareIgnoreCaseUpTo (juce::CharPointer_UTF8 (name),
                                                                 juce::CharPointer_ASCII (entity),
                                                                 static_cast<int> (std::strlen (entity))) == 0)
                return true;

        return false;
    }

    /** True when the text stays within what a state of this plug-in can hold. Four
        more constructs no state of ours contains are refused: a document type
        declaration, whose entities could expand into elements without limit; a
        processing instruction inside the document, which followed by text sends
        the framework's parser round in a loop for ever; a character reference that
        is malformed or names no character, which the parser reads past the end of
        the text or a save writes as bytes no reader takes; and a named reference
        other than the five predefined ones. */
    bool isWithinStateLimits (const juce::String& text)
    {
        int elements = 0;
        int equals = 0;

        // The text is strict UTF-8 by now, so a markup byte only ever stands for
        // itself and a byte scan finds all that the parser will see.
        for (auto* p = text.toRawUTF8(); (p = std::strpbrk (p, "&=<")) != nullptr; ++p)
        {
            if (*p == '&')
            {
                if (p[1] == '#' ? ! isWritableCharacterReference (juce::CharPointer_UTF8 (p + 2))
                                : ! isPredefinedEntity (p + 1))
                    return false;
            }
            else if (*p == '=')
            {
                if (++equals > maxEquals)
                    return false;
            }
            else
            {
                const auto next = p[1];

                if (next == '!')
                {
                    const auto isComment = std::strncmp (p + 2, "--", 2) == 0;
                    const auto isCData = std::strncmp (p + 2, "[CDATA[", 7) == 0;

                    if (! isComment && ! isCData)
                        return false;
                }
                else if (next == '?')
                {
                    if (elements > 0)
                        return false;
                }
                else if (next != '/' && ++elements > maxElements)
                {
                    return false;
                }
            }
        }

        return true;
    }

    std::unique_ptr<juce::XmlElement> parseStateXml (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != xmlMagic)
            return {};

        const auto storedLength = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));

        if (storedLength <= 0)
            return {};

        // The same text the framework's reader takes: the stored length or what
        // is there, whichever is shorter.
        const auto* bytes = static_cast<const char*> (data) + 8;
        const auto length = juce::jmin (sizeInBytes - 8, storedLength);

        // The parser's two ways of stepping through UTF-8 disagree on broken
        // sequences and then read past the end of the text: damaged text is refused.
        if (! isStrictUtf8 (bytes, length))
            return {};

        const auto text = juce::String::fromUTF8 (bytes, length);

        if (! isWithinStateLimits (text))
            return {};

        // The same parse as juce::AudioProcessor::getXmlFromBinary, on the text already decoded.
        return juce::parseXML (text);
    }

    /** Our states hold no binary values. The framework's conversion turns an
        attribute named "base64:..." into one and takes the size from the text in
        front of its first dot, unchecked: "-15." asks for all the memory there is.
        Such attributes go before the conversion sees them. */
    void removeBinaryAttributes (juce::XmlElement& element)
    {
        for (int i = element.getNumAttributes(); --i >= 0;)
            if (element.getAttributeName (i).startsWith ("base64:"))
                element.removeAttribute (element.getAttributeName (i));

        for (auto* child : element.getChildIterator())
            removeBinaryAttributes (*child);
    }

    /** Value trees have no text; the framework's conversion refuses text elements. */
    void removeTextElements (juce::XmlElement& element)
    {
        element.deleteAllTextElements();

        for (auto* child : element.getChildIterator())
            removeTextElements (*child);
    }

    /** The parser keeps a repeated attribute twice; reading takes the first and
        writing the last, so only the first is kept and a round trip cannot change
        a value. */
    void keepFirstOfEachProperty (juce::ValueTree& tree)
    {
        std::set<const void*> seen;   // identifiers are pooled: one address per name
        juce::NamedValueSet firsts;

        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);

            if (seen.insert (name.getCharPointer().getAddress()).second)
                firsts.set (name, tree.getProperty (name));
        }

        if (firsts.size() < tree.getNumProperties())
        {
            tree.removeAllProperties (nullptr);

            for (const auto& property : firsts)
                tree.setProperty (property.name, property.value, nullptr);
        }

        for (auto child : tree)
            keepFirstOfEachProperty (child);
    }

    /** An attribute as a finite number, if it is one. */
    std::optional<double> readNumber (const juce::var& value)
    {
        double number = 0.0;

        if (value.isString())
        {
            const auto text = value.toString().trim();
            const auto scanned = scanNumber ({ text.toRawUTF8(), text.getNumBytesAsUTF8() });

            if (! scanned.has_value())
                return {};

            number = *scanned;
        }
        else if (value.isDouble() || value.isInt() || value.isInt64() || value.isBool())
        {
            number = static_cast<double> (value);
        }
        else
        {
            return {};
        }

        if (! std::isfinite (number))
            return {};

        return number;
    }

    /** A slot or active index: B for anything that truncates to above 0, else A. */
    int readSlotIndex (const juce::var& value)
    {
        const auto number = readNumber (value);
        return number.has_value() && *number >= 1.0 ? 1 : 0;
    }

    bool readBool (const juce::var& value)
    {
        if (const auto number = readNumber (value))
            return *number != 0.0;

        const auto text = value.toString().trim();
        return text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes");
    }

    std::optional<float> readWithinRange (const juce::var& value, const juce::RangedAudioParameter* parameter)
    {
        const auto number = readNumber (value);

        if (! number.has_value() || parameter == nullptr)
            return {};

        const auto& range = parameter->getNormalisableRange();
        return static_cast<float> (juce::jlimit (static_cast<double> (range.start),
                                                 static_cast<double> (range.end), *number));
    }

    /** Leaves a known parameter's stored value a number inside its range, or takes
        it away so that the parameter falls back to its default. */
    void cleanParameterValue (juce::ValueTree& child, const ParameterLookup& findParameter)
    {
        const auto* parameter = findParameter (child.getProperty (idKey).toString());

        if (parameter == nullptr)
            return;

        if (const auto value = readWithinRange (child.getProperty (valueKey), parameter))
            child.setProperty (valueKey, static_cast<double> (*value), nullptr);
        else
            child.removeProperty (valueKey, nullptr);
    }

    juce::ValueTree slotElement (const SavedSlots& abSlots, int index)
    {
        juce::ValueTree slot (slotType);
        slot.setProperty (indexKey, index, nullptr);
        slot.setProperty (validKey, abSlots.valid[(size_t) index], nullptr);

        for (const auto& [id, value] : abSlots.slots[(size_t) index])
            slot.setProperty (juce::Identifier (id), static_cast<double> (value), nullptr);

        return slot;
    }
}

//==============================================================================
SavedSlots copySlots (const kvui::ABState& abState)
{
    SavedSlots copy;

    for (int s = 0; s < 2; ++s)
    {
        copy.slots[(size_t) s] = abState.getSlot (s);
        copy.valid[(size_t) s] = abState.isSlotValid (s);
    }

    copy.active = abState.getActiveSlot();
    return copy;
}

juce::ValueTree buildStateDocument (juce::ValueTree parameterState, const SavedSlots& abSlots,
                                    const StateExtras& extras)
{
    for (auto child = parameterState.getChildWithName (abType); child.isValid();
         child = parameterState.getChildWithName (abType))
        parameterState.removeChild (child, nullptr);

    juce::ValueTree ab (abType);
    ab.setProperty (activeKey, abSlots.active, nullptr);
    ab.appendChild (slotElement (abSlots, 0), nullptr);
    ab.appendChild (slotElement (abSlots, 1), nullptr);

    parameterState.appendChild (ab, nullptr);
    parameterState.setProperty (uiExpandedKey, extras.uiExpanded, nullptr);
    parameterState.setProperty (referenceReverbTimeKey, static_cast<double> (extras.referenceReverbTimeSec), nullptr);
    parameterState.setProperty (referencePreDelayKey, static_cast<double> (extras.referencePreDelayMs), nullptr);
    return parameterState;
}

std::optional<LoadedState> readStateDocument (const void* data, int sizeInBytes,
                                              const juce::AudioProcessorValueTreeState& parameters)
{
    return readStateDocument (data, sizeInBytes, parameters.state.getType(),
                              [&parameters] (const juce::String& id) { return parameters.getParameter (id); });
}

std::optional<LoadedState> readStateDocument (const void* data, int sizeInBytes, const juce::Identifier& rootType,
                                              const ParameterLookup& findParameter)
{
    auto xml = parseStateXml (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (rootType.toString()))
        return {};

    removeTextElements (*xml);
    removeBinaryAttributes (*xml);
    auto stored = juce::ValueTree::fromXml (*xml);
    xml.reset();
    keepFirstOfEachProperty (stored);

    LoadedState loaded;
    loaded.uiExpanded = readBool (stored.getProperty (uiExpandedKey));
    loaded.referenceReverbTimeSec = readWithinRange (stored.getProperty (referenceReverbTimeKey),
                                                     findParameter (parameterId (Param::masterReverbTime)));
    loaded.referencePreDelayMs = readWithinRange (stored.getProperty (referencePreDelayKey),
                                                  findParameter (parameterId (Param::masterPreDelay)));

    // Rebuilt under the tree's own type, so a root spelled in another case is saved
    // correctly next time.
    loaded.parameterState = juce::ValueTree (rootType);
    loaded.parameterState.copyPropertiesFrom (stored, nullptr);

    juce::var presetDefault (0.0);

    if (const auto* preset = findParameter (parameterId (Param::preset)))
        presetDefault = static_cast<double> (preset->convertFrom0to1 (preset->getDefaultValue()));

    auto presetValue = presetDefault;

    while (stored.getNumChildren() > 0)
    {
        auto child = stored.getChild (0);
        stored.removeChild (0, nullptr);

        if (child.hasType (abType))
        {
            if (! loaded.abSlots.isValid())
                loaded.abSlots = child;

            continue;
        }

        // The tree binds any child by its "id", whatever its type; the last one counts.
        cleanParameterValue (child, findParameter);

        if (child.getProperty (idKey).toString() == parameterId (Param::preset))
            presetValue = child.getProperty (valueKey, presetDefault);

        loaded.parameterState.appendChild (child, nullptr);
    }

    if (const auto* preset = findParameter (parameterId (Param::preset)))
        loaded.presetIndex = static_cast<int> (preset->convertFrom0to1 (preset->convertTo0to1 (static_cast<float> (presetValue))));

    return loaded;
}

void restoreSlots (kvui::ABState& abState, const juce::ValueTree& abSlots)
{
    // Slots the state does not describe hold nothing to go back to.
    abState.setSlotValid (0, false);
    abState.setSlotValid (1, false);
    abState.setActiveSlot (abSlots.isValid() ? readSlotIndex (abSlots.getProperty (activeKey)) : 0);

    for (const auto& slot : abSlots)
    {
        if (! slot.hasType (slotType))
            continue;

        kvui::ABState::Slot pairs;
        pairs.reserve (static_cast<size_t> (slot.getNumProperties()));

        for (int i = 0; i < slot.getNumProperties(); ++i)
        {
            const auto name = slot.getPropertyName (i);

            if (name == indexKey || name == validKey)
                continue;

            if (const auto value = readNumber (slot.getProperty (name)))
                pairs.emplace_back (name.toString(), static_cast<float> (juce::jlimit (0.0, 1.0, *value)));
        }

        abState.setSlot (readSlotIndex (slot.getProperty (indexKey)), pairs, readBool (slot.getProperty (validKey)));
    }
}

} // namespace kvnb
