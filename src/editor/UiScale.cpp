/*
 * Keeps the window's scale as one process-wide percentage, snapped to the offered choices and
 * stored as an attribute in an XML settings file. Loading starts from 100 and replaces it only
 * with a readable number, while setting snaps, tries to save and then tells the listeners. Both go
 * through the same file lookup, which a scoped override can redirect.
 */
#include "UiScale.h"

#include "NumberScanner.h"

#include <cmath>

namespace kvedit
{

namespace
{
    const juce::Identifier settingsTag ("NIMBRELSETTINGS");
    const juce::Identifier uiScaleAttribute ("uiScale");

    juce::File& fileOverride()
    {
        static juce::File file;
        return file;
    }

    juce::File settingsFile()
    {
        return fileOverride() != juce::File() ? fileOverride() : UiScaleSetting::defaultFile();
    }
}

int nearestUiScalePercent (int percent) noexcept
{
    auto nearest = 100;

    // The strict comparison lets a tie keep the earlier candidate, and 100 is the first one.
    for (auto choice : kUiScalePercents)
        if (std::abs (choice - percent) < std::abs (nearest - percent))
            nearest = choice;

    return nearest;
}

UiScaleSetting& UiScaleSetting::get()
{
    static UiScaleSetting setting;
    return setting;
}

juce::File UiScaleSetting::defaultFile()
{
    auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

   #if JUCE_MAC
    folder = folder.getChildFile ("Application Support");
   #endif

    return folder.getChildFile ("Korvane").getChildFile ("Nimbrel.settings");
}

void UiScaleSetting::reload()
{
    percent = 100;

    // A missing, damaged or foreign file leaves the window at its own size.
    if (const auto xml = juce::parseXMLIfTagMatches (settingsFile(), settingsTag.toString()))
    {
        const auto text = xml->getStringAttribute (uiScaleAttribute).toStdString();

        // The bound keeps the rounded value within int range and also rejects NaN, for which the
        // comparison is false; 124.6 would go on as 125.
        if (const auto value = kvnb::scanNumber (text); value.has_value() && std::abs (*value) < 1.0e6)
            percent = nearestUiScalePercent ((int) std::lround (*value));
    }
}

void UiScaleSetting::setPercent (int newPercent)
{
    percent = nearestUiScalePercent (newPercent);

    // Other settings that later share the file keep their values.
    const auto file = settingsFile();
    auto xml = juce::parseXMLIfTagMatches (file, settingsTag.toString());

    if (xml == nullptr)
        xml = std::make_unique<juce::XmlElement> (settingsTag);

    xml->setAttribute (uiScaleAttribute, percent);

    // Nothing to report when the folder cannot be written: the scale still holds for this session.
    if (file.getParentDirectory().createDirectory())
        xml->writeTo (file);

    listeners.call ([this] (Listener& l) { l.uiScaleChanged (percent); });
}

ScopedUiScaleFile::ScopedUiScaleFile (const juce::File& file)
    : previous (std::exchange (fileOverride(), file))
{
    // Switching the file alone would leave the old percentage in memory, so it is read again here
    // and once more on restoring.
    UiScaleSetting::get().reload();
}

ScopedUiScaleFile::~ScopedUiScaleFile()
{
    fileOverride() = previous;
    UiScaleSetting::get().reload();
}

} // namespace kvedit
