#pragma once

#include "ui/LookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class KorvaneNimbrelProcessor;

namespace gallery
{

/** Renders real kit components, in the editor's look and feel and on its cream page, to PNG files.
    A section is a function that builds components, puts them in the states to show and shoots them.
*/
class Gallery
{
public:
    explicit Gallery (const juce::File& outputFolder);
    ~Gallery();

    /** Where a shot's PNG goes. */
    juce::File fileFor (const juce::String& name) const;

    /** Lays the components out in a row on a page, each at its own size, and writes
        <section>-<name>.png. The components must not have a parent; they get none back.

        With a hover target the page is shown in a desktop window and the mouse is moved over the
        target's centre, so it draws its hover state through the framework's own mouse tracking.
        Where there is no display that cannot be done: the shot is skipped and false returned.
    */
    bool shoot (const juce::String& name, std::initializer_list<juce::Component*> components,
                juce::Component* hoverTarget = nullptr);

    /** Writes an image as <section>-<name>.png. */
    bool save (const juce::String& name, const juce::Image&);

    /** The parameter tree of a real processor, for controls bound to parameters. */
    juce::AudioProcessorValueTreeState& parameters();

    kvui::LookAndFeel lookAndFeel;
    float scale = 2.0f;     // image pixels per component pixel, as on a high-density screen
    juce::String section;
    juce::StringArray written, skipped;

private:
    juce::File folder;
    std::unique_ptr<KorvaneNimbrelProcessor> processor;

    JUCE_DECLARE_NON_COPYABLE (Gallery)
};

/** Call before JUCE opens the display. A bare X server (xvfb) without a window manager lacks the
    window-manager atoms JUCE 7 sets on every new window unchecked, and the window then fails to
    open; they are created here, once, on a connection kept for the life of the process.
*/
void prepareBareDisplay();

/** A named part of the gallery; defining one at namespace scope registers it, so a new file
    of sections needs only its line in this folder's CMakeLists.txt:

        static void knobs (gallery::Gallery& g)  { ...; g.shoot ("states", { &a, &b }); }
        const gallery::Section knobSection ("knob", knobs);

    Images are named <section>-<shot>.png.
*/
struct Section
{
    using Function = void (*) (Gallery&);

    Section (const char* name, Function);

    const char* name;
    Function function;
};

/** Every registered section, in name order. */
std::vector<const Section*> sections();

} // namespace gallery
