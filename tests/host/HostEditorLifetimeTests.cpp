#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    std::unique_ptr<juce::AudioPluginInstance> loadVst3()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, KVNB_VST3_BUNDLE);

        if (found.isEmpty())
            return {};

        juce::String error;
        return format.createInstanceFromDescription (*found[0], 48000.0, 256, error);
    }

    juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* p : plugin.getParameters())
            if (p->getName (64) == name)
                return p;

        return nullptr;
    }

    /** Processes a fixed click train on the calling thread; the mix moves every block at fixed
        points, so two runs give the same samples whatever the message thread does meanwhile. */
    std::vector<float> render (juce::AudioPluginInstance& plugin, juce::AudioProcessorParameter& mix, int numBlocks)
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

            mix.setValue ((float) (block % 20) / 19.0f);
            plugin.processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                out.insert (out.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + blockSize);
        }

        return out;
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

TEST (HostEditor, OpeningAndClosingTheWindowWhileAudioRunsNeitherCrashesNorChangesTheSound)
{
    constexpr int numBlocks = 1200;

    auto reference = loadVst3();
    ASSERT_NE (nullptr, reference) << "could not load " << KVNB_VST3_BUNDLE;
    auto* referenceMix = parameterNamed (*reference, "Dry/Wet");
    ASSERT_NE (nullptr, referenceMix);
    reference->prepareToPlay (48000.0, 256);
    const auto expected = render (*reference, *referenceMix, numBlocks);

    auto plugin = loadVst3();
    ASSERT_NE (nullptr, plugin);
    ASSERT_TRUE (plugin->hasEditor());
    auto* mix = parameterNamed (*plugin, "Dry/Wet");
    auto* room = parameterNamed (*plugin, "Room Size");
    ASSERT_NE (nullptr, mix);
    ASSERT_NE (nullptr, room);
    plugin->prepareToPlay (48000.0, 256);

    std::atomic<bool> audioDone { false };
    std::vector<float> rendered;
    std::thread audio ([&]
    {
        rendered = render (*plugin, *mix, numBlocks);
        audioDone = true;
    });

    // The window opens and closes over and over while the audio runs, its timer and
    // attachments live each time it goes.
    int opened = 0;

    while (! audioDone || opened < 4)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (nullptr, editor);
        EXPECT_GE (editor->getWidth(), 760);
        EXPECT_GE (editor->getHeight(), 300);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (60 + 30 * (opened % 3));
        plugin->editorBeingDeleted (editor.get());
        editor.reset();
        ++opened;
    }

    audio.join();
    EXPECT_GE (opened, 4);
    ASSERT_EQ (expected.size(), rendered.size());

    size_t differing = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        if (expected[i] != rendered[i])
            ++differing;

    EXPECT_EQ (0u, differing) << "of " << expected.size() << " samples";

    // Parameters moved from another thread while the window opens and closes: no crash, finite sound.
    std::atomic<bool> stop { false };
    std::thread mover ([&]
    {
        for (int i = 0; ! stop; ++i)
        {
            room->setValue ((float) (i % 50) / 49.0f);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    std::thread audio2 ([&]
    {
        const auto samples = render (*plugin, *mix, 400);
        for (auto s : samples)
            ASSERT_TRUE (std::isfinite (s));
    });

    for (int i = 0; i < 6; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (nullptr, editor);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (70);
        plugin->editorBeingDeleted (editor.get());
        editor.reset();
    }

    audio2.join();
    stop = true;
    mover.join();
}
