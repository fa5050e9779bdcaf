// End-to-end runs of the built korvane-render on small generated files.
#include "RenderTestSupport.h"

#include <cmath>

using namespace kvnb::render::test;

namespace
{
    // Drives the built command-line tool as a separate process and judges it from outside: by exit
    // code, by what it prints, and by the files it leaves. Each test starts in its own scratch
    // folder that already holds stereo.wav, passes an argument list to run(), then reads results
    // back with readWav, or with readJson for the JSON report. Nothing is shared between tests
    // except through the fixture, so files needed by a second run, such as a saved state, have to
    // be made within the same test.
    class RenderToolTest : public ScratchFolderTest
    {
    protected:
        // Adds the common input: half a second of 16-bit stereo at 48 kHz, with noise in the first
        // 50 ms only. Tests below count on its 24000 samples per channel when they check output
        // lengths.
        void SetUp() override
        {
            // Has to come first, because file() resolves names against the folder created here.
            ScratchFolderTest::SetUp();
            writeWav (file ("stereo.wav"), noiseBurst (2, 24000, 2400), 48000.0, 16);
        }
    };

    // One row of the failure table. In the rows below, exit code 2 goes with a command line that
    // is wrong in itself (names, values, options), and 1 with trouble found in files, folders or
    // their channel counts.
    struct BadInputCase
    {
        // Used only to label a failed expectation, since the loop gives no other hint of which row
        // was running.
        const char* name;
        juce::StringArray arguments;
        int exitCode;
        const char* messagePart;
    };
}

// Prepares the faulty files once, then runs the rows one after another in the same folder. A file
// left by one row would therefore also show up in the rows after it.
TEST_F (RenderToolTest, BadInputFailsWithOneLineAndLeavesNoFile)
{
    juce::File (file ("noise.txt")).replaceWithText ("this is not audio at all, only some words\n");
    // Four channels make a valid WAV file, so this row reaches the check on supported channel
    // counts rather than failing as unreadable.
    writeWav (file ("quad.wav"), noiseBurst (4, 4800, 480), 48000.0, 16);
    // Well-formed XML with a plausible root, so the refusal has to come from the content and not
    // from a parse error.
    juce::File (file ("bad.state")).replaceWithText ("<PARAMETERS/>");

    {
        // The first half of a file, header and all.
        juce::MemoryBlock whole;
        // ASSERT rather than EXPECT, because a missing or empty source would turn the truncated
        // case into a different error.
        ASSERT_TRUE (file ("stereo.wav").loadFileAsData (whole));
        // The header sits at the front and survives the cut. It still promises 24000 frames of 4
        // bytes, 96000 bytes, while only about half of them remain.
        ASSERT_TRUE (file ("cut.wav").replaceWithData (whole.getData(), whole.getSize() / 2));
    }

    // messagePart is matched as a substring of stderr, so the rows pin the telling words of a
    // message and leave the rest free to change.
    const BadInputCase cases[] {
        { "missing input",        { "absent.wav", "out.wav" },                              1, "cannot find" },
        { "not audio",            { "noise.txt", "out.wav" },                               1, "not a WAV or AIFF" },
        { "truncated file",       { "cut.wav", "out.wav" },                                 1, "is truncated" },
        { "four channels",        { "quad.wav", "out.wav" },                                1, "supported are 1, 2, 6, 8, 10 or 12" },
        { "layout mismatch",      { "stereo.wav", "out.wav", "--layout", "5.1" },           1, "needs 6" },
        { "unknown preset",       { "stereo.wav", "out.wav", "--preset", "Bathroom" },      2, "\"Cathedral Space\"" },
        { "unknown parameter",    { "stereo.wav", "out.wav", "--set", "wetness=3" },        2, "valid identifiers: preset, masterPreDelay" },
        { "unparsable number",    { "stereo.wav", "out.wav", "--set", "dryWet=lots" },      2, "cannot read 'lots'" },
        { "unknown choice",       { "stereo.wav", "out.wav", "--set", "lfeMode=Loud" },     2, "not one of Mute, Bypass" },
        { "bad switch",           { "stereo.wav", "out.wav", "--set", "duckerOn=maybe" },   2, "not a switch value" },
        { "foreign state",        { "stereo.wav", "out.wav", "--state", "bad.state" },      1, "not a plug-in state" },
        { "missing state",        { "stereo.wav", "out.wav", "--state", "absent.state" },   1, "cannot find the state file" },
        { "missing folder",       { "stereo.wav", "nowhere/out.wav" },                      1, "does not exist" },
        { "not a wav name",       { "stereo.wav", "out.aiff" },                             2, "must be a .wav file" },
        { "unknown option",       { "stereo.wav", "out.wav", "--wet" },                     2, "unknown option '--wet'" },
        { "bad block size",       { "stereo.wav", "out.wav", "--block", "0" },              2, "--block" },
        { "bad bit depth",        { "stereo.wav", "out.wav", "--bits", "20" },              2, "--bits" },
        { "bad ir channel",       { "--ir", "Ltf", "--layout", "stereo", "out.wav" },       2, "no channel 'Ltf' in stereo" },
        { "no output",            { "stereo.wav" },                                         2, "missing the OUTPUT" },
    };

    // Taken after the faulty inputs are written, so they count as present. The comparison works
    // because runTool deletes its two capture files before returning and filesInFolder sorts the
    // names.
    const auto before = filesInFolder();

    for (const auto& c : cases)
    {
        const auto result = run (c.arguments);
        EXPECT_EQ (result.exitCode, c.exitCode) << c.name;
        // Has to stop the test on failure: errorLines()[0] is read below and needs at least one
        // entry. errorLines() has already dropped blank lines and the framework's version line.
        ASSERT_EQ (result.errorLines().size(), 1) << c.name << ": " << result.err;
        EXPECT_TRUE (result.err.contains (c.messagePart)) << c.name << ": " << result.err;
        EXPECT_TRUE (result.errorLines()[0].startsWith ("korvane-render: error: ")) << c.name;
        EXPECT_EQ (filesInFolder(), before) << c.name << " left a file behind";
    }
}

// A number outside its range is not an error, unlike one that cannot be read: the run succeeds,
// warns, and renders with the nearest limit.
TEST_F (RenderToolTest, OutOfRangeValuesAreClampedWithAWarning)
{
    // "frontLowCut=5 Hz" holds a space and still arrives as one argument, because runTool puts
    // quotes around each one.
    const auto result = run ({ "stereo.wav", "out.wav", "--set", "dryWet=150", "--set", "frontLowCut=5 Hz",
                               "--report", "report.json", "--tail", "0", "--quiet" });

    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_TRUE (result.err.contains ("warning: dryWet=150 is out of range")) << result.err;
    EXPECT_TRUE (result.err.contains ("warning: frontLowCut=5 Hz is out of range")) << result.err;

    // The report shows the values in force after clamping, not those asked for: 150 becomes the
    // upper limit 100, and 5 Hz the lower limit 20.
    const auto report = readJson (file ("report.json"));
    EXPECT_DOUBLE_EQ (static_cast<double> (report["parameters"]["dryWet"]), 100.0);
    EXPECT_DOUBLE_EQ (static_cast<double> (report["parameters"]["frontLowCut"]), 20.0);
}

// Values may carry their unit, and choices and switches may be typed in another case than the one
// reported.
TEST_F (RenderToolTest, ValuesInTheParametersOwnTerms)
{
    const auto result = run ({ "stereo.wav", "out.wav", "--report", "report.json", "--tail", "0", "--quiet",
                               "--set", "masterReverbTime=3.5 s", "--set", "lfeMode=bypass", "--set", "frontEr=OFF",
                               "--set", "clarityGuard=on", "--set", "dryWet=62.5%" });

    ASSERT_EQ (result.exitCode, 0) << result.err;
    // Compared as numbers in the parameter's own unit, so "62.5%" has to come back as 62.5 and not
    // as the fraction 0.625.
    const auto parameters = readJson (file ("report.json"))["parameters"];
    EXPECT_NEAR (static_cast<double> (parameters["masterReverbTime"]), 3.5, 1e-6);
    EXPECT_EQ (parameters["lfeMode"].toString(), "Bypass");
    // "OFF" on this level parameter stands for a number, -60, whereas clarityGuard below is a real
    // switch and comes back as a boolean.
    EXPECT_NEAR (static_cast<double> (parameters["frontEr"]), -60.0, 1e-6);
    EXPECT_TRUE (static_cast<bool> (parameters["clarityGuard"]));
    EXPECT_NEAR (static_cast<double> (parameters["dryWet"]), 62.5, 1e-6);
    // Moving a compared control away from the preset makes it Custom, as in a host.
    EXPECT_EQ (readJson (file ("report.json"))["preset"].toString(), "Custom");
}

TEST_F (RenderToolTest, OutputKeepsRateChannelsAndLengthWithAFixedTail)
{
    // Rate and depth both differ from stereo.wav: 44.1 kHz shows that nothing is resampled to 48
    // kHz, and 24 bits that the output depth is not copied from the input.
    writeWav (file ("in44.wav"), noiseBurst (2, 22050, 2000), 44100.0, 24);

    // No --bits here, so the checks below also fix the default output format, 32-bit float.
    const auto result = run ({ "in44.wav", "out.wav", "--tail", "1.5", "--quiet" });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_TRUE (result.out.isEmpty()) << "--quiet prints no summary";

    const auto out = readWav (file ("out.wav"));
    EXPECT_EQ (out.numChannels(), 2);
    EXPECT_DOUBLE_EQ (out.sampleRate, 44100.0);
    // The tail is counted at the file's own rate: 1.5 s at 44100 Hz is 66150 samples, added to the
    // 22050 of the input.
    EXPECT_EQ (out.length(), 22050 + 66150);
    EXPECT_TRUE (out.isFloat);
    EXPECT_EQ (out.bitsPerSample, 32);

    // With a tail of 0 the output ends exactly where the input does, which other tests use to keep
    // their renders short.
    ASSERT_EQ (run ({ "in44.wav", "out16.wav", "--tail", "0", "--bits", "16", "--quiet" }).exitCode, 0);
    const auto out16 = readWav (file ("out16.wav"));
    EXPECT_EQ (out16.bitsPerSample, 16);
    EXPECT_FALSE (out16.isFloat);
    EXPECT_EQ (out16.length(), 22050);
}

TEST_F (RenderToolTest, AiffInputGivesAWavOfTheSameLayout)
{
    {
        // The enclosing block matters: the writer finishes the file when it is destroyed, and that
        // must happen before the tool opens it.
        juce::AiffAudioFormat aiff;
        const auto target = file ("bed51.aiff");
        // Only a channel count of 6 is given, with no speaker layout, so the tool has to arrive at
        // 5.1 from the number of channels.
        std::unique_ptr<juce::AudioFormatWriter> writer (aiff.createWriterFor (target.createOutputStream().release(), 48000.0,
                                                                               6, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        const auto signal = noiseBurst (6, 12000, 1200);
        writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples());
    }

    // Run without --quiet because the summary on stdout is checked too. The tail of 0.25 s at 48
    // kHz gives the second 12000 in the length below.
    const auto result = run ({ "bed51.aiff", "out.wav", "--tail", "0.25", "--report", "report.json" });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_TRUE (result.out.contains ("5.1, 48000 Hz, 32-bit float")) << result.out;

    const auto out = readWav (file ("out.wav"));
    EXPECT_EQ (out.numChannels(), 6);
    EXPECT_EQ (out.length(), 12000 + 12000);
    EXPECT_EQ (readJson (file ("report.json"))["layout"].toString(), "5.1");
}

TEST_F (RenderToolTest, SpeakerMaskPlacesChannelsAndTheOutputKeepsTheFileOrder)
{
    // 7.1.4 in WAV mask order (L R C LFE Lrs Rrs Lss Rss Ltf Rtf Ltr Rtr), every
    // channel a different burst; bypassed, the output must come back sample for
    // sample in the same order with the same mask.
    juce::AudioChannelSet maskOrder;

    // The set is written as a speaker mask, one bit per speaker. leftSurround and rightSurround
    // take the back-speaker bits of that mask, which is why the report calls the fifth channel
    // Lrs.
    for (auto type : { juce::AudioChannelSet::left, juce::AudioChannelSet::right, juce::AudioChannelSet::centre,
                       juce::AudioChannelSet::LFE, juce::AudioChannelSet::leftSurround, juce::AudioChannelSet::rightSurround,
                       juce::AudioChannelSet::leftSurroundSide, juce::AudioChannelSet::rightSurroundSide,
                       juce::AudioChannelSet::topFrontLeft, juce::AudioChannelSet::topFrontRight,
                       juce::AudioChannelSet::topRearLeft, juce::AudioChannelSet::topRearRight })
        maskOrder.addChannel (type);

    // The burst fills the whole length, so no stretch of silence can match by accident when
    // samples are compared.
    auto input = noiseBurst (12, 9600, 9600);

    // Gains climb from 0.10 to 0.87 in steps of 0.07, so swapped channels differ in level as well
    // as in noise. With bursts of at most 0.5 the loudest peak stays below 0.44, clear of
    // clipping.
    for (int c = 0; c < 12; ++c)
        input.applyGain (c, 0, input.getNumSamples(), 0.1f + 0.07f * static_cast<float> (c));

    // 32 bits are stored as float, so neither the input nor the default float output rounds the
    // samples and an exact comparison is possible.
    writeWav (file ("bed.wav"), input, 48000.0, 32, maskOrder);

    const auto result = run ({ "bed.wav", "out.wav", "--set", "bypass=on", "--tail", "0", "--report", "report.json", "--quiet" });
    ASSERT_EQ (result.exitCode, 0) << result.err;

    const auto in = readWav (file ("bed.wav"));
    const auto out = readWav (file ("out.wav"));
    ASSERT_EQ (out.numChannels(), 12);
    // 0x2D63F sets bits 0 to 5 (0x3F), 9 and 10 (0x600), 12, 14 and 15 (0xD000) and 17 (0x20000):
    // twelve bits for twelve channels.
    EXPECT_EQ (out.channelMask, 0x2D63F);
    EXPECT_EQ (out.channelMask, in.channelMask);
    ASSERT_EQ (out.length(), in.length());

    // Equality without tolerance: bypass must pass the samples untouched, not merely sound the
    // same. The lengths were asserted equal above, so the index is valid in both buffers.
    for (int c = 0; c < 12; ++c)
        for (int i = 0; i < in.length(); ++i)
            ASSERT_EQ (out.samples.getSample (c, i), in.samples.getSample (c, i)) << "channel " << c << " sample " << i;

    // The report names the speakers: the file's fifth channel is the rear left,
    // which the plug-in runs as its eleventh.
    const auto report = readJson (file ("report.json"));
    EXPECT_EQ (report["layout"].toString(), "7.1.4");
    const auto peaks = report["inputPeakDbfs"];
    // Index 4 is the file's fifth channel and index 6 its seventh. Their gains, 0.38 and 0.52, lie
    // about 2.7 dB apart, so a mix-up of rear and side would far exceed the 0.01 dB tolerance.
    EXPECT_NEAR (static_cast<double> (peaks["Lrs"]),
                 20.0 * std::log10 (in.samples.getMagnitude (4, 0, in.length())), 0.01);
    EXPECT_NEAR (static_cast<double> (peaks["Lss"]),
                 20.0 * std::log10 (in.samples.getMagnitude (6, 0, in.length())), 0.01);
}

TEST_F (RenderToolTest, SavedStateCarriesTheSettingsIntoTheNextRender)
{
    // This run names neither input nor output: saving a state is a complete job of its own. The
    // --set values are laid over the preset before the state is written.
    ASSERT_EQ (run ({ "--preset", "Chamber Room", "--set", "dryWet=77", "--set", "roomSize=0.9",
                      "--save-state", "mine.state", "--quiet" }).exitCode, 0);
    ASSERT_TRUE (file ("mine.state").existsAsFile());

    const auto result = run ({ "stereo.wav", "out.wav", "--state", "mine.state", "--tail", "0",
                               "--report", "report.json", "--quiet" });
    ASSERT_EQ (result.exitCode, 0) << result.err;

    // Two values come from --set and one from the preset beneath them, so the state has to hold
    // the full settings and not just the changes.
    const auto parameters = readJson (file ("report.json"))["parameters"];
    EXPECT_NEAR (static_cast<double> (parameters["dryWet"]), 77.0, 1e-6);
    EXPECT_NEAR (static_cast<double> (parameters["roomSize"]), 0.9, 1e-6);
    EXPECT_NEAR (static_cast<double> (parameters["masterReverbTime"]), 1.1, 1e-6);   // from Chamber Room
}

TEST_F (RenderToolTest, PresetReplacesTheValuesOfALoadedState)
{
    // A state whose reverb time moved away from the preset: asking for the
    // preset brings back the preset's own values, state first, preset second.
    ASSERT_EQ (run ({ "--set", "masterReverbTime=7", "--save-state", "moved.state", "--quiet" }).exitCode, 0);

    // 2.4 can only come from the preset, since the loaded state holds 7. The reported name must be
    // the preset's too, not "Custom".
    ASSERT_EQ (run ({ "stereo.wav", "out.wav", "--state", "moved.state", "--preset", "Classic Concert Hall",
                      "--tail", "0", "--report", "report.json", "--quiet" }).exitCode, 0);
    const auto report = readJson (file ("report.json"));
    EXPECT_NEAR (static_cast<double> (report["parameters"]["masterReverbTime"]), 2.4, 1e-6);
    EXPECT_EQ (report["preset"].toString(), "Classic Concert Hall");
}

TEST_F (RenderToolTest, HelpListsPresetsAndParameters)
{
    // Help is a success: it exits with 0 and goes to stdout, so it can be piped.
    const auto result = run ({ "--help" });
    EXPECT_EQ (result.exitCode, 0);

    for (auto* text : { "Cathedral Space", "Intimate Acoustic Studio", "surroundPreDelayR", "heightHighCut",
                        "lfeMode", "--tail", "--ir", "--report", "--plot", "--demo", "--save-state" })
        EXPECT_TRUE (result.out.contains (text)) << text;
}

//==============================================================================
// Runs through the real engine.

namespace
{
    /** Every zone decay set to the same time. The engine scales the zone decays by
        the master reverb time over the master time it took as reference when the
        settings were loaded (2.4 s on a fresh instance), so the master stays there. */
    juce::StringArray decaySettings (double seconds)
    {
        // Fully wet, so the dry signal does not mask the decay. With the master at its reference
        // the scale is 2.4 / 2.4 = 1, and the zones decay in the seconds asked for.
        juce::StringArray args { "--set", "dryWet=100", "--set", "masterReverbTime=2.4" };

        // The zone names form the identifiers frontDecay, surroundDecay, rearDecay and
        // heightDecay. A new zone would have to be added here, or it would keep its default time.
        for (auto* zone : { "front", "surround", "rear", "height" })
            args.addArray ({ "--set", juce::String (zone) + "Decay=" + juce::String (seconds) });

        return args;
    }

    // Sum of squares over all channels from start up to, but not including, end. The caller keeps
    // both within the buffer.
    double energyOf (const juce::AudioBuffer<float>& b, int start, int end)
    {
        // Summed in double, because a float total would swallow the tiny squares of a fading tail.
        double sum = 0.0;

        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = start; i < end; ++i)
                sum += static_cast<double> (b.getSample (c, i)) * b.getSample (c, i);

        return sum;
    }
}

TEST_F (RenderToolTest, AutomaticTailEndsAQuarterSecondAfterTheOutputFallsSilent)
{
    // Leaving out --tail is what selects the automatic length.
    const auto result = run ({ "stereo.wav", "out.wav", "--quiet" });
    ASSERT_EQ (result.exitCode, 0) << result.err;

    const auto out = readWav (file ("out.wav"));
    ASSERT_GT (out.length(), 24000) << "the reverb rings on past the input";
    // Twelve seconds lies below the 12.5 s limit checked in the next test, so the render ended
    // because of silence and not because of the limit.
    ASSERT_LT (out.length(), 24000 + 12 * 48000);

    // The last 250 ms stay below -90 dBFS and the sample just before them does not.
    const auto silence = std::pow (10.0f, -90.0f / 20.0f);
    // 12000 samples are 250 ms at 48 kHz. The length asserted above keeps quietStart - 1 inside
    // the buffer.
    const auto quietStart = out.length() - 12000;
    float lastQuarter = 0.0f;

    for (int c = 0; c < out.numChannels(); ++c)
        lastQuarter = std::max (lastQuarter, out.samples.getMagnitude (c, quietStart, 12000));

    EXPECT_LT (lastQuarter, silence);

    // The loudest channel decides: one channel still at or above the threshold keeps the tail
    // going. Together with the check above, this pins the end to the exact sample.
    float before = 0.0f;

    for (int c = 0; c < out.numChannels(); ++c)
        before = std::max (before, std::abs (out.samples.getSample (c, quietStart - 1)));

    EXPECT_GE (before, silence);
}

TEST_F (RenderToolTest, AutomaticTailStopsAtTheLimitWithAWarning)
{
    auto args = decaySettings (12.0);
    // masterReverbTime now appears twice in the arguments, 2.4 from decaySettings and then 12.
    // With the later one in force the zone decays are stretched by 12 / 2.4 = 5, far beyond what
    // the limit allows.
    args.addArray ({ "--set", "masterReverbTime=12", "stereo.wav", "out.wav", "--quiet" });
    const auto result = run (args);
    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_TRUE (result.err.contains ("warning: the tail was still above -90 dBFS")) << result.err;
    // The limit counts from the end of the input: 600000 samples are 12.5 s at 48 kHz. Reaching it
    // only warns, and the file is still written.
    EXPECT_EQ (readWav (file ("out.wav")).length(), 24000 + 600000);
}

TEST_F (RenderToolTest, ImpulseResponseDecaysAtTheSetReverbTime)
{
    // Two settings, because the 25 % bands around them, 0.75 to 1.25 s and 3 to 5 s, do not
    // overlap. A decay that ignored the setting could not pass both.
    for (auto seconds : { 1.0, 4.0 })
    {
        auto args = decaySettings (seconds);
        args.addArray ({ "--ir", "C", "--layout", "7.1.4", "ir.wav", "--report", "ir.json", "--plot", "ir.png", "--quiet" });
        const auto result = run (args);
        ASSERT_EQ (result.exitCode, 0) << result.err;

        const auto ir = readWav (file ("ir.wav"));
        ASSERT_EQ (ir.numChannels(), 12);
        EXPECT_EQ (ir.channelMask, 0x2D63F);

        // Checked before any level, since a single NaN would spoil the energy sums below.
        for (int c = 0; c < ir.numChannels(); ++c)
            for (int i = 0; i < ir.length(); ++i)
                ASSERT_TRUE (std::isfinite (ir.samples.getSample (c, i))) << c << " " << i;

        // Far quieter at the end than in the first tenth.
        const auto tenth = ir.length() / 10;
        // A factor of 1e-4 in energy is a drop of 40 dB.
        EXPECT_LT (energyOf (ir.samples, ir.length() - tenth, ir.length()), energyOf (ir.samples, 0, tenth) * 1e-4) << seconds;

        const auto report = readJson (file ("ir.json"));

        for (auto* zone : { "Front", "Surround", "Rear", "Height" })
            EXPECT_NEAR (static_cast<double> (report["zoneDecay"][zone]["rt60Seconds"]), seconds, 0.25 * seconds) << zone;

        // Only C was excited, so the list has a single entry, at index 0.
        const auto centre = report["impulseResponses"][0];
        EXPECT_EQ (centre["inputChannel"].toString(), "C");
        EXPECT_NEAR (static_cast<double> (centre["outputs"]["C"]["rt60Seconds"]), seconds, 0.25 * seconds);
        // isDouble() tells a measured figure from a void one, which would turn into 0 if it were
        // simply cast.
        EXPECT_TRUE (centre["outputs"]["C"]["edtSeconds"].isDouble());
        EXPECT_TRUE (centre["outputs"]["C"]["c80Db"].isDouble());
        EXPECT_TRUE (centre["outputs"]["LFE"]["rt60Seconds"].isVoid()) << "the muted LFE has no decay";

        // The plot is a real picture with the zone colours on it.
        const auto image = juce::ImageFileFormat::loadFrom (file ("ir.png"));
        // An image that could not be decoded is invalid, and its width would mean nothing.
        ASSERT_TRUE (image.isValid());
        EXPECT_GE (image.getWidth(), 800);
    }
}

TEST_F (RenderToolTest, ImpulseIntoEveryChannelWritesOneFileEach)
{
    // --ir without a channel name excites the channels in turn, and ir.wav then serves only as the
    // pattern for the file names.
    const auto result = run ({ "--ir", "--layout", "5.1", "--tail", "0.5", "ir.wav", "--quiet" });
    ASSERT_EQ (result.exitCode, 0) << result.err;

    // The number starts at 1 and keeps the files in channel order when sorted by name.
    const juce::StringArray expected { "ir-01-L.wav", "ir-02-R.wav", "ir-03-C.wav", "ir-04-LFE.wav", "ir-05-Ls.wav", "ir-06-Rs.wav" };

    for (int c = 0; c < expected.size(); ++c)
    {
        const auto ir = readWav (file (expected[c]));
        ASSERT_EQ (ir.numChannels(), 6) << expected[c];
        // The input is a single sample, followed by half a second of tail at 48 kHz: 1 + 24000.
        EXPECT_EQ (ir.length(), 1 + 24000) << expected[c];
        EXPECT_EQ (ir.channelMask, 0x3F);

        // The LFE takes no part in the reverb and is muted: its response is silent.
        EXPECT_EQ (ir.samples.getMagnitude (0, ir.length()) > 0.0f, c != 3) << expected[c];
    }

    // The pattern name itself must not be written as a further file.
    EXPECT_FALSE (file ("ir.wav").exists());
}

TEST_F (RenderToolTest, ReportCarriesThePublishedMeterValues)
{
    // Noise fills 36000 of the 48000 samples, leaving a quarter second of silence before the input
    // ends. The readings in metersAtInputEnd are still expected to show the noise.
    writeWav (file ("bed.wav"), noiseBurst (12, 48000, 36000), 48000.0, 24);

    const auto result = run ({ "bed.wav", "out.wav", "--set", "clarityGuard=on", "--set", "clarityThreshold=12",
                               "--report", "report.json", "--quiet" });
    ASSERT_EQ (result.exitCode, 0) << result.err;

    const auto report = readJson (file ("report.json"));
    // Two snapshots of the same meters, compared below to show that they respond to the input and
    // then recover.
    const auto atInputEnd = report["metersAtInputEnd"];
    const auto atEnd = report["meters"];

    // While the noise plays the clarity estimate reads, the loud input ducks the
    // tail and the guard cuts; every zone gets its share of the wet signal.
    EXPECT_TRUE (static_cast<bool> (atInputEnd["c80Measured"]));
    EXPECT_LT (static_cast<double> (atInputEnd["duckerGainDb"]), -1.0);
    EXPECT_LT (static_cast<double> (atInputEnd["clarityReductionDb"]), -0.5);

    // The shares are percentages of one whole. The sum catches a wrong scale, and the lower bound
    // of 1 catches a zone that gets nothing.
    double shares = 0.0;

    for (auto* zone : { "Front", "Surround", "Rear", "Height" })
    {
        const auto share = static_cast<double> (atInputEnd["zoneSharePercent"][zone]);
        EXPECT_GT (share, 1.0) << zone;
        shares += share;
    }

    EXPECT_NEAR (shares, 100.0, 0.1);

    // At the end of the tail the input has long gone: no clarity reading, no ducking.
    EXPECT_FALSE (static_cast<bool> (atEnd["c80Measured"]));
    // 36 is what c80Db holds when there is no reading, so a consumer has to look at c80Measured
    // before using it.
    EXPECT_DOUBLE_EQ (static_cast<double> (atEnd["c80Db"]), 36.0);
    EXPECT_NEAR (static_cast<double> (atEnd["duckerGainDb"]), 0.0, 0.01);

    // Only the presence of the names is checked, because a silent channel may have no level to
    // report.
    for (auto* channel : { "L", "R", "C", "LFE", "Lss", "Rss", "Ltf", "Rtf", "Ltr", "Rtr", "Lrs", "Rrs" })
    {
        EXPECT_TRUE (atEnd["inputPeakDb"].hasProperty (channel)) << channel;
        EXPECT_TRUE (atEnd["outputPeakDb"].hasProperty (channel)) << channel;
    }

    // The meter reading gets a loose bound, while the peak over the whole file is held to the
    // burst's gain: 20 log10(0.5) is about -6.02 dB.
    EXPECT_GT (static_cast<double> (atInputEnd["inputPeakDb"]["Ltf"]), -20.0);
    EXPECT_NEAR (static_cast<double> (report["inputPeakDbfs"]["L"]), 20.0 * std::log10 (0.5), 0.5);
    EXPECT_TRUE (report["outputPeakDbfs"]["LFE"].isVoid()) << "a muted LFE never sounds";
}

TEST_F (RenderToolTest, DemoWritesItsFilesAndNamesTheFolderLast)
{
    const auto result = run ({ "--demo", "demo-out" });
    ASSERT_EQ (result.exitCode, 0) << result.err;

    juce::StringArray lines;
    // Trailing line breaks are trimmed first, otherwise the last entry could be an empty line
    // instead of the path.
    lines.addLines (result.out.trimEnd());
    EXPECT_EQ (lines[lines.size() - 1], file ("demo-out").getFullPathName());

    const auto dry = readWav (file ("demo-out/demo-dry-7.1.4.wav"));
    const auto wet = readWav (file ("demo-out/demo-wet-7.1.4.wav"));
    EXPECT_EQ (dry.numChannels(), 12);
    EXPECT_EQ (wet.numChannels(), 12);
    // The wet file has to be longer because it carries the reverb tail beyond the end of the dry
    // one.
    EXPECT_GT (wet.length(), dry.length());
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (file ("demo-out/demo-impulse-decay.png")).isValid());

    const auto report = readJson (file ("demo-out/demo-report.json"));
    EXPECT_EQ (report["preset"].toString(), "Cathedral Space");
    EXPECT_EQ (report["layout"].toString(), "7.1.4");
    // 7.1.4 has twelve speakers, which leaves eleven responses.
    EXPECT_EQ (report["impulseResponses"].size(), 11) << "every speaker but the LFE";

    for (auto* zone : { "Front", "Surround", "Rear", "Height" })
        EXPECT_GT (static_cast<double> (report["zoneDecay"][zone]["rt60Seconds"]), 3.0) << zone;
}
