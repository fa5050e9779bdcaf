/*
 * Loads damaged, foreign and odd saved states into a processor and checks what each one leaves
 * behind. Small builders make the XML text and the byte chunks, and corpus() pairs each result
 * with a name and an expectation: either the chunk is ignored and nothing changes, or it loads and
 * a check looks at the values taken from it. The first test gives each case its own processor with
 * settings unlike the defaults, compares or checks, then saves that processor into a second one to
 * show the state can still be written and read. The second test loads shortened copies of a valid
 * state.
 */
#include "FactoryPresets.h"
#include "StateTestSupport.h"

#include <cstring>

// A state is outside data: a host may hand back anything, from a truncated chunk
// to a crafted document. Whatever arrives, the instance must keep working with
// every parameter finite and inside its range and clean A/B slots.

using namespace kvtest;

namespace
{
    // Ends with a newline on purpose: two cases in corpus() cut a finished document after its
    // first newline to drop this declaration and put something else before the root.
    const juce::String declaration ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");

    // Values are in the parameter's own units here, so dryWet "20" means 20, while slot attributes
    // are normalised. Nothing is escaped, which lets a case pass an entity reference or a broken
    // number straight into the attribute.
    juce::String param (const juce::String& id, const juce::String& value)
    {
        return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
    }

    juce::String document (const juce::String& children, const juce::String& rootAttributes = {})
    {
        return declaration + "<PARAMETERS " + rootAttributes + ">" + children + "</PARAMETERS>";
    }

    // Marks both slots valid and appends the given attributes to each; an empty string gives a
    // slot without entries. The active slot is text rather than a number so that cases can pass
    // "nan" or "0.9".
    juce::String slots (const juce::String& slotA, const juce::String& slotB, const juce::String& active = "0")
    {
        return "<AB active=\"" + active + "\"><SLOT index=\"0\" valid=\"1\" " + slotA + "/><SLOT index=\"1\" valid=\"1\" "
             + slotB + "/></AB>";
    }

    juce::MemoryBlock bytes (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;

        for (auto v : values)
            block.append (&v, 1);   // little-endian: the low byte

        return block;
    }

    // Writes magic and length as little-endian 32-bit integers, so 0x21324356 becomes the bytes 56
    // 43 32 21, then the text without a terminating zero. The length is the caller's claim and
    // need not match the text.
    juce::MemoryBlock withHeader (juce::uint32 magic, juce::uint32 length, const juce::String& text)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt ((int) magic);
        out.writeInt ((int) length);
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        // The stream may grow the block beyond what was written. Flushing trims it to the real
        // size, which has to happen here because the block is returned while the stream still
        // exists.
        out.flush();
        return block;
    }

    // Takes a pointer and a size instead of a juce::String, so invalid UTF-8 and embedded zeros
    // reach the chunk unchanged. The header is correct here, leaving the text as the one thing
    // wrong with it.
    juce::MemoryBlock withRawText (const char* text, size_t size)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) size);
        out.write (text, size);
        // The terminating zero comes after the counted bytes and is not part of the stored length.
        out.writeByte (0);
        out.flush();
        return block;
    }

    juce::String repeated (const juce::String& piece, int times)
    {
        juce::MemoryOutputStream out;

        for (int i = 0; i < times; ++i)
            out << piece;

        return out.toString();
    }

    // Every name is different, so none is a repeat: a count of 2 gives a0 and a1. The leading
    // space lets the result follow another attribute directly.
    juce::String manyAttributes (int count)
    {
        juce::MemoryOutputStream out;

        for (int i = 0; i < count; ++i)
            out << " a" << i << "=\"0\"";

        return out.toString();
    }

    using Check = std::function<void (KorvaneNimbrelProcessor&)>;

    // One chunk and what is expected of it. The flag chooses between two tests: the whole observed
    // state is unchanged, or the check holds.
    struct HostileCase
    {
        juce::String name;
        juce::MemoryBlock data;
        bool ignoredAsAWhole;
        // Empty for ignored cases, where comparing the state before and after says it all; it has
        // to be tested before it is called.
        Check check;
    };

    // The check keeps the pointer, not a copy of the text, so the id must outlive it. String
    // literals do.
    Check plainIs (const char* id, float expected)
    {
        return [id, expected] (KorvaneNimbrelProcessor& p) { EXPECT_FLOAT_EQ (plain (p, id), expected) << id; };
    }

    Check both (Check first, Check second)
    {
        return [first, second] (KorvaneNimbrelProcessor& p) { first (p); second (p); };
    }

    // Keeps the slot's order and any repeats, so comparing the result with a list also checks that
    // entries were neither reordered nor doubled.
    juce::StringArray idsOf (const kvui::ABState::Slot& slot)
    {
        juce::StringArray ids;

        for (const auto& pair : slot)
            ids.add (pair.first);

        return ids;
    }

    float valueIn (const kvui::ABState::Slot& slot, const juce::String& id)
    {
        for (const auto& [name, value] : slot)
            if (name == id)
                return value;

        // Slot values lie between 0 and 1, so -1 can't be mistaken for a stored one and a missing
        // entry fails the comparison.
        return -1.0f;
    }

    // The checks run after this function has returned, so they capture by value; the two helpers
    // that add cases capture by reference and are used only in here.
    std::vector<HostileCase> corpus()
    {
        std::vector<HostileCase> cases;
        auto ignored = [&] (juce::String name, juce::MemoryBlock data) { cases.push_back ({ name, std::move (data), true, {} }); };
        auto loads = [&] (juce::String name, const juce::String& xml, Check check)
        {
            cases.push_back ({ name, wrap (xml), false, std::move (check) });
        };

        // A document that would load if its header were right. It sets dryWet to 20 where the test
        // instance has 64, so taking it by mistake would show.
        const auto good = document (param ("dryWet", "20"));

        // The wrapper.
        ignored ("four bytes", bytes ({ 0x56, 0x43, 0x32, 0x21 }));
        // Announces 100 bytes of text and ends right after the header.
        ignored ("header only", bytes ({ 0x56, 0x43, 0x32, 0x21, 100, 0, 0, 0 }));
        // The magic is off by one in its lowest byte; length and text are correct.
        ignored ("wrong magic", withHeader (0x21324357, (juce::uint32) good.getNumBytesAsUTF8(), good));
        ignored ("zero length", withHeader (0x21324356, 0, good));
        // Read as a signed integer, 0xfffffff0 is -16.
        ignored ("negative length", withHeader (0x21324356, 0xfffffff0u, good));
        // The text is half a document and the length promises far more bytes than follow.
        ignored ("text cut short", withHeader (0x21324356, 100000, good.substring (0, good.length() / 2)));
        // The search text has 7 characters, so adding 8 ends the counted part one character into
        // the value: the text stops at the "2" of "20", with no closing quote, although the rest
        // follows in the chunk.
        ignored ("length cuts the text", withHeader (0x21324356, (juce::uint32) good.indexOf ("value=\"") + 8, good));

        {
            juce::MemoryBlock noise;
            // A fixed seed gives the same noise on every run, so a failure can be repeated.
            juce::Random random (12345);

            for (int i = 0; i < 4096; ++i)
            {
                const auto b = (char) random.nextInt (256);
                noise.append (&b, 1);
            }

            ignored ("noise after the header", withRawText (static_cast<const char*> (noise.getData()), noise.getSize()));
        }

        // Foreign and expanding documents.
        ignored ("foreign root", wrap (declaration + "<SOMEOTHERPLUGIN>" + param ("dryWet", "20") + "</SOMEOTHERPLUGIN>"));
        ignored ("not XML", wrap ("PARAMETERS dryWet=20"));
        // The entity contains itself twice, so expanding it would never end.
        ignored ("recursive entity", wrap (declaration + "<!DOCTYPE PARAMETERS [<!ENTITY a \"&a;&a;\">]>"
                                           + "<PARAMETERS uiExpanded=\"&a;\">" + param ("dryWet", "&a;") + "</PARAMETERS>"));
        // Each level repeats the one before ten times: a has 10 characters, b 100 and c 1000. The
        // document's own declaration is cut off because one already stands before the DOCTYPE.
        ignored ("entity explosion", wrap (declaration + "<!DOCTYPE PARAMETERS [<!ENTITY a \"aaaaaaaaaa\">"
                                           + "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
                                           + document (param ("dryWet", "&c;")).fromFirstOccurrenceOf ("\n", false, false)));
        // Refused because of where the instruction stands, inside the root and before text. An
        // instruction before the root, or a comment before text, loads in the cases further down.
        ignored ("processing instruction before text", wrap (document ("<?x y?>text" + param ("dryWet", "20"))));
        // The counterpart with 400 levels must load, so the accepted depth ends somewhere between
        // the two.
        ignored ("deep nesting", wrap (document (repeated ("<x>", 100000) + repeated ("</x>", 100000))));
        ignored ("a million attributes", wrap (document (param ("dryWet", "20"), manyAttributes (1000000))));
        ignored ("a slot with thousands of attributes",
                 wrap (document (param ("dryWet", "20") + slots (manyAttributes (5000), {}))));
        {
            // Broken UTF-8 before a closing tag: the parser would step past the end of the text.
            juce::MemoryOutputStream text;
            // The literal is split before the B because B is a hex digit and would otherwise be
            // read as part of the last escape. Streaming a char pointer writes the bytes as they
            // are.
            text << declaration << "<PARAMETERS>" << param ("dryWet", "20") << "\xff\xff\xff\xff" "B>\r\n</PARAMETERS>";
            ignored ("broken UTF-8", withRawText (static_cast<const char*> (text.getData()), text.getDataSize()));
        }
        {
            // A '<' spelled as an over-long UTF-8 sequence is still markup to the parser.
            juce::MemoryOutputStream text;
            text << declaration << "<PARAMETERS uiExpanded=\"";

            // The pair C0 BC carries the bits 0 and 3C, and 3C is the code of '<'. The attribute
            // holds 600 of them.
            for (int i = 0; i < 600; ++i)
                text << "\xc0\xbc";

            text << "\">" << param ("dryWet", "20") << "</PARAMETERS>";
            ignored ("over-long markup", withRawText (static_cast<const char*> (text.getData()), text.getDataSize()));
        }

        {
            // Forms the framework's check lets through but writes back as bytes no reader
            // takes: loaded once, such a state would be lost at the next save.
            const char* const unwritable[] = {
                "<PAR\xc0\xb2 id=\"x\"/>",                       // over-long encoding in a name
                "<PARAM id=\"dryWet\" note=\"\xed\xa0\x80\"/>",    // a surrogate's bytes
                "<PARAM id=\"x\" value=\"\xf4\x90\x80\x80\"/>",   // beyond U+10FFFF
            };

            // Each piece follows a good dryWet parameter, so a document that was only partly
            // refused would change the value and fail the comparison.
            for (const auto* piece : unwritable)
            {
                juce::MemoryOutputStream text;
                text << declaration << "<PARAMETERS>" << param ("dryWet", "20") << piece << "</PARAMETERS>";
                // The bytes can't be printed as text, so the case is named by their hex digits.
                ignored (juce::String ("unwritable UTF-8 ") + juce::String::toHexString (piece, (int) std::strlen (piece)),
                         withRawText (static_cast<const char*> (text.getData()), text.getDataSize()));
            }

            // Covers both ends of the surrogate range (57343 is 0xDFFF), zero, the first value
            // beyond Unicode, references without digits and one without its semicolon.
            for (const auto* reference : { "&#xD800;", "&#57343;", "&#0;", "&#x110000;", "&#xq;", "&#;", "&#12" })
                ignored (juce::String ("character reference ") + reference,
                         wrap (document (param ("dryWet", "20"), juce::String ("uiExpanded=\"") + reference + "\"")));

            // A reference cut off by the end of the text, where the parser would read on beyond it.
            for (const auto* reference : { "&#x", "&#xc", "&#" })
            {
                // The root is left open so that the reference really is the last thing in the
                // counted text.
                const auto text = declaration + "<PARAMETERS>" + param ("dryWet", "20") + reference;
                ignored (juce::String ("character reference at the end ") + reference,
                         withRawText (text.toRawUTF8(), text.getNumBytesAsUTF8()));
            }

            // A named reference the parser does not know stays as its own name, and one
            // that starts with '<' is then read as markup beyond the end of its copy.
            for (const auto* reference : { "&<V-->x;", "&nbsp;", "&lt", "&", "&ampx;" })
                ignored (juce::String ("named reference ") + reference,
                         wrap (document (param ("dryWet", "20") + "<NOTE>" + reference + "</NOTE>")));

            // The accepted side of the rules above: é as bytes and as a number, a character beyond
            // 16 bits, a newline and the five named references. The round trip at the end of the
            // test shows that they can be saved again.
            loads ("characters and references a save writes again",
                   juce::String::fromUTF8 ("<?xml version=\"1.0\"?><PARAMETERS note=\"caf\xc3\xa9 &#233; &#x1F3B5; &#10; &amp;&quot;&apos;&lt;&gt;\">")
                       + param ("dryWet", "20") + "</PARAMETERS>",
                   plainIs ("dryWet", 20.0f));
        }

        // Parameter values.
        const std::pair<const char*, float> dryWetValues[] = {
            { "nan", 35.0f }, { "NaN", 35.0f }, { "inf", 35.0f }, { "-inf", 35.0f }, { "1e999", 35.0f },
            { "abc", 35.0f }, { "", 35.0f }, { "0x10", 35.0f }, { "12abc", 35.0f }, { "1.2.3", 35.0f },
            { " 42.5 ", 42.5f }, { "+7", 7.0f }, { "1e3", 100.0f }, { "-1e3", 0.0f }, { "1E-300", 0.0f },
            { "99999999999999999999999", 100.0f }, { ".5", 0.5f },
            { "2.3E9999856948853", 35.0f }, { "-2.3E9999856948853", 35.0f }, { "2.3E-9999856948853", 0.0f },
        };

        // 35 is what dryWet gets when the document holds no usable number, even though the
        // instance had 64 before. Finite numbers are clamped, so "1e3" reads as 1000 and becomes
        // 100. A number too large for its type counts as unusable, while one too small becomes 0.
        // Spaces around a number are accepted, trailing letters are not.
        for (const auto& [text, expected] : dryWetValues)
            loads (juce::String ("dryWet value \"") + text + "\"", document (param ("dryWet", text)), plainIs ("dryWet", expected));

        loads ("binary value", document ("<PARAM id=\"dryWet\" base64:value=\"AAAAAAAA\"/>"), plainIs ("dryWet", 35.0f));

        // The framework reads a binary value's size from the text before the dot, unchecked.
        for (const auto* binary : { "-15.0", "99999999999999999999.AAAA", "4294967295.", "4.AAAAAA" })
            loads (juce::String ("binary value ") + binary,
                   document (juce::String ("<PARAM id=\"dryWet\" base64:value=\"") + binary + "\"/>"
                             + "<AB active=\"0\"><SLOT index=\"0\" valid=\"1\" base64:dryWet=\"" + binary + "\"/></AB>",
                             juce::String ("base64:uiExpanded=\"") + binary + "\""),
                   plainIs ("dryWet", 35.0f));
        // One unusable element must not stop the next: dryWet falls back to 35 and roomSize still
        // loads.
        loads ("no value", document ("<PARAM id=\"dryWet\"/>" + param ("roomSize", "1.2")),
               both (plainIs ("dryWet", 35.0f), plainIs ("roomSize", 1.2f)));
        loads ("no id", document ("<PARAM value=\"80\"/>" + param ("roomSize", "1.2")),
               both (plainIs ("dryWet", 35.0f), plainIs ("roomSize", 1.2f)));
        // Of two elements for one parameter the later wins, whereas of two attributes with one
        // name in the next case the first does.
        loads ("repeated parameter", document (param ("dryWet", "10") + param ("dryWet", "20")), plainIs ("dryWet", 20.0f));
        loads ("repeated value attribute", document ("<PARAM id=\"dryWet\" value=\"10\" value=\"nan\"/>"), plainIs ("dryWet", 10.0f));
        loads ("other element naming a parameter", document ("<JUNK id=\"dryWet\" value=\"nan\"/>"), plainIs ("dryWet", 35.0f));
        loads ("comment before text", document ("<!-- a note -->text" + param ("dryWet", "21")), plainIs ("dryWet", 21.0f));
        loads ("instruction before the root", declaration + "<?other instruction?>" + document (param ("dryWet", "24")).fromFirstOccurrenceOf ("\n", false, false),
               plainIs ("dryWet", 24.0f));
        loads ("text inside", document ("some text" + param ("dryWet", "22") + "<PARAM id=\"roomSize\" value=\"0.9\">x</PARAM>"),
               both (plainIs ("dryWet", 22.0f), plainIs ("roomSize", 0.9f)));
        loads ("nesting within bounds", document (repeated ("<x>", 400) + repeated ("</x>", 400) + param ("dryWet", "23")),
               plainIs ("dryWet", 23.0f));
        loads ("high cut far beyond its range", document (param ("frontHighCut", "1e30")), plainIs ("frontHighCut", 20000.0f));
        loads ("reverb time below its range", document (param ("frontDecay", "-4")), plainIs ("frontDecay", 0.1f));
        loads ("bool from a fraction", document (param ("duckerOn", "0.3")), plainIs ("duckerOn", 0.0f));
        // A word is not a number, so it gives the fallback, which is on, and not the off it seems
        // to say.
        loads ("bool from a word", document (param ("duckerOn", "off")), plainIs ("duckerOn", 1.0f));
        loads ("choice beyond its range", document (param ("lfeMode", "7")), plainIs ("lfeMode", 1.0f));

        auto presetIs = [] (int index, float masterReverbTime)
        {
            return [=] (KorvaneNimbrelProcessor& p)
            {
                // The index is checked before the message loop runs and the reverb time after it,
                // because a preset applied late would overwrite the loaded 7 only once the timers
                // have had their turn.
                EXPECT_EQ ((int) plain (p, "preset"), index);
                EXPECT_EQ (p.getCurrentPresetIndex(), index);
                pumpSeveralTicks();
                EXPECT_FLOAT_EQ (plain (p, "masterReverbTime"), masterReverbTime) << "the load wrote a preset";
            };
        };

        const auto lateReverbTime = param ("masterReverbTime", "7");
        // The index is clamped and rounded: 99 becomes 5, -3 becomes 0 and 2.7 becomes 3.
        loads ("preset beyond the choices", document (param ("preset", "99") + lateReverbTime), presetIs (5, 7.0f));
        loads ("negative preset", document (param ("preset", "-3") + lateReverbTime), presetIs (0, 7.0f));
        loads ("fractional preset", document (param ("preset", "2.7") + lateReverbTime), presetIs (3, 7.0f));

        // The view flag and the master references.
        auto expanded = [] (bool expected) { return [=] (KorvaneNimbrelProcessor& p) { EXPECT_EQ (p.isUiExpanded(), expected); }; };
        loads ("view flag word", document ({}, "uiExpanded=\"yes\""), expanded (true));
        loads ("view flag number", document ({}, "uiExpanded=\"2\""), expanded (true));
        // The instance was expanded before the load, so false shows that the document decided it
        // and the old view was not simply kept.
        loads ("view flag nan", document ({}, "uiExpanded=\"nan\""), expanded (false));

        auto references = [] (float reverbTime, float preDelay)
        {
            return [=] (KorvaneNimbrelProcessor& p)
            {
                EXPECT_FLOAT_EQ (p.getReferenceReverbTimeSec(), reverbTime);
                EXPECT_FLOAT_EQ (p.getReferencePreDelayMs(), preDelay);
            };
        };

        // Fallback for the references: when one can't be read, it takes the master value from the
        // same document, here 3 and 40. Readable ones are clamped instead, to 0.1 to 12 seconds
        // and 0 to 200 milliseconds.
        const auto masters = param ("masterReverbTime", "3") + param ("masterPreDelay", "40");
        loads ("references nan", document (masters, "referenceReverbTimeSec=\"nan\" referencePreDelayMs=\"inf\""), references (3.0f, 40.0f));
        loads ("references words", document (masters, "referenceReverbTimeSec=\"abc\" referencePreDelayMs=\"\""), references (3.0f, 40.0f));
        loads ("references huge", document (masters, "referenceReverbTimeSec=\"1e30\" referencePreDelayMs=\"1e30\""), references (12.0f, 200.0f));
        loads ("references with overlong exponents",
               document (masters, "referenceReverbTimeSec=\"2.3E9999856948853\" referencePreDelayMs=\"1e99999999999\""),
               references (3.0f, 40.0f));
        loads ("references negative", document (masters, "referenceReverbTimeSec=\"-5\" referencePreDelayMs=\"-5\""), references (0.1f, 0.0f));

        // A/B slots.
        auto slotState = [] (int active, bool validA, bool validB)
        {
            return [=] (KorvaneNimbrelProcessor& p)
            {
                const auto& ab = p.getABState();
                EXPECT_EQ (ab.getActiveSlot(), active);
                EXPECT_EQ (ab.isSlotValid (0), validA);
                EXPECT_EQ (ab.isSlotValid (1), validB);
            };
        };

        loads ("active nan", document (slots ({}, {}, "nan")), slotState (0, true, true));
        loads ("active negative", document (slots ({}, {}, "-5")), slotState (0, true, true));
        loads ("active large", document (slots ({}, {}, "99")), slotState (1, true, true));
        // The active slot is cut to a whole number, not rounded as the preset is: 0.9 gives slot
        // A.
        loads ("active fraction", document (slots ({}, {}, "0.9")), slotState (0, true, true));
        loads ("active overflowing", document (slots ({}, {}, "-2147483648")), slotState (0, true, true));
        // Index 7 is clamped to slot B. Slot A isn't in the document but still ends up valid,
        // because the active slot is valid after a load.
        loads ("slot index beyond B", document ("<AB active=\"0\"><SLOT index=\"7\" valid=\"1\" dryWet=\"0.5\"/></AB>"),
               both (slotState (0, true, true), [] (KorvaneNimbrelProcessor& p)
                     { EXPECT_FLOAT_EQ (valueIn (p.getABState().getSlot (1), "dryWet"), 0.5f); }));
        // A missing index counts as 0, so the value goes to slot A while B is active.
        loads ("slot index missing", document ("<AB active=\"1\"><SLOT valid=\"1\" dryWet=\"0.5\"/></AB>"),
               both (slotState (1, true, true), [] (KorvaneNimbrelProcessor& p)
                     { EXPECT_FLOAT_EQ (valueIn (p.getABState().getSlot (0), "dryWet"), 0.5f); }));
        // "maybe" does not count as true. B is therefore invalid, and A is valid just because it
        // is active.
        loads ("valid word", document ("<AB active=\"0\"><SLOT index=\"0\" valid=\"maybe\"/><SLOT index=\"1\" valid=\"maybe\"/></AB>"),
               slotState (0, true, false));
        loads ("only one slot", document ("<AB active=\"0\"><SLOT index=\"0\" valid=\"1\"/></AB>"), slotState (0, true, false));
        loads ("slot A twice", document ("<AB active=\"1\"><SLOT index=\"0\" valid=\"1\" dryWet=\"0.1\"/>"
                                         "<SLOT index=\"0\" valid=\"1\" dryWet=\"0.2\"/></AB>"),
               both (slotState (1, true, true), [] (KorvaneNimbrelProcessor& p)
                     { EXPECT_FLOAT_EQ (valueIn (p.getABState().getSlot (0), "dryWet"), 0.2f); }));
        loads ("no slots", document ("<AB active=\"1\"/>"), slotState (1, false, true));
        loads ("other elements in AB", document ("<AB active=\"0\"><JUNK index=\"1\" valid=\"1\" dryWet=\"0.3\"/></AB>"),
               slotState (0, true, false));
        // Of seven entries three remain, in their order: unreadable and non-finite ones are
        // dropped, while 2 and -1 are clamped to 1 and 0. B is the inactive slot.
        loads ("slot values", document (slots ({}, "dryWet=\"nan\" roomSize=\"2\" frontDecay=\"-1\" rearDecay=\"inf\" "
                                                   "heightDecay=\"abc\" frontEr=\"0.25\" rearEr=\"2.3E9999856948853\"")),
               [] (KorvaneNimbrelProcessor& p)
               {
                   const auto& b = p.getABState().getSlot (1);
                   EXPECT_EQ (idsOf (b), juce::StringArray ({ "roomSize", "frontDecay", "frontEr" }));
                   EXPECT_FLOAT_EQ (valueIn (b, "roomSize"), 1.0f);
                   EXPECT_FLOAT_EQ (valueIn (b, "frontDecay"), 0.0f);
                   EXPECT_FLOAT_EQ (valueIn (b, "frontEr"), 0.25f);
               });
        // Bypass is removed from a slot but an unknown name is kept. Switching to B then leaves
        // bypass at 0 and turns the normalised 0.9 into 90.
        loads ("slot naming bypass and unknowns", document (param ("bypass", "0") + slots ({}, "bypass=\"1\" notAParameter=\"0.5\" dryWet=\"0.9\"")),
               [] (KorvaneNimbrelProcessor& p)
               {
                   EXPECT_EQ (idsOf (p.getABState().getSlot (1)), juce::StringArray ({ "notAParameter", "dryWet" }));
                   p.selectABSlot (1);
                   EXPECT_FLOAT_EQ (plain (p, "bypass"), 0.0f);
                   EXPECT_FLOAT_EQ (plain (p, "dryWet"), 90.0f);
               });
        loads ("slot repeating a name", document (slots ({}, "dryWet=\"0.9\" dryWet=\"0.1\"")),
               [] (KorvaneNimbrelProcessor& p) { EXPECT_EQ (idsOf (p.getABState().getSlot (1)), juce::StringArray ({ "dryWet" })); });
        // The first AB element counts, and neither may stay behind in the parameter tree.
        loads ("two AB elements", document (slots ({}, {}, "1") + "<AB active=\"0\"/>"),
               both (slotState (1, true, true), [] (KorvaneNimbrelProcessor& p)
                     { EXPECT_FALSE (p.getParameters().state.getChildWithName ("AB").isValid()); }));
        // An AB element counts directly under the root only, so the active slot stays 0 here.
        loads ("AB inside a parameter", document ("<PARAM id=\"dryWet\" value=\"30\"><AB active=\"1\"/></PARAM>"),
               both (plainIs ("dryWet", 30.0f), slotState (0, true, false)));

        return cases;
    }

    class HostileStateTest : public ProcessorTest
    {
    protected:
        /** An instance whose settings a damaged load must not quietly lose. */
        void makeDistinctive (KorvaneNimbrelProcessor& p)
        {
            setPlain (p, "dryWet", 64.0f);
            setPlain (p, "roomSize", 0.7f);
            // Two values are set before the switch to B and the trim after it, so the settings are
            // spread over both slots.
            p.selectABSlot (1);
            setPlain (p, "outputTrim", -5.0f);
            p.setUiExpanded (true);
        }
    };
}

TEST_F (HostileStateTest, CorpusLeavesTheInstanceWorking)
{
    for (const auto& c : corpus())
    {
        SCOPED_TRACE (c.name.toStdString());
        KorvaneNimbrelProcessor p;
        makeDistinctive (p);
        // Taken after the settings and before the load; for ignored cases this is the state that
        // has to come back unchanged.
        const auto before = observe (p);

        load (p, c.data);
        expectHealthy (p);

        if (c.ignoredAsAWhole)
        {
            EXPECT_EQ (observe (p), before) << "should have been ignored";
        }
        else
        {
            EXPECT_TRUE (p.getABState().isSlotValid (p.getABState().getActiveSlot()));

            if (c.check)
                c.check (p);
        }

        // Still a working instance: its own state round-trips into another one.
        KorvaneNimbrelProcessor copy;
        // The checks may have switched slots or let timers run, so the save and the comparison
        // below both use the instance as it is now.
        load (copy, save (p));
        expectHealthy (copy);
        EXPECT_EQ (observe (copy), observe (p));
    }
}

TEST_F (HostileStateTest, EveryPrefixOfAValidStateIsSafe)
{
    makeDistinctive (processor);
    const auto state = save (processor);

    // Tries the lengths 0, 7, 14 and so on below the full size, which cuts the header as well as
    // the text.
    for (size_t size = 0; size < state.getSize(); size += 7)
    {
        KorvaneNimbrelProcessor p;
        // Passes a shorter size with the same buffer. What loads from a cut state is left open;
        // the instance just has to be healthy afterwards.
        p.setStateInformation (state.getData(), (int) size);
        expectHealthy (p);
    }
}
