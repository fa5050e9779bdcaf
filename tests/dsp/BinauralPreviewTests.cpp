#include "dsp/BinauralPreview.h"
#include "dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kPiece = 512;
    using kvnb::kPi;

    /** One piece of audio for every channel of a layout. */
    struct Piece
    {
        explicit Piece (int numChannels) : data (static_cast<size_t> (numChannels), std::vector<float> (kPiece, 0.0f))
        {
            for (auto& ch : data)
                pointers.push_back (ch.data());
        }

        void silence()   { for (auto& ch : data) std::fill (ch.begin(), ch.end(), 0.0f); }

        std::vector<std::vector<float>> data;
        std::vector<float*> pointers;
    };

    /** One host block of one piece, the switch set as the engine sets it. */
    void play (kvnb::BinauralPreview& preview, float* const* channels, int numChannels, bool on)
    {
        preview.setOn (on);
        preview.render (channels, numChannels, kPiece);
    }

    kvnb::BinauralPreview makePreview (kvnb::Layout layout)
    {
        kvnb::BinauralPreview preview;
        preview.configure (kRate, layout, kPiece, kvnb::simd::selectedKernels());
        return preview;
    }

    /** Runs silent pieces until the preview has faded in completely. */
    void fadeIn (kvnb::BinauralPreview& preview, Piece& piece)
    {
        for (int p = 0; p < 200; ++p)
        {
            piece.silence();
            play (preview, piece.pointers.data(), (int) piece.pointers.size(), true);
        }

        ASSERT_DOUBLE_EQ (preview.getMix(), 1.0);
    }

    struct EarResponse
    {
        std::vector<float> left, right;
    };

    /** The two ear signals for a unit impulse on one speaker, preview fully in. */
    EarResponse impulseThrough (kvnb::Layout layout, int channel)
    {
        auto preview = makePreview (layout);
        Piece piece (kvnb::channelCountOf (layout));
        fadeIn (preview, piece);

        piece.silence();
        piece.data[(size_t) channel][0] = 1.0f;
        play (preview, piece.pointers.data(), (int) piece.pointers.size(), true);
        return { piece.data[0], piece.data[1] };
    }

    int firstNonZero (const std::vector<float>& v)
    {
        for (size_t n = 0; n < v.size(); ++n)
            if (std::abs (v[n]) > 1.0e-6f)
                return (int) n;

        return -1;
    }

    double sum (const std::vector<float>& v)   { return std::accumulate (v.begin(), v.end(), 0.0); }
}

TEST (BinauralPreview, LeftSpeakerReachesTheLeftEarFirstLouderAndBrighter)
{
    // Front L at -30 degrees: ear gains 0.825 and 0.475, the right ear 0.325 ms late
    // (15.6 samples at 48 kHz), with 42.5 % of its signal dulled by the head.
    const auto ears = impulseThrough (kvnb::Layout::Stereo, 0);

    EXPECT_EQ (firstNonZero (ears.left), 0);
    EXPECT_FLOAT_EQ (ears.left[0], 0.825f * 0.8f);
    EXPECT_NEAR (sum (ears.left), 0.825 * 0.8, 1.0e-6);

    EXPECT_EQ (firstNonZero (ears.right), 15);
    EXPECT_NEAR (sum (ears.right), 0.475 * 0.8, 1.0e-4);   // the shadow low-pass keeps the level at DC

    // The shadow spreads the far-ear impulse: without it the fractional delay alone
    // would leave 0.6 of the impulse in one sample.
    const auto rightPeak = *std::max_element (ears.right.begin(), ears.right.end());
    EXPECT_LT (rightPeak, 0.475f * 0.8f * 0.6f * 0.75f);
    EXPECT_GT (rightPeak, 0.475f * 0.8f * 0.3f);
}

TEST (BinauralPreview, CentreSpeakerReachesBothEarsAlike)
{
    const auto ears = impulseThrough (kvnb::Layout::Surround5_1, 2);

    EXPECT_EQ (firstNonZero (ears.left), 0);
    EXPECT_EQ (firstNonZero (ears.right), 0);
    EXPECT_FLOAT_EQ (ears.left[0], 0.65f * 0.8f);
    EXPECT_FLOAT_EQ (ears.right[0], 0.65f * 0.8f);
    EXPECT_NEAR (sum (ears.left), 0.65 * 0.8, 1.0e-6);
}

TEST (BinauralPreview, LfeIsLeftOutOfTheFoldDown)
{
    const auto ears = impulseThrough (kvnb::Layout::Surround5_1, 3);

    EXPECT_EQ (firstNonZero (ears.left), -1);
    EXPECT_EQ (firstNonZero (ears.right), -1);
}

TEST (BinauralPreview, HeightSpeakersGetAPresenceBoost)
{
    // Ltf of 7.1.4 (-45 degrees, 45 up) on the near (left) ear: 0.92 input gain,
    // +4 dB at 7.5 kHz, flat far below.
    auto nearEarGainDb = [] (double frequency)
    {
        auto preview = makePreview (kvnb::Layout::Surround7_1_4);
        Piece piece (12);
        fadeIn (preview, piece);

        double in = 0.0, out = 0.0;
        long n = 0;

        for (int p = 0; p < 100; ++p)
        {
            piece.silence();

            for (int i = 0; i < kPiece; ++i)
                piece.data[6][(size_t) i] = (float) (0.25 * std::sin (2.0 * kPi * frequency * (double) (n + i) / kRate));

            const auto input = piece.data[6];
            play (preview, piece.pointers.data(), 12, true);

            if (p >= 50)
                for (int i = 0; i < kPiece; ++i)
                {
                    in += (double) input[(size_t) i] * input[(size_t) i];
                    out += (double) piece.data[0][(size_t) i] * piece.data[0][(size_t) i];
                }

            n += kPiece;
        }

        return 10.0 * std::log10 (out / in);
    };

    const auto nearGain = 20.0 * std::log10 (0.92 * (0.3 + 0.7 * (1.0 + std::sin (kPi / 4.0)) / 2.0) * 0.8);
    EXPECT_NEAR (nearEarGainDb (100.0), nearGain, 0.02);
    EXPECT_NEAR (nearEarGainDb (7500.0), nearGain + 4.0, 0.05);
}

TEST (BinauralPreview, OtherChannelsFadeOutWithATwentyMillisecondConstant)
{
    auto preview = makePreview (kvnb::Layout::Surround5_1);
    Piece piece (6);

    // Per 512-sample piece the remaining share shrinks by exp (-1 / (93.75 * 0.02)).
    const auto perPiece = std::exp (-1.0 / (kRate / kPiece * 0.02));
    auto remaining = 1.0;

    for (int p = 0; p < 8; ++p)
    {
        for (auto& ch : piece.data)
            std::fill (ch.begin(), ch.end(), 0.25f);

        play (preview, piece.pointers.data(), 6, true);
        remaining *= perPiece;

        for (int c = 2; c < 6; ++c)
            EXPECT_NEAR (piece.data[(size_t) c][100], 0.25 * remaining, 1.0e-6) << "piece " << p << " channel " << c;
    }

    EXPECT_TRUE (preview.isActive());

    for (int p = 0; p < 100; ++p)
    {
        for (auto& ch : piece.data)
            std::fill (ch.begin(), ch.end(), 0.25f);

        play (preview, piece.pointers.data(), 6, true);
    }

    for (int c = 2; c < 6; ++c)
        for (const auto v : piece.data[(size_t) c])
            ASSERT_LT (std::abs (v), 1.0e-12f) << "channel " << c;   // below -240 dB

    // Channels 0 and 1 now carry only the ears: the five speakers of a steady 0.25.
    EXPECT_GT (piece.data[0][400], 0.25f);
}

TEST (BinauralPreview, ASwitchMovesTheMixInAStraightLineFromWhereItIs)
{
    // On from the start, then off two pieces into the fade, back on during that
    // glide: each move is a line over 20 ms (960 samples) from the mix in force,
    // read from the surround channels' share of a steady 0.25.
    auto preview = makePreview (kvnb::Layout::Surround5_1);
    Piece piece (6);

    auto playSteady = [&] (bool on)
    {
        for (auto& ch : piece.data)
            std::fill (ch.begin(), ch.end(), 0.25f);

        play (preview, piece.pointers.data(), 6, on);
    };

    auto mixAt = [&] (int n) { return 1.0 - piece.data[4][(size_t) n] / 0.25; };

    playSteady (true);
    playSteady (true);
    const auto startMix = preview.getMix();
    ASSERT_GT (startMix, 0.3);
    ASSERT_LT (startMix, 0.9);

    playSteady (false);

    for (int n = 0; n < kPiece; ++n)
        ASSERT_NEAR (mixAt (n), startMix * (1.0 - (n + 1) / 960.0), 1.0e-6) << n;

    const auto turnMix = preview.getMix();
    playSteady (true);

    for (int n = 0; n < kPiece; ++n)
        ASSERT_NEAR (mixAt (n), turnMix + (1.0 - turnMix) * (n + 1) / 960.0, 1.0e-6) << n;

    playSteady (true);

    for (int n = 960 - kPiece; n < kPiece; ++n)
        for (int c = 2; c < 6; ++c)
            ASSERT_EQ (piece.data[(size_t) c][(size_t) n], 0.0f) << "arrived: sample " << n << ", channel " << c;
}

TEST (BinauralPreview, OffAndFadedOutItLeavesTheAudioAlone)
{
    auto preview = makePreview (kvnb::Layout::Stereo);
    Piece piece (2);

    for (int p = 0; p < 4; ++p)
        play (preview, piece.pointers.data(), 2, true);

    ASSERT_TRUE (preview.isActive());

    for (int p = 0; p < 200; ++p)
        play (preview, piece.pointers.data(), 2, false);

    EXPECT_FALSE (preview.isActive());

    for (size_t i = 0; i < kPiece; ++i)
    {
        piece.data[0][i] = 1.7f;   // would be limited if the preview still ran
        piece.data[1][i] = -0.3f;
    }

    play (preview, piece.pointers.data(), 2, false);
    EXPECT_EQ (piece.data[0][0], 1.7f);
    EXPECT_EQ (piece.data[1][kPiece - 1], -0.3f);
}

TEST (BinauralPreview, MonoNeverRendersButStillReportsTheSwitch)
{
    auto preview = makePreview (kvnb::Layout::Mono);
    Piece piece (1);

    for (int p = 0; p < 20; ++p)
    {
        std::fill (piece.data[0].begin(), piece.data[0].end(), 1.5f);
        play (preview, piece.pointers.data(), 1, true);
    }

    EXPECT_TRUE (preview.isActive());
    EXPECT_EQ (piece.data[0][10], 1.5f);
}

TEST (BinauralPreview, SoftLimiterTouchesOnlyWhatIsAboveNineTenths)
{
    struct Case { float in, out; };

    for (const auto c : { Case { 0.5f, 0.5f }, Case { 0.9f, 0.9f }, Case { -0.9f, -0.9f },
                          Case { 1.5f, 0.9f + 0.100000024f * std::tanh (0.6f / 0.100000024f) },
                          Case { -1.5f, -0.9f - 0.100000024f * std::tanh (0.6f / 0.100000024f) } })
        EXPECT_FLOAT_EQ (kvnb::BinauralPreview::limit (c.in), c.out) << c.in;

    EXPECT_NEAR (kvnb::BinauralPreview::limit (1.5f), 0.99999f, 1.0e-5f);
    EXPECT_LT (kvnb::BinauralPreview::limit (1000.0f), 1.0f + 1.0e-6f);

    // In the render: a speaker bed far too hot still leaves the ears below full scale.
    auto preview = makePreview (kvnb::Layout::Surround7_1_4);
    Piece piece (12);

    for (int p = 0; p < 50; ++p)
    {
        for (auto& ch : piece.data)
            std::fill (ch.begin(), ch.end(), 4.0f);

        play (preview, piece.pointers.data(), 12, true);
    }

    for (int c = 0; c < 2; ++c)
        for (const auto v : piece.data[(size_t) c])
            ASSERT_LE (std::abs (v), 1.0f);
}
