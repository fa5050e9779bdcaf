// A host's own bypass switch on the built plug-ins: under VST3 it is the plug-in's `bypass`
// parameter, under LV2 the client's enabled port, which runs the plug-in's own bypass path
// and leaves the plug-in's parameter (and its automation) alone.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include "HostedPlugin.h"
#include "ScreenGrab.h"
#include "../support/MessageLoop.h"

#include <algorithm>
#include <cstring>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    enum class Format { vst3, lv2 };

    struct Hosted
    {
        std::unique_ptr<juce::AudioPluginFormat> format;
        std::unique_ptr<juce::AudioPluginInstance> instance;
    };

    Hosted load (Format which)
    {
        Hosted hosted;

        if (which == Format::vst3)
        {
            hosted.format = std::make_unique<juce::VST3PluginFormat>();
            hosted.instance = kvnb::test::createHostedPlugin (*hosted.format, KVNB_VST3_BUNDLE, sampleRate, blockSize);
        }
        else
        {
            // The LV2 format finds only what it scanned, and owns the world its instances live in.
            auto lv2 = std::make_unique<juce::LV2PluginFormat>();
            lv2->searchPathsForPlugins (juce::FileSearchPath (juce::File (KVNB_LV2_BUNDLE).getParentDirectory().getFullPathName()), true);
            hosted.instance = kvnb::test::createHostedPlugin (*lv2, KVNB_LV2_URI, sampleRate, blockSize);
            hosted.format = std::move (lv2);
        }

        return hosted;
    }

    juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* p : plugin.getParameters())
            if (p->getName (64) == name)
                return p;

        return nullptr;
    }

    class HostBypass : public ::testing::TestWithParam<Format>
    {
    protected:
        void SetUp() override
        {
            hosted = load (GetParam());
            ASSERT_NE (hosted.instance, nullptr);
            plugin().prepareToPlay (sampleRate, blockSize);
        }

        void TearDown() override
        {
            if (hosted.instance != nullptr)
                plugin().releaseResources();
        }

        juce::AudioPluginInstance& plugin()   { return *hosted.instance; }

        /** Plays noise blocks; true when the last of them came back exactly as it went in. */
        bool lastBlockCameBackDry (int numBlocks)
        {
            juce::AudioBuffer<float> buffer (juce::jmax (plugin().getTotalNumInputChannels(), plugin().getTotalNumOutputChannels()),
                                             blockSize);
            juce::AudioBuffer<float> input (buffer.getNumChannels(), blockSize);
            juce::MidiBuffer midi;
            bool dry = false;

            for (int b = 0; b < numBlocks; ++b)
            {
                for (int c = 0; c < input.getNumChannels(); ++c)
                    for (int n = 0; n < blockSize; ++n)
                        input.setSample (c, n, 0.5f * (2.0f * random.nextFloat() - 1.0f));

                buffer.makeCopyOf (input);
                plugin().processBlock (buffer, midi);

                dry = true;

                for (int c = 0; c < input.getNumChannels(); ++c)
                    dry = dry && std::memcmp (buffer.getReadPointer (c), input.getReadPointer (c), sizeof (float) * blockSize) == 0;
            }

            return dry;
        }

        Hosted hosted;
        juce::Random random { 7 };
    };

    std::string nameOf (const testing::TestParamInfo<Format>& info)
    {
        return info.param == Format::vst3 ? "Vst3" : "Lv2";
    }
}

TEST_P (HostBypass, TheHostsSwitchPassesTheDrySignalAndComesBack)
{
    auto* hostSwitch = plugin().getBypassParameter();
    auto* internal = parameterNamed (plugin(), "Internal Bypass");
    ASSERT_NE (hostSwitch, nullptr);
    ASSERT_NE (internal, nullptr);
    EXPECT_EQ (hostSwitch == internal, GetParam() == Format::vst3);

    EXPECT_FALSE (lastBlockCameBackDry (8));

    // A second of blocks leaves any fade long finished.
    hostSwitch->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (lastBlockCameBackDry (200));
    EXPECT_EQ (internal->getValue(), GetParam() == Format::vst3 ? 1.0f : 0.0f);

    hostSwitch->setValueNotifyingHost (0.0f);
    EXPECT_FALSE (lastBlockCameBackDry (8));
    EXPECT_EQ (internal->getValue(), 0.0f);
}

// The plug-in's own window, as the host embeds it: BYPASS lights (VST3) or the top bar announces
// the host's bypass (LV2), and both go again when the host lets go.
TEST_P (HostBypass, TheWindowShowsTheHostsBypass)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display to show the window on";

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin().createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);

    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto window = (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle();

    // The strip of the top bar, right of the brand panel: A lit is ink, so nothing there is
    // tinted towards the accent until a bypass mark is drawn.
    const auto accentPixelsInTopBar = [&]
    {
        const auto pixels = kvnb::test::grabWindowPixels (window, 240, 0, editor->getWidth() - 240, 60);
        return std::count_if (pixels.begin(), pixels.end(), [] (std::uint32_t p)
        {
            return (int) (p & 0xff) - (int) ((p >> 16) & 0xff) > 20;
        });
    };

    // Keeps the host playing and its message loop turning until the window shows what is
    // wanted: the plug-in paints on its own message thread, late on a loaded machine.
    const auto playUntil = [&] (const std::function<bool()>& shown)
    {
        return kvtest::runUntil ([&]
        {
            lastBlockCameBackDry (1);
            return shown();
        });
    };

    // A lit button or the status pill: some thousand pixels.
    const auto marked = [&] { return accentPixelsInTopBar() > 1000; };
    const auto unmarked = [&] { return accentPixelsInTopBar() == 0; };

    EXPECT_TRUE (playUntil ([&] { return ! kvnb::test::grabWindowPixels (window, 0, 0, 1, 1).empty() && unmarked(); }));

    plugin().getBypassParameter()->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (playUntil (marked)) << accentPixelsInTopBar();

    plugin().getBypassParameter()->setValueNotifyingHost (0.0f);
    EXPECT_TRUE (playUntil (unmarked)) << accentPixelsInTopBar();

    plugin().editorBeingDeleted (editor.get());
}

INSTANTIATE_TEST_SUITE_P (Formats, HostBypass, testing::Values (Format::vst3, Format::lv2), nameOf);

namespace
{
    /** A VST3 session as the earlier build saved it with the wrapper's own bypass on: the processor's
        state, then the wrapper's private data section holding that bypass. */
    juce::MemoryBlock withEarlierWrappersBypassOn (const juce::MemoryBlock& hostState)
    {
        auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

        if (head == nullptr || head->getChildByName ("IComponent") == nullptr)
            return {};

        juce::MemoryBlock component;
        component.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText());

        // Today's section ends the state: a zero, the (empty) private data, its size, the mark.
        const juce::String mark ("JUCEPrivateData");
        const auto tail = sizeof (juce::int64) * 2 + (size_t) mark.length();

        const auto* bytes = static_cast<const char*> (component.getData());

        if (component.getSize() < tail
             || juce::String (bytes + component.getSize() - (size_t) mark.length(), (size_t) mark.length()) != mark)
            return {};

        juce::MemoryOutputStream rebuilt;
        rebuilt.write (component.getData(), component.getSize() - tail);

        juce::MemoryOutputStream privateData;
        juce::ValueTree wrapperData (mark);
        wrapperData.setProperty ("Bypass", true, nullptr);
        wrapperData.writeToStream (privateData);

        rebuilt.writeInt64 (0);
        rebuilt.write (privateData.getData(), privateData.getDataSize());
        rebuilt.writeInt64 ((juce::int64) privateData.getDataSize());
        rebuilt << mark;

        head->getChildByName ("IComponent")->deleteAllTextElements();
        head->getChildByName ("IComponent")->addTextElement (rebuilt.getMemoryBlock().toBase64Encoding());

        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (*head, state);
        return state;
    }
}

// Such a session reopens with its settings and un-bypassed: that bypass lived in the wrapper's own
// data, which the wrapper reads only when the processor names no bypass parameter.
TEST (HostBypassState, AVst3SessionSavedWithTheWrappersBypassOnReopensWithItsSettingsUnbypassed)
{
    auto saving = load (Format::vst3);
    ASSERT_NE (saving.instance, nullptr);
    auto* mix = parameterNamed (*saving.instance, "Dry/Wet");
    ASSERT_NE (mix, nullptr);
    mix->setValueNotifyingHost (0.77f);

    juce::MemoryBlock saved;
    saving.instance->getStateInformation (saved);
    const auto earlier = withEarlierWrappersBypassOn (saved);
    ASSERT_GT (earlier.getSize(), 0u);

    auto reopened = load (Format::vst3);
    ASSERT_NE (reopened.instance, nullptr);
    reopened.instance->setStateInformation (earlier.getData(), (int) earlier.getSize());

    EXPECT_NEAR (parameterNamed (*reopened.instance, "Dry/Wet")->getValue(), 0.77f, 1.0e-4f);
    EXPECT_EQ (reopened.instance->getBypassParameter()->getValue(), 0.0f);
    EXPECT_EQ (parameterNamed (*reopened.instance, "Internal Bypass")->getValue(), 0.0f);
}
