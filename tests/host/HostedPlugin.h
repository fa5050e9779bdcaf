#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace kvnb::test
{
    /** Creates the first plug-in the format finds for a bundle path or URI, as a host does
        after its scan; null when the format finds none. A creation error fails the test. */
    inline std::unique_ptr<juce::AudioPluginInstance> createHostedPlugin (juce::AudioPluginFormat& format,
                                                                          const juce::String& identifier,
                                                                          double sampleRate = 48000.0,
                                                                          int blockSize = 512)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, identifier);

        if (found.isEmpty())
            return {};

        juce::String error;
        auto instance = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }
}
