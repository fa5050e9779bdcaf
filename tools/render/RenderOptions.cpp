/*
 * Turns the argument list into RenderOptions and writes the help text that describes them.
 * parseCommandLine() works in two stages: a loop stores each option's value and collects the file
 * arguments, then the flags it gathered decide the mode and how many files that mode needs. Values
 * are checked for form as they are read, and the first error ends the parse. Nothing here opens a
 * file or creates a processor, so whether a parameter or an input exists is settled later.
 */
#include "RenderOptions.h"
#include "ParameterAssignments.h"
#include "SpeakerLayouts.h"
#include "Parameters.h"
#include "NumberScanner.h"

namespace kvnb::render
{

namespace
{
    // getChildFile() returns an absolute path unchanged, so both relative and absolute arguments
    // work.
    juce::File fileArgument (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    // The empty test is needed because containsOnly() is true for an empty string. Signs and
    // decimal points are refused.
    bool isWholeNumber (const juce::String& text)
    {
        return text.isNotEmpty() && text.containsOnly ("0123456789");
    }

    // The length is in UTF-8 bytes to match the raw pointer; a count of characters would be too
    // short for non-ASCII text.
    std::optional<double> numberIn (const juce::String& text)
    {
        return scanNumber ({ text.toRawUTF8(), text.getNumBytesAsUTF8() });
    }

    /** A speaker name of any layout, or a channel number: what --ir may take. */
    bool looksLikeChannel (const juce::String& text)
    {
        // Any run of digits passes here, whatever the layout, because the number of channels may
        // not be known yet: --layout can come later on the command line.
        if (isWholeNumber (text))
            return true;

        for (auto layout : { Layout::Mono, Layout::Stereo, Layout::Surround5_1, Layout::Surround7_1,
                             Layout::Surround7_1_2, Layout::Surround7_1_4 })
            for (auto& name : channelNames (layout))
                if (name.equalsIgnoreCase (text))
                    return true;

        return false;
    }

    juce::Result needsValue (const juce::String& option)
    {
        return juce::Result::fail (option + " needs a value (see --help)");
    }
}

// Reads options in any order and mixed with file names. When an option is repeated the last value
// wins, except for --set, which adds up. After a failure the options may be half filled, so the
// caller must not use them.
juce::Result parseCommandLine (const juce::StringArray& arguments, RenderOptions& options)
{
    // Starts from the defaults, so nothing from an earlier parse survives.
    options = {};
    juce::StringArray positional;
    bool impulse = false, demo = false, help = false, version = false, rateGiven = false;
    bool optionsEnded = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        auto argument = arguments[i];

        // A lone "-" counts as a file argument, not as an option. After "--" everything does, so
        // "-- -take.wav out.wav" can name a file that begins with a dash.
        if (optionsEnded || ! argument.startsWith ("-") || argument == "-")
        {
            positional.add (argument);
            continue;
        }

        if (argument == "--")
        {
            optionsEnded = true;
            continue;
        }

        // --name=value is the same as --name value.
        juce::String option = argument, inlineValue;
        bool hasInlineValue = false;

        // Splits at the first equals sign and leaves later ones in the value:
        // "--set=lfeMode=Bypass" gives "--set" and "lfeMode=Bypass". Short options are not split,
        // so "-q=1" ends up as an unknown option.
        if (argument.startsWith ("--") && argument.containsChar ('='))
        {
            option = argument.upToFirstOccurrenceOf ("=", false, false);
            inlineValue = argument.fromFirstOccurrenceOf ("=", false, false);
            hasInlineValue = true;
        }

        // Fetches the value an option must have. It moves the loop's own index, so the value is
        // not read again as an argument. The next argument is taken even if it starts with a dash,
        // which lets "--tail -1" fail with the message about its range.
        auto takeValue = [&] (juce::String& value) -> bool
        {
            if (hasInlineValue)
            {
                value = inlineValue;
                return true;
            }

            if (i + 1 >= arguments.size())
                return false;

            value = arguments[++i];
            return true;
        };

        // For options that may stand alone: value stays as it was when nothing suitable follows.
        // The next argument is taken only if it has no leading dash and accepts() agrees, as it
        // could be a file name instead. An inline value leaves no such doubt and skips the test.
        auto takeOptionalValue = [&] (juce::String& value, auto&& accepts)
        {
            if (hasInlineValue)
                value = inlineValue;
            else if (i + 1 < arguments.size() && ! arguments[i + 1].startsWith ("-") && accepts (arguments[i + 1]))
                value = arguments[++i];
        };

        juce::String value;

        if (option == "--help" || option == "-h")
        {
            help = true;
        }
        else if (option == "--version")
        {
            version = true;
        }
        else if (option == "--quiet" || option == "-q")
        {
            options.quiet = true;
        }
        else if (option == "--timing")
        {
            options.timing = true;
        }
        else if (option == "--ir")
        {
            impulse = true;
            // In "--ir L out.wav" the L is taken as the channel, while in "--ir out.wav" the name
            // fails the test and stays the output file. An output file named just "5" would be
            // taken as a channel unless the channel is given first.
            takeOptionalValue (options.impulseChannel, looksLikeChannel);
        }
        else if (option == "--demo")
        {
            demo = true;
            juce::String folder;
            // Accepts whatever follows without a dash, because --demo takes no file arguments that
            // it could be confused with.
            takeOptionalValue (folder, [] (const juce::String&) { return true; });
            options.demoFolder = fileArgument (folder.isEmpty() ? juce::String ("korvane-demo") : folder);
        }
        else if (option == "--layout")
        {
            if (! takeValue (value))
                return needsValue (option);

            options.layout = layoutFromName (value);

            if (! options.layout.has_value())
                return juce::Result::fail ("unknown layout '" + value + "'; valid layouts: mono, stereo, 5.1, 7.1, 7.1.2, 7.1.4");
        }
        else if (option == "--rate")
        {
            if (! takeValue (value))
                return needsValue (option);

            const auto rate = numberIn (value);

            if (! rate.has_value() || *rate < 8000.0 || *rate > 384000.0)
                return juce::Result::fail ("--rate takes a sample rate from 8000 to 384000 Hz, got '" + value + "'");

            options.sampleRate = *rate;
            // Remembered separately because sampleRate has a default, so its value alone cannot
            // show whether --rate was given.
            rateGiven = true;
        }
        else if (option == "--block")
        {
            if (! takeValue (value))
                return needsValue (option);

            const auto blockSize = scanWholeNumber ({ value.toRawUTF8(), value.getNumBytesAsUTF8() }, 65536);

            if (! blockSize.has_value() || *blockSize < 1)
                return juce::Result::fail ("--block takes a block size from 1 to 65536 samples, got '" + value + "'");

            options.blockSize = static_cast<int> (*blockSize);
        }
        else if (option == "--bits")
        {
            if (! takeValue (value))
                return needsValue (option);

            // Compared as text, so other spellings such as "024" or "16.0" are refused before the
            // conversion below.
            if (value != "16" && value != "24" && value != "32")
                return juce::Result::fail ("--bits takes 16 or 24 (dithered integer) or 32 (float), got '" + value + "'");

            options.bitsPerSample = static_cast<int> (scanWholeNumber ({ value.toRawUTF8(), value.getNumBytesAsUTF8() }, 32).value_or (0));
        }
        else if (option == "--tail")
        {
            if (! takeValue (value))
                return needsValue (option);

            if (value.equalsIgnoreCase ("auto"))
            {
                // The seconds are left alone, as the automatic flag decides which of the two
                // counts. Both branches set that flag, so a later --tail fully overrides an
                // earlier one.
                options.tail.automatic = true;
            }
            else if (const auto seconds = numberIn (value); seconds.has_value() && *seconds >= 0.0 && *seconds <= 3600.0)
            {
                options.tail.automatic = false;
                options.tail.seconds = *seconds;
            }
            else
            {
                return juce::Result::fail ("--tail takes 'auto' or a number of seconds from 0 to 3600, got '" + value + "'");
            }
        }
        else if (option == "--preset")
        {
            if (! takeValue (value))
                return needsValue (option);

            // The index is dropped: the lookup is there to make an unknown preset fail while the
            // command line is being read. The text is kept as typed.
            int index = 0;
            auto found = findPresetIndex (value, index);

            if (found.failed())
                return found;

            options.preset = value;
        }
        else if (option == "--set")
        {
            if (! takeValue (value))
                return needsValue (option);

            // Checks the ID=VALUE form only. Whether the parameter exists and the value suits it
            // needs a processor, which is what resolveAssignment() takes.
            ParameterAssignment assignment;
            auto parsed = parseAssignment (value, assignment);

            if (parsed.failed())
                return parsed;

            // Order and duplicates are kept, because the assignments are applied in turn and a
            // later one may build on an earlier one.
            options.assignments.push_back (assignment);
        }
        else if (option == "--state" || option == "--save-state" || option == "--report" || option == "--plot")
        {
            // An empty path is refused because it would resolve to the working folder itself.
            if (! takeValue (value) || value.isEmpty())
                return needsValue (option);

            // Picks the field to fill. The last branch can only be --plot, since the condition
            // above admits just these four options.
            auto& target = option == "--state" ? options.stateInput
                         : option == "--save-state" ? options.stateOutput
                         : option == "--report" ? options.report
                                                : options.plot;
            target = fileArgument (value);
        }
        else
        {
            return juce::Result::fail ("unknown option '" + argument + "' (see --help)");
        }
    }

    // Help comes before version and before the checks on combinations and files, so "--help --demo
    // --ir" still prints the text. Errors found in the loop come earlier: "--help --bogus" reports
    // the unknown option.
    if (help)
    {
        options.mode = RenderOptions::Mode::help;
        return juce::Result::ok();
    }

    if (version)
    {
        options.mode = RenderOptions::Mode::version;
        return juce::Result::ok();
    }

    if (demo && impulse)
        return juce::Result::fail ("--demo and --ir cannot be combined");

    // The mode is settled from the most specific flag down, and each branch returns, so the checks
    // below apply only to the modes that are left.
    if (demo)
    {
        if (! positional.isEmpty())
            return juce::Result::fail ("--demo takes no input or output files, only its folder");

        options.mode = RenderOptions::Mode::demo;
        return juce::Result::ok();
    }

    if (options.plot != juce::File() && ! impulse)
        return juce::Result::fail ("--plot draws the decay of an impulse response: use it with --ir");

    if (impulse)
    {
        // Exactly one name is needed even when every channel is rendered in turn, because the
        // numbered file names are made from it.
        if (positional.size() != 1)
            return juce::Result::fail ("--ir needs exactly one output file, got " + juce::String (positional.size()));

        options.mode = RenderOptions::Mode::impulse;
        options.output = fileArgument (positional[0]);
        return juce::Result::ok();
    }

    // Only file renders and state-only runs get this far, so a given rate has nothing to apply to.
    if (rateGiven)
        return juce::Result::fail ("--rate is for --ir and --demo; an input file renders at its own rate");

    // Without files, --save-state is a job of its own. With an input and an output it is an extra
    // result of the render, so the test on positional must be part of the condition.
    if (positional.isEmpty() && options.stateOutput != juce::File())
    {
        options.mode = RenderOptions::Mode::stateOnly;
        return juce::Result::ok();
    }

    // One message per case: none, one, or more than two files.
    if (positional.size() != 2)
        return juce::Result::fail (positional.isEmpty() ? juce::String ("missing INPUT and OUTPUT files (see --help)")
                                 : positional.size() == 1 ? juce::String ("missing the OUTPUT file after " + positional[0])
                                                          : juce::String ("too many files: give one INPUT and one OUTPUT"));

    options.mode = RenderOptions::Mode::renderFile;
    options.input = fileArgument (positional[0]);
    options.output = fileArgument (positional[1]);
    return juce::Result::ok();
}

// The parameter lines are passed in because producing them takes a processor, which this code does
// without. The limits and defaults in the text are typed by hand, so a change to a range in
// parseCommandLine() or to a default in RenderOptions must be repeated here.
juce::String helpText (const juce::StringArray& parameterLines)
{
    juce::String text;
    text << "korvane-render " << KVNB_RENDER_VERSION << ": renders audio through the Korvane Nimbrel reverb offline\n"
         << "\n"
         << "Usage:\n"
         << "  korvane-render [options] INPUT OUTPUT.wav    render a WAV or AIFF file\n"
         << "  korvane-render --ir [CHANNEL] [options] OUTPUT.wav\n"
         << "                                               render the impulse response of the settings\n"
         << "  korvane-render --demo [DIR]                  render a 7.1.4 demo through \"Cathedral Space\"\n"
         << "  korvane-render [settings] --save-state FILE  only write the plug-in state of the settings\n"
         << "\n"
         << "Input: WAV or AIFF, 16/24/32-bit integer or 32-bit float, with " << supportedChannelCounts() << " channels\n"
         << "(mono, stereo, 5.1, 7.1, 7.1.2, 7.1.4). A WAV speaker mask places every channel; files without one\n"
         << "are read in the plug-in's order:\n";

    // Mono and stereo are left out; the listing covers the layouts whose channel order needs
    // spelling out.
    for (auto layout : { Layout::Surround5_1, Layout::Surround7_1, Layout::Surround7_1_2, Layout::Surround7_1_4 })
        text << "  " << layoutName (layout).paddedRight (' ', 7) << channelNames (layout).joinIntoString (" ") << "\n";

    text << "Output: WAV in the layout, channel order and speaker mask of the input (generated files carry the\n"
         << "standard WAV mask), 32-bit float unless --bits asks for dithered integers.\n"
         << "\n"
         << "Settings (applied in this order: state, preset, then every --set in turn):\n"
         << "  --state FILE         load a plug-in state saved by the plug-in or by --save-state\n"
         << "  --preset NAME|INDEX  choose a factory preset by name (any case) or index, listed below\n"
         << "  --set ID=VALUE       set one parameter; repeatable. VALUE is a plain number (units optional:\n"
         << "                       3.5, 3.5s, 100%), a choice name (lfeMode=Bypass), on/off for switches, or\n"
         << "                       OFF for a muted level. Values out of range are clamped with a warning.\n"
         << "                       masterReverbTime and masterPreDelay scale and offset every zone's own\n"
         << "                       values against those of the last preset or state loaded (2.4 s, 18 ms\n"
         << "                       on a fresh instance), as in the plug-in.\n"
         << "  --save-state FILE    write the plug-in state of the settings (after the render)\n"
         << "\n"
         << "Rendering:\n"
         << "  --layout NAME        mono, stereo, 5.1, 7.1, 7.1.2 or 7.1.4 (default: from the input's channel\n"
         << "                       count; stereo for --ir, 7.1.4 for --demo)\n"
         << "  --block N            samples per processing block, 1 to 65536 (default 512)\n"
         << "  --tail auto|SECONDS  how long to render past the input. auto (default): until the output stays\n"
         << "                       below -90 dBFS for 250 ms, at most 12.5 s\n"
         << "  --bits 16|24|32      output sample format: 16 or 24-bit with TPDF dither, or 32-bit float\n"
         << "  --rate HZ            sample rate for --ir and --demo (default 48000)\n"
         << "  --ir [CHANNEL]       feed a unit impulse into CHANNEL (a number from 1 or a speaker name such as\n"
         << "                       L or Ltf) instead of reading a file; without CHANNEL every channel in turn,\n"
         << "                       each written as OUTPUT-NN-NAME.wav\n"
         << "\n"
         << "Results:\n"
         << "  --report FILE.json   the plug-in's meter values at the end of the render (C80, zone shares,\n"
         << "                       peaks, ducker gain, clarity reduction) and, with --ir, RT60 (T30), EDT and\n"
         << "                       C80 of every output channel from the Schroeder integral\n"
         << "  --plot FILE.png      with --ir: energy decay curves per zone with their RT60\n"
         << "  --quiet, -q          no progress bar and no summary (errors and warnings still show)\n"
         << "  --timing             print where the time went: processing against file reading and writing\n"
         << "  --help, -h           this text;  --version   the version\n"
         << "\n"
         << "Exit status: 0 done, 1 a file could not be read or written, 2 the command line is wrong,\n"
         << "130 interrupted. Outputs are written to a temporary file beside the target and renamed when\n"
         << "complete, so a failed or interrupted render leaves no partial file.\n"
         << "\n"
         << "Presets:\n";

    // Numbered from 0 by position in the list, to match the index that --preset takes.
    const auto presets = presetChoices();

    for (int i = 0; i < presets.size(); ++i)
        text << "  " << i << "  " << presets[i] << "\n";

    text << "\n"
         << "Parameters (identifier, range, default):\n";

    for (auto& line : parameterLines)
        text << "  " << line << "\n";

    return text;
}

} // namespace kvnb::render
