// Reading and writing multichannel files: speaker masks, channel order, dither,
// and nothing left behind by an unfinished file.
#include "InputAudioFile.h"
#include "OutputAudioFile.h"
#include "RenderTestSupport.h"
#include "TpdfDither.h"

using namespace kvnb;
using namespace kvnb::render;
using namespace kvnb::render::test;

namespace
{
    using Type = juce::AudioChannelSet::ChannelType;

    juce::AudioChannelSet setOf (std::initializer_list<Type> types)
    {
        juce::AudioChannelSet set;

        for (auto t : types)
            set.addChannel (t);

        return set;
    }

    /** Every file channel holds its own number, so the mapping shows in the values. */
    juce::AudioBuffer<float> numberedChannels (int numChannels, int length = 64)
    {
        juce::AudioBuffer<float> buffer (numChannels, length);

        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), static_cast<float> (c + 1) / 16.0f, length);

        return buffer;
    }

    /** The file channel each processor channel received. */
    std::vector<int> sourceOfEachProcessorChannel (InputAudioFile& input, int numChannels)
    {
        juce::AudioBuffer<float> block (numChannels, 64);
        EXPECT_TRUE (input.read (block, 64).wasOk());
        std::vector<int> source;

        for (int c = 0; c < numChannels; ++c)
            source.push_back (juce::roundToInt (block.getSample (c, 10) * 16.0f) - 1);

        return source;
    }

    class AudioFileTest : public ScratchFolderTest
    {
    protected:
        juce::ScopedJuceInitialiser_GUI messageManager;
    };
}

TEST_F (AudioFileTest, SpeakerMaskDecidesWhereEveryChannelGoes)
{
    struct Case
    {
        const char* name;
        juce::AudioChannelSet fileSet;
        std::vector<int> expectedSource;   // file channel feeding processor channel 0, 1, ...
    };

    const Case cases[] {
        // Mask order L R C LFE Lrs Rrs Lss Rss Ltf Rtf Ltr Rtr into L R C LFE Lss Rss Ltf Rtf Ltr Rtr Lrs Rrs.
        { "7.1.4", setOf ({ Type::left, Type::right, Type::centre, Type::LFE, Type::leftSurround, Type::rightSurround,
                            Type::leftSurroundSide, Type::rightSurroundSide, Type::topFrontLeft, Type::topFrontRight,
                            Type::topRearLeft, Type::topRearRight }),
          { 0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 4, 5 } },
        // Mask order L R C LFE Lrs Rrs Lss Rss into L R C LFE Lss Rss Lrs Rrs.
        { "7.1", setOf ({ Type::left, Type::right, Type::centre, Type::LFE, Type::leftSurround, Type::rightSurround,
                          Type::leftSurroundSide, Type::rightSurroundSide }),
          { 0, 1, 2, 3, 6, 7, 4, 5 } },
        // 5.1 with side surrounds is still 5.1.
        { "5.1 side", setOf ({ Type::left, Type::right, Type::centre, Type::LFE, Type::leftSurroundSide, Type::rightSurroundSide }),
          { 0, 1, 2, 3, 4, 5 } },
        // No mask: the plug-in's own order.
        { "no mask", juce::AudioChannelSet::discreteChannels (12), { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
    };

    for (const auto& c : cases)
    {
        const auto n = c.fileSet.size();
        writeWav (file ("in.wav"), numberedChannels (n), 48000.0, 24, c.fileSet);

        InputAudioFile input;
        ASSERT_TRUE (input.open (file ("in.wav"), std::nullopt).wasOk()) << c.name;
        EXPECT_TRUE (input.getWarnings().isEmpty()) << c.name;
        EXPECT_EQ (sourceOfEachProcessorChannel (input, n), c.expectedSource) << c.name;
    }
}

TEST_F (AudioFileTest, ForeignMaskIsReportedAndTheChannelsKeepTheirOrder)
{
    // Six channels that are not 5.1 (a 6.0 with a back centre instead of the LFE).
    const auto sixZero = setOf ({ Type::left, Type::right, Type::centre, Type::leftSurround, Type::rightSurround,
                                  Type::centreSurround });
    writeWav (file ("in.wav"), numberedChannels (6), 48000.0, 16, sixZero);

    InputAudioFile input;
    ASSERT_TRUE (input.open (file ("in.wav"), std::nullopt).wasOk());
    ASSERT_EQ (input.getWarnings().size(), 1);
    EXPECT_TRUE (input.getWarnings()[0].contains ("not a 5.1 layout"));
    EXPECT_EQ (sourceOfEachProcessorChannel (input, 6), (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
}

TEST_F (AudioFileTest, WrittenFilesCarryTheStandardMaskAndReadBackInPlace)
{
    for (auto layout : { Layout::Surround5_1, Layout::Surround7_1, Layout::Surround7_1_2, Layout::Surround7_1_4 })
    {
        const auto n = channelCountOf (layout);
        OutputAudioFile output;
        ASSERT_TRUE (output.open (file ("out.wav"), 48000.0, layout, standardWavOrder (layout), 32).wasOk());
        ASSERT_TRUE (output.write (numberedChannels (n), 64).wasOk());
        ASSERT_TRUE (output.commit().wasOk());

        EXPECT_EQ (readWav (file ("out.wav")).channelMask, static_cast<juce::int64> (standardSpeakerMask (layout)));

        InputAudioFile input;
        ASSERT_TRUE (input.open (file ("out.wav"), std::nullopt).wasOk());
        EXPECT_EQ (input.getLayout(), layout);

        std::vector<int> identity;

        for (int c = 0; c < n; ++c)
            identity.push_back (c);

        EXPECT_EQ (sourceOfEachProcessorChannel (input, n), identity) << layoutName (layout);
    }
}

TEST_F (AudioFileTest, UnfinishedOutputLeavesNoFile)
{
    const auto before = filesInFolder();

    {
        OutputAudioFile output;
        ASSERT_TRUE (output.open (file ("out.wav"), 48000.0, Layout::Stereo, processorOrder (Layout::Stereo), 24).wasOk());
        ASSERT_TRUE (output.write (numberedChannels (2), 64).wasOk());
    }

    EXPECT_FALSE (file ("out.wav").exists());
    EXPECT_EQ (filesInFolder(), before);
}

TEST (TpdfDither, KeepsDetailBelowTheLastBitAndClipsAtFullScale)
{
    // A constant 0.3 of a step: plain rounding gives zero every time; with
    // triangular dither the average comes back as 0.3, and the error stays
    // within one and a half steps.
    TpdfDither dither (16);
    constexpr double step = 1.0 / 32768.0;
    double sum = 0.0;
    constexpr int count = 200000;

    for (int i = 0; i < count; ++i)
    {
        const auto q = dither.quantise (static_cast<float> (0.3 * step)) >> 16;
        EXPECT_LE (std::abs (q - 0.3), 1.5);
        sum += q;
    }

    EXPECT_NEAR (sum / count, 0.3, 0.01);
    EXPECT_EQ (dither.getClippedSamples(), 0);

    EXPECT_EQ (dither.quantise (2.0f) >> 16, 32767);
    EXPECT_EQ (dither.quantise (-2.0f) >> 16, -32768);
    EXPECT_EQ (dither.getClippedSamples(), 2);
}
