// Gallery sections for the parameter-bound controls and the guide's hint bar.

#include "Gallery.h"

#include "ui/ChoiceSegment.h"
#include "ui/HintBar.h"
#include "ui/Hints.h"
#include "ui/Knob.h"
#include "ui/Toggle.h"

namespace gallery
{

namespace
{
    // Takes the 0 to 1 value, not the parameter's plain one. The id must exist in the tree,
    // because the pointer is used as it comes.
    void setNormalised (Gallery& gallery, const char* id, float value)
    {
        gallery.parameters().getParameter (id)->setValueNotifyingHost (value);
    }

    // Returned as an owner because the shot only borrows raw pointers: the caller has to hold the
    // knob until shoot() returns.
    std::unique_ptr<kvui::Knob> makeKnob (Gallery& gallery, const char* id, const char* caption)
    {
        auto knob = std::make_unique<kvui::Knob> (gallery.parameters(), id, caption, juce::String());
        knob->setSize (104, 116);
        return knob;
    }

    void knobs (Gallery& gallery)
    {
        // The parameter tree belongs to the gallery and keeps its values between shots and
        // sections, so each value a picture depends on is set here instead of being left to the
        // defaults.
        setNormalised (gallery, "masterPreDelay", 0.0f);
        setNormalised (gallery, "masterReverbTime", 0.5f);
        setNormalised (gallery, "dryWet", 1.0f);
        setNormalised (gallery, "roomSize", 0.5f);
        setNormalised (gallery, "outputTrim", 0.7f);

        auto atMinimum = makeKnob (gallery, "masterPreDelay", "Pre-Delay");
        auto atMiddle = makeKnob (gallery, "masterReverbTime", "Decay");
        auto atMaximum = makeKnob (gallery, "dryWet", "Mix");
        gallery.shoot ("knob-positions", { atMinimum.get(), atMiddle.get(), atMaximum.get() });

        auto disabled = makeKnob (gallery, "roomSize", "Room Size");
        disabled->setEnabled (false);
        gallery.shoot ("knob-disabled", { disabled.get() });

        // The mouse rests on the face, so the look and feel draws its hover halo.
        auto hovered = makeKnob (gallery, "outputTrim", "Output");
        // The target is the slider inside the knob, not the knob itself; shoot() converts its
        // centre to page coordinates. Without a display this one shot is skipped.
        gallery.shoot ("knob-hovered", { hovered.get() }, &hovered->slider);
    }

    void toggles (Gallery& gallery)
    {
        setNormalised (gallery, "bypass", 1.0f);
        setNormalised (gallery, "zoneLink", 1.0f);
        setNormalised (gallery, "duckerOn", 0.0f);

        kvui::Toggle bypassOn (gallery.parameters(), "bypass", "BYPASS", "danger");
        kvui::Toggle linkOn (gallery.parameters(), "zoneLink", "ZONE LINK", "accent");
        kvui::Toggle duckerOff (gallery.parameters(), "duckerOn", "DUCKER", "accent");
        bypassOn.setSize (86, 32);
        linkOn.setSize (120, 30);
        duckerOff.setSize (120, 30);
        gallery.shoot ("toggles", { &bypassOn, &linkOn, &duckerOff });

        // The same control is shot twice. That works because shoot() takes its components off the
        // page again, so bypassOn has no parent when it is laid out the second time.
        setNormalised (gallery, "bypass", 0.0f);
        gallery.shoot ("toggle-bypass-off", { &bypassOn });
    }

    void segments (Gallery& gallery)
    {
        kvui::ChoiceSegment lfe (gallery.parameters(), "lfeMode", {});
        lfe.setSize (240, 30);

        setNormalised (gallery, "lfeMode", 0.0f);
        gallery.shoot ("lfe-mute", { &lfe });

        setNormalised (gallery, "lfeMode", 1.0f);
        gallery.shoot ("lfe-bypass", { &lfe });
    }

    void hintBars (Gallery& gallery)
    {
        // The language flag is shared beyond this bar, so it is saved here and put back at the
        // end. Starting from English makes the shot names below hold whatever the flag was before.
        const auto wasJapanese = kvui::guideJapanese();
        kvui::guideJapanese() = false;

        kvui::HintBar bar;
        bar.setSize (772, 30);
        bar.idleEn = "Hover any control to read what it does.";
        bar.idleJa = juce::String::fromUTF8 ("各コントロールにマウスを重ねると説明が表示されます。");
        kvui::hintFor ("dryWet", bar.hintEn, bar.hintJa);

        gallery.shoot ("hint-english", { &bar });

        // The longest text of the table runs into the ellipsis.
        kvui::hintFor ("clarityGuard", bar.hintEn, bar.hintJa);
        gallery.shoot ("hint-english-long", { &bar });

        // Calls the button's handler directly, so no mouse or display is needed. The shots rely on
        // the order of these clicks: the language button is clicked three times in all and the
        // guide button once, and each later picture builds on the state left before it.
        bar.languageButton.onClick();
        gallery.shoot ("hint-japanese-long", { &bar });

        kvui::hintFor ("dryWet", bar.hintEn, bar.hintJa);
        gallery.shoot ("hint-japanese", { &bar });

        // A composed zone text: the zone's name joined directly to the kind.
        kvui::hintFor ("surroundPreDelayL", bar.hintEn, bar.hintJa);
        gallery.shoot ("hint-japanese-zone", { &bar });

        // Both languages are cleared, which leaves the bar only its idle texts to show.
        bar.hintEn.clear();
        bar.hintJa.clear();
        gallery.shoot ("hint-japanese-idle", { &bar });

        bar.languageButton.onClick();
        bar.guideButton.onClick();
        gallery.shoot ("hint-guide-off", { &bar });

        bar.languageButton.onClick();
        gallery.shoot ("hint-guide-off-japanese", { &bar });

        kvui::guideJapanese() = wasJapanese;
    }

    // The three groups share one section and so one file name prefix. Their shot names must differ
    // from each other, or a later picture would replace an earlier one.
    void controls (Gallery& gallery)
    {
        knobs (gallery);
        toggles (gallery);
        segments (gallery);
    }

    const Section controlsSection ("controls", controls);
    const Section guideSection ("guide", hintBars);
}

} // namespace gallery
