#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include "HostedPlugin.h"
#include "../support/MessageLoop.h"

#include <atomic>
#include <thread>

namespace
{
    std::unique_ptr<juce::AudioPluginInstance> loadVst3()
    {
        juce::VST3PluginFormat format;
        return kvnb::test::createHostedPlugin (format, KVNB_VST3_BUNDLE, 48000.0, 256);
    }

    juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* p : plugin.getParameters())
            if (p->getName (64) == name)
                return p;

        return nullptr;
    }

    /** Processes a click train on the calling thread. With a parameter given, it moves every block. */
    std::vector<float> render (juce::AudioPluginInstance& plugin, int numBlocks, juce::AudioProcessorParameter* moving = nullptr)
    {
        constexpr int blockSize = 256;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        std::vector<float> out;
        out.reserve ((size_t) (numBlocks * blockSize * 2));

        for (int block = 0; block < numBlocks; ++block)
        {
            buffer.clear();

            if (block % 16 == 0)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, 0, 0.5f);

            if (moving != nullptr)
                moving->setValue ((float) (block % 20) / 19.0f);

            plugin.processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                out.insert (out.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + blockSize);
        }

        return out;
    }

    /** A loaded instance with a mix and a room size away from the preset, prepared, once its
        message-thread work (the preset turning to Custom) has finished, before audio starts. */
    std::unique_ptr<juce::AudioPluginInstance> settledInstance()
    {
        auto plugin = loadVst3();

        if (plugin == nullptr)
            return {};

        parameterNamed (*plugin, "Dry/Wet")->setValue (0.7f);
        parameterNamed (*plugin, "Room Size")->setValue (0.3f);
        plugin->prepareToPlay (48000.0, 256);

        auto* preset = parameterNamed (*plugin, "Preset");
        const auto custom = preset->getValueForText ("Custom");
        EXPECT_TRUE (kvtest::runUntil ([&] { return std::abs (preset->getValue() - custom) < 1.0e-4f; })) << "the preset never turned Custom";
        return plugin;
    }

    /** Opens and closes the plug-in's window over and over until the flag is set (and at least
        four times), each time with its timer and attachments running when it goes. */
    int openAndCloseUntil (juce::AudioPluginInstance& plugin, const std::atomic<bool>& done)
    {
        int opened = 0;

        while (! done || opened < 4)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
            EXPECT_NE (nullptr, editor);

            if (editor == nullptr)
                break;

            // How long the window stays open, varied so it closes at different points of its
            // timer's cycle: the test looks for a crash, not for a state to wait for.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (60 + 30 * (opened % 3));
            plugin.editorBeingDeleted (editor.get());
            editor.reset();
            ++opened;
        }

        return opened;
    }
}

TEST (HostEditor, TheWindowOpensAtTheCompactPageSizeOnALargeScreen)
{
    auto plugin = loadVst3();
    ASSERT_NE (nullptr, plugin) << "could not load " << KVNB_VST3_BUNDLE;

    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();

    if (display != nullptr && (display->userArea.getWidth() < 1108 || display->userArea.getHeight() < 558))
        GTEST_SKIP() << "the screen is too small for the whole compact page";

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (nullptr, editor);
    EXPECT_EQ (1060, editor->getWidth());
    EXPECT_EQ (462, editor->getHeight());
    plugin->editorBeingDeleted (editor.get());
}

TEST (HostEditor, OpeningAndClosingTheWindowWhileAudioRunsLeavesTheSoundUnchanged)
{
    constexpr int numBlocks = 1200;

    auto reference = settledInstance();
    ASSERT_NE (nullptr, reference) << "could not load " << KVNB_VST3_BUNDLE;
    const auto expected = render (*reference, numBlocks);

    auto plugin = settledInstance();
    ASSERT_NE (nullptr, plugin);
    ASSERT_TRUE (plugin->hasEditor());

    std::atomic<bool> audioDone { false };
    std::vector<float> rendered;
    std::thread audio ([&]
    {
        rendered = render (*plugin, numBlocks);
        audioDone = true;
    });

    const auto opened = openAndCloseUntil (*plugin, audioDone);
    audio.join();
    EXPECT_GE (opened, 4);
    ASSERT_EQ (expected.size(), rendered.size());

    size_t differing = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        if (expected[i] != rendered[i])
            ++differing;

    EXPECT_EQ (0u, differing) << "of " << expected.size() << " samples";
}

TEST (HostEditor, OpeningAndClosingTheWindowWhileParametersMoveOnOtherThreadsIsSafe)
{
    auto plugin = settledInstance();
    ASSERT_NE (nullptr, plugin) << "could not load " << KVNB_VST3_BUNDLE;
    auto* mix = parameterNamed (*plugin, "Dry/Wet");
    auto* room = parameterNamed (*plugin, "Room Size");
    ASSERT_NE (nullptr, mix);
    ASSERT_NE (nullptr, room);

    // The audio thread automates the mix; another thread moves the room size as a control surface would.
    std::atomic<bool> audioDone { false }, stop { false };
    std::vector<float> rendered;

    std::thread mover ([&]
    {
        for (int i = 0; ! stop; ++i)
        {
            room->setValue ((float) (i % 50) / 49.0f);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));   // a control surface's pace
        }
    });

    std::thread audio ([&]
    {
        rendered = render (*plugin, 1200, mix);
        audioDone = true;
    });

    EXPECT_GE (openAndCloseUntil (*plugin, audioDone), 4);
    audio.join();
    stop = true;
    mover.join();

    size_t nonFinite = 0;
    for (auto sample : rendered)
        if (! std::isfinite (sample))
            ++nonFinite;

    EXPECT_EQ (0u, nonFinite);
}
