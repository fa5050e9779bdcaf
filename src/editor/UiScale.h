#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace kvedit
{

/** The window scales a user can choose, in percent. */
inline constexpr std::array<int, 5> kUiScalePercents { 75, 100, 125, 150, 200 };

/** The choosable scale nearest to a percentage; 100 for anything that is no number. */
int nearestUiScalePercent (int percent) noexcept;

/** The user's window scale, one for every instance and format of the plug-in: kept in the user's
    configuration folder (Korvane/Nimbrel.settings), read again whenever a window opens, and
    passed to every open window of the process when it changes. Message thread only.
*/
class UiScaleSetting
{
public:
    /** The process-wide setting. */
    static UiScaleSetting& get();

    /** Reads the stored scale, keeping 100 % when there is none or it cannot be read. */
    void reload();

    int getPercent() const noexcept      { return percent; }

    /** Stores the scale (rounded to a choosable one) and tells every listener. */
    void setPercent (int newPercent);

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void uiScaleChanged (int percent) = 0;
    };

    void addListener (Listener* l)       { listeners.add (l); }
    void removeListener (Listener* l)    { listeners.remove (l); }

    /** Where the setting lives for this user. */
    static juce::File defaultFile();

private:
    UiScaleSetting() = default;

    int percent = 100;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (UiScaleSetting)
};

/** Keeps the setting in another file while it lives, so a test or a tool leaves the user's own
    setting alone.
*/
class ScopedUiScaleFile
{
public:
    explicit ScopedUiScaleFile (const juce::File&);
    ~ScopedUiScaleFile();

private:
    juce::File previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedUiScaleFile)
};

} // namespace kvedit
