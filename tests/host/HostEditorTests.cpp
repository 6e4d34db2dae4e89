// The plug-in's own window as a host shows it: real clicks through the X
// server's test extension and pictures read back from the screen, so that
// what is checked is what a user would see and do.

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "HostTestSupport.h"
#include "XTestDriver.h"

namespace
{
using hosttest::bundlePath;
using hosttest::writePng;

bool differs (juce::Colour a, juce::Colour b)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) > 24 || std::abs ((int) a.getGreen() - (int) b.getGreen()) > 24
        || std::abs ((int) a.getBlue() - (int) b.getBlue()) > 24;
}

// Share of the pixels of an area that differ between two pictures.
double changedShare (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());
    int changed = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            changed += differs (a.getPixelAt (x, y), b.getPixelAt (x, y)) ? 1 : 0;
    return area.isEmpty() ? 0.0 : (double) changed / (double) (area.getWidth() * area.getHeight());
}

// The bounding box of the pixels that differ.
juce::Rectangle<int> changedArea (const juce::Image& a, const juce::Image& b)
{
    int left = a.getWidth(), top = a.getHeight(), right = -1, bottom = -1;
    for (int y = 0; y < juce::jmin (a.getHeight(), b.getHeight()); ++y)
        for (int x = 0; x < juce::jmin (a.getWidth(), b.getWidth()); ++x)
            if (differs (a.getPixelAt (x, y), b.getPixelAt (x, y)))
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (left, top, right - left + 1, bottom - top + 1);
}

constexpr int mixIndex = 38;

// At the design size (240 x 689) the preset bar spans x 0 to 200 and y 2 to
// 21: its box is filled light grey right of the preset's name, and the
// modified marker is a red dot of 4 pixels in its top-left corner.
const juce::Point<int> presetBoxBackground { 120, 11 };
const juce::Colour presetBoxFill { 0xffc9c9c9 };
const juce::Point<int> markerCentre { 2, 4 };
const juce::Colour markerRed { 0xffff0000 };

// An instance with its editor on screen at the design size, and a second
// preset "Bright" (Mix 60) in the presets folder besides Default.
class HostEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! screen.isAvailable())
            GTEST_SKIP() << "needs an X display with the XTEST extension";

        writeBrightPreset();

        juce::PluginDescription description;
        ASSERT_TRUE (hosttest::scanBuiltBundle (formatManager, description));

        juce::String error;
        instance = formatManager.createPluginInstance (description, 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
        instance->setRateAndBufferSizeDetails (48000.0, 512);
        instance->prepareToPlay (48000.0, 512);

        keepRunningOnXErrors();
        editor.reset (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (0);
        keepRunningOnXErrors();
        editor->setVisible (true);

        // On the screen and painted (the preset box drawn in the bar's row),
        // with no modified marker in the bar's corner, and nothing moving.
        const bool shown = XTestDriver::pumpUntil ([&]
        {
            const auto now = screen.capture (editorArea());
            return ! differs (now.getPixelAt (presetBoxBackground.x, presetBoxBackground.y), presetBoxFill)
                && differs (now.getPixelAt (markerCentre.x, markerCentre.y), markerRed);
        });
        ASSERT_TRUE (shown) << "the editor was never painted on the screen";
        screen.settledCapture (editorArea());
    }

    void TearDown() override
    {
        editor.reset();
        instance.reset();
        XTestDriver::pump (100);
    }

    static void writeBrightPreset()
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                .getChildFile ("Orvane/Q738 Tavenu/Presets");
        folder.createDirectory();

        juce::XmlElement state ("Q738");
        auto* mix = state.createNewChildElement ("PARAM");
        mix->setAttribute ("id", "ov_q738_mix_sldr");
        mix->setAttribute ("value", 60.0);
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (state, blob);
        folder.getChildFile ("Bright.Q738Preset").replaceWithData (blob.getData(), blob.getSize());
    }

    juce::Rectangle<int> editorArea() const { return editor->getScreenBounds(); }

    // The editor and room for menus opening beside and below it.
    juce::Rectangle<int> shotArea() const { return editorArea().withSize (editorArea().getWidth() + 300, editorArea().getHeight()); }

    juce::Point<int> onEditor (int x, int y) const { return editorArea().getPosition() + juce::Point<int> (x, y); }

    juce::Image shot() { return screen.capture (shotArea()); }

    // Clicks a point of the editor that opens a popup (a window of its own),
    // writes the picture and returns where the popup lies in it.
    juce::Rectangle<int> openPopup (juce::Point<int> onEditorAt, const juce::String& pngName)
    {
        const auto closed = shot();
        const int windows = screen.countShownWindows();
        screen.click (onEditor (onEditorAt.x, onEditorAt.y));
        XTestDriver::pumpUntil ([&] { return screen.countShownWindows() > windows; });
        XTestDriver::pumpUntil ([&] { return ! XTestDriver::samePixels (shot(), closed); });
        const auto open = screen.settledCapture (shotArea());
        writePng (open, pngName);
        return changedArea (closed, open);
    }

    void clickInShot (juce::Point<int> where) { screen.click (shotArea().getPosition() + where); }

    XTestDriver screen;
    juce::AudioPluginFormatManager formatManager;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// At the design size (240 x 689) the menu button's centre lies at (224, 11)
// and the preset box spans x 45 to 155 in the bar's row, y 2 to 21.
const juce::Point<int> menuButtonCentre { 224, 11 };
const juce::Point<int> presetBoxCentre { 100, 11 };
} // namespace

TEST_F (HostEditor, OpensAtTheDesignSize)
{
    EXPECT_EQ (editor->getWidth(), 240);
    EXPECT_EQ (editor->getHeight(), 689);
    writePng (screen.capture (editorArea()), "host-editor.png");
}

TEST_F (HostEditor, MenuOpensAndAboutShowsAndHides)
{
    const auto before = shot();

    // The menu opens at the pointer.
    const auto menuArea = openPopup (menuButtonCentre, "host-menu-open.png");
    ASSERT_FALSE (menuArea.isEmpty());
    EXPECT_GT (menuArea.getHeight(), 60) << menuArea.toString();
    EXPECT_GE (menuArea.getBottom(), menuButtonCentre.y + 60);

    // "About" is its first entry.
    const auto local = editorArea().withZeroOrigin();
    clickInShot ({ menuButtonCentre.x + 30, menuArea.getY() + 12 });
    XTestDriver::pumpUntil ([&] { return changedShare (before, shot(), local) > 0.3; });
    const auto about = shot();
    writePng (screen.capture (editorArea()), "host-about-overlay.png");
    EXPECT_GT (changedShare (before, about, local), 0.3) << "the overlay covers the editor";

    // A click outside the link hides it again.
    screen.click (onEditor (20, 100));
    XTestDriver::pumpUntil ([&] { return changedShare (before, shot(), local) < 0.02; });
    const auto after = shot();
    EXPECT_LT (changedShare (before, after, local), 0.02);
}

TEST_F (HostEditor, PresetChosenInTheListReachesTheHostsParameters)
{
    auto* mix = instance->getParameters()[mixIndex];
    ASSERT_NE (mix, nullptr);
    EXPECT_NEAR (mix->getValue(), 0.0f, 1e-4f);

    // The list opens under the box: Default, then Bright, one box height each.
    const auto listArea = openPopup (presetBoxCentre, "host-preset-list-open.png");
    ASSERT_FALSE (listArea.isEmpty());
    ASSERT_GT (listArea.getBottom(), 21 + 30) << listArea.toString();

    const int itemHeight = 19;
    const int brightY = juce::jmax (listArea.getY(), 21) + itemHeight + itemHeight / 2;
    clickInShot ({ presetBoxCentre.x, brightY });
    XTestDriver::pumpUntil ([&] { return std::abs (mix->getValue() - 0.6f) < 1e-3f; });

    EXPECT_NEAR (mix->getValue(), 0.6f, 1e-3f) << mix->getText (mix->getValue(), 20);
    writePng (screen.capture (editorArea()), "host-preset-chosen.png");
}
