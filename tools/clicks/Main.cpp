// korvane-clicks: the click energy of stepped controls through a built VST3, as a mixer
// hears it on a 7.1.4 track, and the largest sample step of a dry/wet ride.
//
//     korvane-clicks [--only TEXT] [--wav FOLDER] [--no-ride] BUNDLE.vst3
//
// Prints one row per control: the click energy of the step there and of the step back,
// and the row's limit. --wav keeps each render as a 32-bit float WAV with the step
// times beside it. Exits 1 when a figure is above its limit.
#include "ClickCases.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>

namespace
{
    using namespace kvnb::clicks;

    // Writes one WAV channel for each vector in the recording. The frame count comes from the
    // first channel, so the other channels must be at least that long. Returns false when the
    // stream or the writer can't be created, or when the write itself fails.
    bool writeWav (const juce::File& file, const Recording& render)
    {
        // A JUCE output stream opened on an existing file continues at its end, so the old render
        // has to go first.
        file.deleteFile();
        auto stream = file.createOutputStream();

        if (stream == nullptr)
            return false;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0,
                                                                              static_cast<unsigned int> (render.size()),
                                                                              32, {}, 0));
        if (writer == nullptr)
            return false;

        // A writer that was created owns the stream and deletes it. Without the release the stream
        // would be deleted twice. When no writer was created, the early return above leaves the
        // stream with its unique_ptr.
        stream.release();
        std::vector<const float*> channels;

        for (const auto& c : render)
            channels.push_back (c.data());

        return writer->writeFromFloatArrays (channels.data(), static_cast<int> (channels.size()),
                                             static_cast<int> (render.empty() ? 0 : render[0].size()));
    }

    // Exit code 2 marks a bad command line, apart from 1 for a figure over its limit or a failed
    // measurement.
    int usage()
    {
        std::fprintf (stderr, "usage: korvane-clicks [--only TEXT] [--wav FOLDER] [--no-ride] BUNDLE.vst3\n");
        return 2;
    }
}

int main (int argc, char** argv)
{
    juce::String bundle, only;
    juce::File wavFolder;
    bool ride = true;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);

        // An option that needs a value matches only when another argument follows. A trailing
        // --only or --wav therefore falls through to the test for a leading dash and ends in the
        // usage text, as does a second bundle path.
        if (arg == "--only" && i + 1 < argc)       only = argv[++i];
        else if (arg == "--wav" && i + 1 < argc)   wavFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else if (arg == "--no-ride")               ride = false;
        else if (arg.startsWith ("-") || bundle.isNotEmpty())  return usage();
        else                                       bundle = juce::File::getCurrentWorkingDirectory().getChildFile (arg).getFullPathName();
    }

    if (bundle.isEmpty())
        return usage();

    juce::ScopedJuceInitialiser_GUI juce;

    if (wavFolder != juce::File())
        wavFolder.createDirectory();

    std::printf ("%s\n7.1.4 at 48 kHz in 512-sample blocks, 440 Hz at amplitude 0.5 on every input\n\n", bundle.toRawUTF8());
    std::printf ("%-40s %10s %10s %8s\n", "Control stepped (normalised value)", "there", "back", "limit");

    bool failed = false;
    int row = 0;

    for (const auto& c : clickCases())
    {
        // Counted before the filter, so a control keeps its WAV number whatever --only selects:
        // the third case is 03.wav even when it is the only one measured.
        ++row;

        if (only.isNotEmpty() && ! juce::String (c.label).containsIgnoreCase (only))
            continue;

        juce::String error;
        Recording render;
        const auto figures = measureClickCase (bundle, c, error, wavFolder != juce::File() ? &render : nullptr);

        if (error.isNotEmpty())
        {
            // The first case that can't be measured ends the run, so later rows and the ride are
            // not attempted.
            std::fprintf (stderr, "korvane-clicks: %s: %s\n", c.label, error.toRawUTF8());
            return 1;
        }

        // Only a figure strictly above the limit counts; one equal to it passes. Either direction
        // of the step is enough to fail the row.
        const auto over = figures.thereDb > c.limitDb || figures.backDb > c.limitDb;
        failed = failed || over;
        std::printf ("%-40s %7.1f dB %7.1f dB %5.0f dB%s\n", c.label, figures.thereDb, figures.backDb, c.limitDb,
                     over ? "  over" : "");

        if (wavFolder != juce::File())
        {
            const auto file = wavFolder.getChildFile (juce::String (row).paddedLeft ('0', 2) + ".wav");

            if (! writeWav (file, render))
            {
                std::fprintf (stderr, "korvane-clicks: cannot write %s\n", file.getFullPathName().toRawUTF8());
                return 1;
            }

            // Sample positions become seconds at 48 kHz: sample 24000 prints as 0.500000000. One
            // sample lasts about 0.0000208 s, so nine decimals keep neighbouring samples apart.
            std::printf ("    %s  steps at %.9f %.9f s\n", file.getFullPathName().toRawUTF8(),
                         static_cast<double> (figures.thereSample) / 48000.0, static_cast<double> (figures.backSample) / 48000.0);
        }

        std::fflush (stdout);
    }

    // The ride doesn't depend on --only; just --no-ride turns it off.
    if (ride)
    {
        juce::String error;
        const auto figures = measureDryWetRide (bundle, error);

        if (error.isNotEmpty())
        {
            std::fprintf (stderr, "korvane-clicks: dry/wet ride: %s\n", error.toRawUTF8());
            return 1;
        }

        // The ride may step as far as the larger of the two held renders, plus 0.001. With 0.02000
        // dry and 0.01500 wet, the limit is 0.02100.
        const auto limit = std::max (figures.dry, figures.wet) + 1.0e-3;
        const auto over = figures.ride > limit;
        failed = failed || over;
        std::printf ("\nDry/wet ride 0 to 100 %% over 1 s in 64-sample blocks: largest sample step %.5f"
                     " (held at 0 %%: %.5f, at 100 %%: %.5f; limit %.5f)%s\n",
                     figures.ride, figures.dry, figures.wet, limit, over ? "  over" : "");
    }

    return failed ? 1 : 0;
}
