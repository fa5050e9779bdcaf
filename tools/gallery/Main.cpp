// korvane-gallery: renders the UI kit's widgets and the whole plug-in window in their states to
// PNG files, without a host.
//
//   korvane-gallery [--scale S] [--only SECTION] [OUTPUT_FOLDER]
//
// Hover shots need a display (run under xvfb-run -a); without one they are skipped.

#include "Gallery.h"
#include "NumberScanner.h"
#include "editor/DesktopScale.h"
#include "editor/UiScale.h"

#include <iostream>

int main (int argc, char* argv[])
{
    gallery::prepareBareDisplay();
    juce::ScopedJuceInitialiser_GUI juceInit;

    juce::File output = juce::File::getCurrentWorkingDirectory().getChildFile ("gallery");
    juce::String only;
    float scale = 2.0f;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);

        if ((arg == "--scale") && i + 1 < argc)
            scale = juce::jlimit (0.5f, 4.0f, static_cast<float> (kvnb::scanNumber (argv[++i]).value_or (0.0)));
        else if ((arg == "--only") && i + 1 < argc)
            only = argv[++i];
        else if (arg == "--help" || arg == "-h")
        {
            std::cout << "usage: korvane-gallery [--scale S] [--only SECTION] [OUTPUT_FOLDER]\n";
            return 0;
        }
        else if (arg.startsWith ("-"))
        {
            std::cerr << "korvane-gallery: unknown option " << arg << "\n";
            return 2;
        }
        else
            output = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
    }

    // The windows are drawn at the scales the gallery asks for, whatever the user's setting and
    // the desktop say; the user's setting stays alone.
    juce::TemporaryFile scaleFile;
    kvedit::ScopedUiScaleFile scaleSetting (scaleFile.getFile());
    kvedit::ScopedDesktopScaleOverride desktop ([] { return 1.0f; });

    gallery::Gallery g (output);
    g.scale = scale;

    for (auto* section : gallery::sections())
    {
        if (only.isNotEmpty() && only != section->name)
            continue;

        g.section = section->name;
        section->function (g);
    }

    for (auto& name : g.skipped)
        std::cout << "skipped " << name << "\n";

    std::cout << g.written.size() << " images in " << output.getFullPathName() << "\n";
    return g.written.isEmpty() ? 1 : 0;
}
