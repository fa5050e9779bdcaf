/*
 * Keeps the list of gallery sections, lays components out on a temporary page and writes snapshots
 * of it as PNG files. Sections enter the list while static objects are being constructed, and
 * sections() later hands them out sorted. A shot runs from shoot(), which borrows the components
 * and takes the image, to save(), which names the file after the section member as it stands at
 * that moment, so that member must be set first. Saved and skipped shots are noted in two lists,
 * while a failed write goes to the error stream.
 */
#include "Gallery.h"

#include "PluginProcessor.h"
#include "ui/Colours.h"
#include "ui/ScrollHost.h"

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

namespace gallery
{

namespace
{
    // A static inside the function exists from its first use. Sections in other source files
    // register during static initialisation, whose order across files is not fixed, so a plain
    // global vector might not be constructed yet.
    std::vector<const Section*>& registry()
    {
        static std::vector<const Section*> all;
        return all;
    }

    constexpr int margin = 16;
    constexpr int gap = 16;
}

Section::Section (const char* sectionName, Function sectionFunction)
    : name (sectionName), function (sectionFunction)
{
    registry().push_back (this);
}

std::vector<const Section*> sections()
{
    // Sorts a copy, since registration order depends on how the program was linked.
    auto all = registry();
    std::sort (all.begin(), all.end(), [] (auto* a, auto* b) { return juce::String (a->name) < juce::String (b->name); });
    return all;
}

void prepareBareDisplay()
{
   #if JUCE_LINUX
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        return;

    // Loaded at run time, so the tool needs no link to Xlib and carries on where the library is
    // absent.
    auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

    if (x11 == nullptr)
        return;

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    // The last argument of XInternAtom is "only if exists"; the 0 passed below makes the server
    // create a missing atom.
    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));

    if (openDisplay == nullptr || internAtom == nullptr)
        return;

    // Left open: the server forgets its atoms when its last client goes.
    if (auto* display = openDisplay (nullptr))
        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                            "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
            internAtom (display, name, 0);
   #endif
}

//==============================================================================
Gallery::Gallery (const juce::File& outputFolder)
    : lookAndFeel (kvui::Colours::reverb, kvui::Colours::cream), folder (outputFolder)
{
    folder.createDirectory();
}

// Defined here because the header only forward-declares the processor, and the unique_ptr needs
// the complete type to delete it.
Gallery::~Gallery() = default;

// The processor is built on the first call, so sections without bound controls don't pay for it.
// Controls bound to the returned tree must not outlive the gallery.
juce::AudioProcessorValueTreeState& Gallery::parameters()
{
    if (processor == nullptr)
        processor = std::make_unique<KorvaneNimbrelProcessor>();

    return processor->getParameters();
}

juce::File Gallery::fileFor (const juce::String& name) const
{
    return folder.getChildFile (section + "-" + name + ".png");
}

bool Gallery::shoot (const juce::String& name, std::initializer_list<juce::Component*> components,
                     juce::Component* hoverTarget)
{
    // The same page the editor puts its controls on, so every widget is seen on its real background.
    kvui::ScrollPage page;
    page.setLookAndFeel (&lookAndFeel);

    // x is where the next component goes. Three knobs of 104 by 116 sit at 16, 136 and 256 and
    // leave x at 376; taking off the last gap and adding the margin gives a page of 376 by 148, or
    // 752 by 296 image pixels at scale 2.
    int x = margin, height = 0;

    for (auto* c : components)
    {
        jassert (c->getParentComponent() == nullptr);
        page.addAndMakeVisible (c);
        c->setTopLeftPosition (x, margin);
        x += c->getWidth() + gap;
        height = juce::jmax (height, c->getHeight());
    }

    page.setSize (x - gap + margin, height + 2 * margin);

    // Has to run on every way out, so the components leave without a parent and can be shot again.
    const auto finish = [&page, components]
    {
        for (auto* c : components)
            page.removeChildComponent (c);

        page.setLookAndFeel (nullptr);
    };

    juce::Image image;

    if (hoverTarget != nullptr)
    {
        const auto hasDisplay = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;

        if (hasDisplay)
        {
            page.addToDesktop (0);
            page.setVisible (true);
        }

        // No peer means there is no display, or the window could not be opened.
        auto* peer = page.getPeer();

        if (peer == nullptr)
        {
            if (hasDisplay)
                page.removeFromDesktop();

            finish();
            skipped.add (section + "-" + name + " (hover needs a display)");
            return false;
        }

        const auto move = [peer] (juce::Point<float> position)
        {
            // The empty modifiers mean no button is held, so this counts as a move and not a drag.
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, {},
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
        };

        move (page.getLocalPoint (hoverTarget, hoverTarget->getLocalBounds().getCentre()).toFloat());
        const auto isHovered = hoverTarget->isMouseOverOrDragging();

        // Taken while the mouse is still on the target; the move below ends the hover state.
        if (isHovered)
            image = page.createComponentSnapshot (page.getLocalBounds(), true, scale);

        // Moves away while the peer still exists, so the hover doesn't linger into later shots.
        move (juce::MouseInputSource::offscreenMousePos);
        page.removeFromDesktop();

        if (! isHovered)
        {
            finish();
            skipped.add (section + "-" + name + " (the mouse did not reach it)");
            return false;
        }
    }
    else
    {
        image = page.createComponentSnapshot (page.getLocalBounds(), true, scale);
    }

    finish();
    return save (name, image);
}

bool Gallery::save (const juce::String& name, const juce::Image& image)
{
    const auto file = fileFor (name);
    // The stream would otherwise append to an existing file and leave the old picture in front.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;

    if (stream.openedOk() && png.writeImageToStream (image, stream))
    {
        written.add (file.getFileName());
        return true;
    }

    std::cerr << "gallery: could not write " << file.getFullPathName() << std::endl;
    return false;
}

} // namespace gallery
