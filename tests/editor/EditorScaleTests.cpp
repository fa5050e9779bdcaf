// The user's window scale: the window and its limits grow with it, the page is drawn afresh at
// the screen's resolution (not stretched), a host's own scale multiplies it, and the setting is
// one for every window of the plug-in, kept across sessions.

#include "EditorTestSupport.h"

namespace
{
    class EditorScale : public kvtest::EditorTest
    {
    protected:
        // A screen that fits the expanded page at twice its size.
        EditorScale()   { userArea = juce::Rectangle<int> (0, 0, 3840, 2160); }

        // The framework's global scale outlives the editor; the next test starts without one.
        void TearDown() override
        {
            EditorTest::TearDown();
            juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        }

        /** What the window shows, one image pixel per screen pixel. */
        static juce::Image shoot (juce::Component& c)
        {
            return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f).convertedToFormat (juce::Image::ARGB);
        }

        /** Pixels whose colour differs by more than a rounding step. */
        static int differingPixels (const juce::Image& a, const juce::Image& b)
        {
            int count = 0;

            for (int y = 0; y < juce::jmin (a.getHeight(), b.getHeight()); ++y)
                for (int x = 0; x < juce::jmin (a.getWidth(), b.getWidth()); ++x)
                {
                    const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);

                    if (std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue()) > 6)
                        ++count;
                }

            return count;
        }
    };
}

TEST_F (EditorScale, TheWindowAndItsLimitsGrowWithTheScaleAndThePageStaysSharp)
{
    struct Case { int percent; bool expanded; int width, height; };

    const Case cases[] = {
        { 150, false, 1590, 693 },
        { 200, false, 2120, 924 },
        { 150, true, 1980, 1278 },
        { 200, true, 2640, 1704 },
        { 75, true, 990, 639 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.percent) + (c.expanded ? " %, expanded" : " %, compact"));
        processor.setUiExpanded (c.expanded);
        auto& e = openEditor();
        e.setUiScale (c.percent);

        EXPECT_EQ (c.percent, e.getUiScale());
        EXPECT_EQ (juce::Rectangle<int> (c.width, c.height), e.getLocalBounds());

        auto* constrainer = e.getConstrainer();
        ASSERT_NE (nullptr, constrainer);
        const auto scale = (float) c.percent / 100.0f;
        EXPECT_EQ (juce::roundToInt (760 * scale), constrainer->getMinimumWidth());
        EXPECT_EQ (juce::roundToInt (300 * scale), constrainer->getMinimumHeight());
        EXPECT_EQ (juce::roundToInt (2400 * scale), constrainer->getMaximumWidth());
        EXPECT_EQ (juce::roundToInt (1800 * scale), constrainer->getMaximumHeight());

        // The window at one pixel per screen pixel shows what the page draws at the scale's own
        // resolution: rendered afresh, where a stretched 1:1 picture would blur every edge.
        auto* page = all<kvui::ScrollPage> (e).getFirst();
        ASSERT_NE (nullptr, page);
        const auto window = shoot (e);
        const auto sharp = page->createComponentSnapshot (page->getLocalBounds(), true, scale).convertedToFormat (juce::Image::ARGB);
        const auto stretched = page->createComponentSnapshot (page->getLocalBounds(), true, 1.0f)
                                   .rescaled (sharp.getWidth(), sharp.getHeight(), juce::Graphics::highResamplingQuality)
                                   .convertedToFormat (juce::Image::ARGB);

        const auto area = window.getWidth() * window.getHeight();
        EXPECT_LT (differingPixels (window, sharp), area / 1000) << "the window is not the page drawn at the scale";
        EXPECT_GT (differingPixels (window, stretched), area / 50) << "the check cannot tell a stretched page";
    }
}

TEST_F (EditorScale, AHostsContentScaleMultipliesTheUsersWithoutReplacingIt)
{
    auto& e = openEditor();
    e.setUiScale (150);

    // As the framework's VST3 and LV2 wrappers do: the editor sits in their window and is scaled.
    juce::Component hostWindow;
    hostWindow.addAndMakeVisible (e);
    e.setScaleFactor (2.0f);
    const auto onScreen = hostWindow.getLocalArea (&e, e.getLocalBounds());

    EXPECT_EQ (150, e.getUiScale());
    EXPECT_EQ (juce::Rectangle<int> (1060 * 3, 462 * 3), onScreen.withZeroOrigin());

    // The user's choice made later still applies under the host's.
    e.setUiScale (100);
    EXPECT_EQ (juce::Rectangle<int> (1060 * 2, 462 * 2), hostWindow.getLocalArea (&e, e.getLocalBounds()).withZeroOrigin());
    hostWindow.removeChildComponent (&e);
}

TEST_F (EditorScale, InAPlugInTheDesktopsScaleAppliesUntilTheHostPassesItsOwn)
{
    // The framework scales a Standalone's windows by the desktop's factor but leaves it to the
    // plug-in otherwise: there the page follows the desktop until the host passes a scale.
    auto& desktop = juce::Desktop::getInstance();
    desktopScale = 2.0f;

    auto& e = openEditor();
    e.setUiScale (150);
    EXPECT_FLOAT_EQ (2.0f, desktop.getGlobalScaleFactor());
    EXPECT_EQ (juce::Rectangle<int> (1590, 693), e.getLocalBounds()) << "the window in the desktop's units";

    // A host's own content scale takes the desktop's place rather than multiplying it.
    e.setScaleFactor (2.0f);
    EXPECT_FLOAT_EQ (1.0f, desktop.getGlobalScaleFactor());
    e.setScaleFactor (1.0f);
    EXPECT_FLOAT_EQ (2.0f, desktop.getGlobalScaleFactor()) << "a host that passes 1 passes no scale";
    closeEditor();

    // A Standalone's window the framework scales by the desktop itself.
    desktop.setGlobalScaleFactor (1.0f);
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    KorvaneNimbrelProcessor standalone;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    std::unique_ptr<juce::AudioProcessorEditor> alone (standalone.createEditorIfNeeded());
    EXPECT_FLOAT_EQ (1.0f, desktop.getGlobalScaleFactor());
    standalone.editorBeingDeleted (alone.get());
}

TEST (DesktopScale, ReadsTheScalingFactorFromXSettingsInEitherByteOrder)
{
    // One string and one integer setting, laid out as the protocol has them.
    const auto settings = [] (bool bigEndian, const char* integerName, juce::uint32 value)
    {
        juce::MemoryOutputStream out;
        const auto card32 = [&] (juce::uint32 v) { bigEndian ? out.writeIntBigEndian ((int) v) : out.writeInt ((int) v); };
        const auto card16 = [&] (juce::uint16 v) { bigEndian ? out.writeShortBigEndian ((short) v) : out.writeShort ((short) v); };
        const auto text = [&] (const char* t)
        {
            const auto length = std::strlen (t);
            out.write (t, length);

            for (auto pad = length; pad % 4 != 0; ++pad)
                out.writeByte (0);
        };

        out.writeByte (bigEndian ? 1 : 0);
        out.writeByte (0); out.writeByte (0); out.writeByte (0);
        card32 (7);     // serial
        card32 (2);     // settings

        out.writeByte (1); out.writeByte (0);
        card16 ((juce::uint16) std::strlen ("Net/ThemeName"));
        text ("Net/ThemeName");
        card32 (3);
        card32 ((juce::uint32) std::strlen ("Adwaita"));
        text ("Adwaita");

        out.writeByte (0); out.writeByte (0);
        card16 ((juce::uint16) std::strlen (integerName));
        text (integerName);
        card32 (5);
        card32 (value);

        return out.getMemoryBlock();
    };

    for (const auto bigEndian : { false, true })
    {
        EXPECT_EQ (std::optional<int> (2), kvedit::xsettingsInteger (settings (bigEndian, "Gdk/WindowScalingFactor", 2), "Gdk/WindowScalingFactor")) << bigEndian;
        EXPECT_EQ (std::nullopt, kvedit::xsettingsInteger (settings (bigEndian, "Gdk/UnscaledDPI", 2), "Gdk/WindowScalingFactor")) << bigEndian;
    }

    // Cut anywhere, the data reads as nothing rather than past its end.
    const auto whole = settings (false, "Gdk/WindowScalingFactor", 2);

    for (size_t size = 0; size < whole.getSize(); ++size)
        EXPECT_EQ (std::nullopt, kvedit::xsettingsInteger (juce::MemoryBlock (whole.getData(), size), "Gdk/WindowScalingFactor")) << size;
}

TEST_F (EditorScale, OneSettingForEveryWindowKeptInTheUsersFile)
{
    auto& e = openEditor();
    EXPECT_EQ (100, e.getUiScale()) << "no setting yet";

    // A second instance's window, open at the same time, follows at once.
    KorvaneNimbrelProcessor other;
    std::unique_ptr<juce::AudioProcessorEditor> otherEditor (other.createEditorIfNeeded());
    auto* second = dynamic_cast<KorvaneNimbrelEditor*> (otherEditor.get());
    ASSERT_NE (nullptr, second);

    e.setUiScale (125);
    EXPECT_EQ (125, second->getUiScale());
    EXPECT_EQ (juce::Rectangle<int> (1325, 578), second->getLocalBounds());
    other.editorBeingDeleted (otherEditor.get());
    otherEditor.reset();

    // The file is what another process reads when its window opens.
    EXPECT_TRUE (scaleFile.getFile().loadFileAsString().contains ("uiScale=\"125\""));
    closeEditor();
    kvedit::UiScaleSetting::get().reload();
    EXPECT_EQ (125, openEditor().getUiScale());

    // Whatever the file holds, the scale is one of the five.
    struct Case { const char* contents; int percent; };

    const Case cases[] = {
        { "<NIMBRELSETTINGS uiScale=\"160\"/>", 150 },
        { "<NIMBRELSETTINGS uiScale=\"-3\"/>", 75 },
        { "<NIMBRELSETTINGS uiScale=\"oops\"/>", 100 },
        { "<NIMBRELSETTINGS uiScale=\"1e999\"/>", 100 },
        { "<NIMBRELSETTINGS/>", 100 },
        { "<OTHER uiScale=\"200\"/>", 100 },
        { "not xml at all", 100 },
    };

    for (const auto& c : cases)
    {
        closeEditor();
        ASSERT_TRUE (scaleFile.getFile().replaceWithText (c.contents));
        EXPECT_EQ (c.percent, openEditor().getUiScale()) << c.contents;
    }

    // The menu offers the five, the current one ticked; each item's result is its percentage.
    auto& current = openEditor();
    current.setUiScale (200);
    juce::Array<int> offered;

    const auto menu = current.createUiScaleMenu();

    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
    {
        if (item.getItem().isSectionHeader)
            continue;

        offered.add (item.getItem().itemID);
        EXPECT_EQ (item.getItem().itemID == 200, item.getItem().isTicked) << item.getItem().text;
    }

    EXPECT_EQ (juce::Array<int> ({ 75, 100, 125, 150, 200 }), offered);
}
