#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kvnb
{

/** Marks every parameter of an LV2 instance as changed, so the framework's LV2 client
    writes all their current values to the output port in its next run().

    An LV2 host learns values only from that port, and the client writes a parameter
    there only when it changes and never answers a host's request for values; a host
    that starts from its own idea of the values would otherwise show them until each
    control happens to move. The client marks values in lock-free flags and writes them
    into the host's port buffer in run(), so the audio thread allocates nothing for it.

    Other formats' hosts read values themselves, and a VST3 host would take the
    notifications for edits, so nothing is sent there. Call it on the message thread
    (the parameter listeners take their locks), never from processBlock.
*/
void reportParametersToLv2Host (juce::AudioProcessor& processor);

} // namespace kvnb
