#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

namespace kvedit
{

/** The integer setting of that name in the raw data of an XSETTINGS property (the protocol's
    _XSETTINGS_SETTINGS, in either byte order); nothing when the data holds no such integer or
    is cut short.
*/
std::optional<int> xsettingsInteger (const juce::MemoryBlock& data, const juce::String& name);

/** The scale the desktop asks its windows to be drawn at: on Linux the XSETTINGS
    "Gdk/WindowScalingFactor" a desktop serves, 1 where it serves none or elsewhere.

    The framework applies this to a Standalone's window itself but not inside a plug-in, where it
    expects the host to pass a content scale; a host that passes none is then drawn at 1:1 in a
    window the desktop has scaled.
*/
float desktopWindowScale();

/** Where desktopWindowScale learns the desktop's scale. */
using DesktopScaleSource = std::function<float()>;

/** Replaces the desktop lookup while it lives, so a test can give the editor any desktop. */
class ScopedDesktopScaleOverride
{
public:
    explicit ScopedDesktopScaleOverride (DesktopScaleSource source);
    ~ScopedDesktopScaleOverride();

private:
    DesktopScaleSource previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedDesktopScaleOverride)
};

} // namespace kvedit
