#pragma once

#include <juce_core/juce_core.h>

namespace kvnb::fuzz
{
    /** Text in the framework's binary state wrapper (magic, length, text, terminator), so
        an input reaches the XML reader instead of being refused at the header. */
    inline juce::MemoryBlock wrapText (const void* text, size_t size)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt (static_cast<int> (size));
        out.write (text, size);
        out.writeByte (0);
        out.flush();
        return block;
    }
}
