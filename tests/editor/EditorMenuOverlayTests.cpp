/*
 * Drives a real editor through its menu results, its About overlay and its preset bar, and checks
 * what reaches the processor, the preset files and the faked operating system. Most tests call
 * handleMenuResult with an id, as if the menu had just closed, and one opens the real menu when an
 * X display is there. The overlay works in two steps: a request is recorded at once and applied at
 * the next overlay tick, which the tests trigger by calling timerCallback themselves. Preset
 * loading is similar, as the editor follows up on a load in its paint. Editors can be closed and
 * reopened on the same processor within a test.
 */
#include "EditorMenu.h"
#include "EditorTestSupport.h"
#include "FakePlatform.h"
#include "Identifiers.h"
#include "ImageCompare.h"

#include "BareXServer.h"  // after JUCE: Xlib's macros clash with its names

namespace
{
// The editor on a processor of its own, with the operating system replaced:
// the documents folder (and HOME with it) is a temporary folder, and no
// window, viewer or box opens.
struct EditorMenuFixture : public EditorFixture
{
    // As a member it is in place before SetUp creates the processor, and it is removed only after
    // TearDown has destroyed editor and processor. Both therefore live entirely on the fake
    // platform.
    testplatform::ScopedFakePlatform fake;

    juce::File guidesFolder() const
    {
        return fake.platform.root.getChildFile ("Documents/Orvane/Q738 Tavenu/User Guides");
    }

    static juce::MouseEvent clickAt (juce::Component& on, juce::Point<float> where)
    {
        // One time stamp serves as both event time and mouse-down time, and one position as both
        // places. That makes it a single click without a drag, with no modifier or button flags
        // set.
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), where, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &on, &on, now, where, now, 1, false };
    }

    static void writePng (const juce::Image& image, const juce::String& name)
    {
        testart::writePng (image, juce::File (juce::String (Q738_EDITOR_SNAPSHOT_DIR) + "/" + name));
    }
};

using EditorMenuResults = EditorMenuFixture;
using AboutOverlay = EditorMenuFixture;
using PresetBarInEditor = EditorMenuFixture;

// Tells whether all of the listed controls have the given visibility. A mixed state gives false
// for either value, so asking with false proves that each one is hidden, not merely that some are.
// It reads each component's own flag, which does not depend on a window being open.
bool allMainControlsVisible (PluginEditor& e, bool visible)
{
    for (auto* c : std::initializer_list<juce::Component*> { &e.menuButton, &e.pluginGUI, &e.irGraph, &e.plotterButton,
                                                            &e.hpfPosButton })
        if (c->isVisible() != visible)
            return false;
    return true;
}
} // namespace

//==============================================================================
TEST_F (EditorMenuResults, EachGuideOpensItsFileOrWarnsWhenItIsMissing)
{
    auto& editor = openEditor();
    // The folder must exist before the test can put guides into it.
    guidesFolder().createDirectory();

    struct Case
    {
        int id;
        const char* file;
    };
    // The ids are the ones the menu gives its guide entries. The first three are the print
    // versions and the last three the dark ones, marked by _D.
    const Case cases[] = { { 4, "EN.pdf" }, { 6, "DE.pdf" }, { 8, "JA.pdf" },
                           { 11, "EN_D.pdf" }, { 13, "DE_D.pdf" }, { 15, "JA_D.pdf" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto guide = guidesFolder().getChildFile (juce::String ("Q738 Tavenu User Guide-") + c.file);
        // Cleared for each guide so that the counts below start from zero. The lists of dialog
        // texts and sizes keep growing, which is why only their last entries are read.
        fake.platform.opened.clear();
        fake.platform.dialogs.clear();

        // Missing: the warning window, nothing opened.
        guide.deleteFile();
        editor.handleMenuResult (c.id);
        EXPECT_TRUE (fake.platform.opened.isEmpty());
        ASSERT_EQ (fake.platform.dialogs.size(), 1);
        EXPECT_EQ (fake.platform.dialogs[0], "WARNING");
        EXPECT_EQ (fake.platform.dialogTexts.getReference (fake.platform.dialogTexts.size() - 1), "File does not exist!");
        EXPECT_EQ (fake.platform.dialogContentSizes.getLast(), juce::Rectangle<int> (0, 0, 300, 200));
        EXPECT_TRUE (fake.platform.centredOnScreen.getLast());

        // A folder of that name is no guide either.
        guide.createDirectory();
        editor.handleMenuResult (c.id);
        EXPECT_TRUE (fake.platform.opened.isEmpty());
        // Two, because the count includes the warning for the missing file just before.
        EXPECT_EQ (fake.platform.dialogs.size(), 2);
        // The folder has to go before a file of the same name can be written.
        guide.deleteRecursively();

        // Present: handed to the opener as it is.
        guide.replaceWithText ("%PDF-1.4");
        editor.handleMenuResult (c.id);
        ASSERT_EQ (fake.platform.opened.size(), 1);
        EXPECT_EQ (fake.platform.opened[0], guide);
        // Still two: opening an existing guide adds no warning.
        EXPECT_EQ (fake.platform.dialogs.size(), 2);
    }
}

TEST_F (EditorMenuResults, SetDefaultSizeStoresTheWindowSizeAndNudgesTheHost)
{
    auto& editor = openEditor();
    editor.setSize (480, 1378);
    // Cleared after the resize, so that the check at the end can only be met by the menu result.
    processor->hostNudge = false;

    editor.handleMenuResult (editormenu::setDefaultSizeId);

    // The preset file holds the size as the text of a floating-point number, hence the ".0". The
    // running processor holds the same values, which are read as whole numbers below.
    EXPECT_EQ (processor->readExtraSettingFromDefaultPreset (ids::wwidth, ids::extraTag).toString(), "480.0");
    EXPECT_EQ (processor->readExtraSettingFromDefaultPreset (ids::wheight, ids::extraTag).toString(), "1378.0");
    EXPECT_EQ ((int) processor->getExtraSetting (ids::wwidth, ids::extraTag), 480);
    EXPECT_EQ ((int) processor->getExtraSetting (ids::wheight, ids::extraTag), 1378);
    EXPECT_TRUE (processor->hostNudge);
}

TEST_F (EditorMenuResults, ShowLabelsHidesAndShowsTheValueBoxesOfThisAndLaterEditors)
{
    auto& editor = openEditor();
    auto& mixLook = editor.pluginGUI.mixLook;
    // The presets folder is fresh, so no label setting is stored yet, and that counts as on.
    ASSERT_TRUE (mixLook.isShowingTextBox());

    editor.handleMenuResult (editormenu::showLabelsId);
    EXPECT_EQ (processor->readExtraSettingFromDefaultPreset (ids::glbl, ids::extraTag).toString(), "1");
    EXPECT_FALSE (mixLook.isShowingTextBox());
    EXPECT_TRUE (processor->hostNudge);

    // Another instance opens with the labels off.
    closeEditor();
    {
        PluginProcessor other;
        // Declared after its processor so that it is destroyed first, as an editor must not
        // outlive the processor it belongs to.
        std::unique_ptr<PluginEditor> otherEditor (dynamic_cast<PluginEditor*> (other.createEditor()));
        ASSERT_NE (otherEditor, nullptr);
        EXPECT_FALSE (otherEditor->pluginGUI.mixLook.isShowingTextBox());

        otherEditor->handleMenuResult (editormenu::showLabelsId);
        EXPECT_TRUE (otherEditor->pluginGUI.mixLook.isShowingTextBox());
    }
    // Read through the first processor although the other instance made the change, which shows
    // that both use the same preset file. The value went from nothing to 1 (off) and then to 2
    // (on).
    EXPECT_EQ (processor->readExtraSettingFromDefaultPreset (ids::glbl, ids::extraTag).toString(), "2");
}

TEST_F (EditorMenuResults, DismissedOrUnknownResultsDoNothing)
{
    auto& editor = openEditor();
    // Lets work queued by opening the editor finish first. Otherwise it could change the state
    // between the two snapshots and look like an effect of the menu.
    pump (150);
    processor->hostNudge = false;
    juce::MemoryBlock before;
    processor->getStateInformation (before);

    // 0 is what a pop-up menu returns when it is dismissed. 2 and 5 fall into gaps between the
    // menu's ids, while 119 and -1 lie outside their range.
    for (int id : { 0, 2, 5, 19 + 100, -1 })
        editor.handleMenuResult (id);

    juce::MemoryBlock after;
    processor->getStateInformation (after);
    // Comparing the whole saved state catches a change to any setting in it, not just to the ones
    // a test would think of.
    EXPECT_EQ (before, after);
    EXPECT_FALSE (processor->hostNudge);
    EXPECT_TRUE (fake.platform.dialogs.isEmpty());
    EXPECT_TRUE (fake.platform.opened.isEmpty());
    EXPECT_EQ (editor.versionWindow.showRequested, 0);
}

TEST_F (EditorMenuResults, MenuButtonOpensTheMenuAndALateResultFindsNoEditor)
{
    // The skip returns from the test, so nothing below runs without a display.
    if (! canOpenXDisplay())
        GTEST_SKIP() << "needs an X display: the menu is a window of its own";
    keepRunningOnXErrors();
    auto& editor = openEditor();
    // Written after the editor has opened. The menu text "Show Labels: OFF" further down therefore
    // shows that the value is looked up after that point.
    processor->writeExtraSettingToDefaultPreset (1, ids::glbl, ids::extraTag);

    // A menu window is modal while it is open, and is deleted some time after
    // it was dismissed: wait for each, as a loaded machine may take a while.
    const auto openMenus = [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); };
    const auto waitFor = [] (auto condition)
    {
        // The condition is tested before each 20 ms of pumping and given up after 3000 ms, which
        // makes 150 rounds at most. The helper does not report a timeout, so each call is followed
        // by a check of its own.
        for (int waited = 0; ! condition() && waited < 3000; waited += 20)
            pump (20);
    };

    editor.buttonClicked (&editor.menuButton);
    waitFor ([&] { return openMenus() > 0; });
    ASSERT_GT (openMenus(), 0);

    juce::StringArray texts;
    // The iterator does not enter sub-menus by default, so only the four top-level entries are
    // collected and the guides below "User Guide" are not.
    for (juce::PopupMenu::MenuItemIterator it (editor.menu); it.next();)
        texts.add (it.getItem().text);
    EXPECT_EQ (texts, juce::StringArray ({ "About", "User Guide", "Show Labels: OFF", "Set Default Size" }));

    // Closing the editor closes its menu; its late result finds no editor.
    closeEditor();
    // The editor is already destroyed here while its menu may still be closing. Pumping delivers
    // the menu's result in that state, which must not reach the deleted editor.
    waitFor ([&] { return openMenus() == 0; });
    EXPECT_EQ (openMenus(), 0);
}

//==============================================================================
TEST_F (AboutOverlay, ShowsAtTheNextTickOverABlurredSnapshotAndHidesOnAClick)
{
    auto& editor = openEditor();
    pump (300);
    auto& about = editor.versionWindow;
    EXPECT_EQ (editor.getTimerInterval (PluginEditor::overlayTimerId), 100);

    // A tick without a request must change nothing. The plain snapshot taken next is the reference
    // for the veiled one.
    editor.timerCallback (PluginEditor::overlayTimerId);
    EXPECT_EQ (about.appliedShowState, 0);
    EXPECT_FALSE (about.isVisible());
    const auto plain = editor.createComponentSnapshot (editor.getLocalBounds());

    // The box's texts are read afresh for each showing.
    processor->aboutSystemName = "stale";
    editor.handleMenuResult (editormenu::aboutId);
    // Between request and tick the controls are still visible, yet the snapshot already exists. It
    // has to be taken in this order, because the tick hides the controls that it should show.
    EXPECT_EQ (about.showRequested, 1);
    EXPECT_EQ (about.appliedShowState, 0);
    EXPECT_FALSE (about.isVisible());
    EXPECT_TRUE (allMainControlsVisible (editor, true));
    ASSERT_TRUE (editor.overlayImage.isValid());
    EXPECT_EQ (editor.overlayImage.getBounds(), editor.getLocalBounds());
    EXPECT_EQ (processor->aboutSystemName, juce::SystemStats::getOperatingSystemName());

    editor.timerCallback (PluginEditor::overlayTimerId);
    EXPECT_EQ (about.appliedShowState, 1);
    EXPECT_TRUE (about.isVisible());
    EXPECT_TRUE (allMainControlsVisible (editor, false));
    // Full width and half the height, starting a quarter of the way down.
    EXPECT_EQ (about.getBounds(), juce::Rectangle<int> (0, 172, 240, 344));

    // Above the box: the snapshot blurred and veiled, darker than the plain editor.
    const auto shown = editor.createComponentSnapshot (editor.getLocalBounds());
    writePng (shown, "about-overlay-1x.png");
    // The point lies above the box, whose top edge is at 172, so it shows only the blurred
    // background. The tolerance of 0.01 allows for rounding in the blend, and the last check makes
    // sure that the pixel did change.
    const auto veiled = shown.getPixelAt (120, 60), original = plain.getPixelAt (120, 60);
    EXPECT_LE (veiled.getBrightness(), original.getBrightness() + 0.01f);
    EXPECT_NE (shown.getPixelAt (120, 60), plain.getPixelAt (120, 60));

    // A click anywhere but on the link asks it away; the next tick hides it.
    editor.mouseDown (clickAt (editor, { 10.0f, 10.0f }));
    EXPECT_EQ (about.showRequested, 0);
    EXPECT_TRUE (about.isVisible());
    editor.timerCallback (PluginEditor::overlayTimerId);
    EXPECT_FALSE (about.isVisible());
    EXPECT_EQ (about.appliedShowState, 0);
    EXPECT_TRUE (allMainControlsVisible (editor, true));
}

TEST_F (AboutOverlay, SitsHalfSizeInTheCentreWithThePanelOpen)
{
    auto& editor = openEditor();
    editor.setSize (480, 1378);
    editor.handleMenuResult (editormenu::aboutId);
    editor.timerCallback (PluginEditor::overlayTimerId);
    writePng (editor.createComponentSnapshot (editor.getLocalBounds()), "about-overlay-2x.png");

    // The setting is stored in the processor, which survives the editor, so the next editor opens
    // with it. The reference to the first editor is invalid once that editor is closed, and only
    // the new one is used from there on.
    processor->setExtraSetting (2, ids::plotter, ids::extraTag);
    closeEditor();
    auto& wide = openEditor();
    // Being wider than high shows that the panel really is open. Without that, the bounds below
    // would be checked against the wrong layout.
    ASSERT_GT (wide.getWidth(), wide.getHeight());
    // The casts cut off fractions as integer bounds do: a height of 689 would give a top of 172
    // and a height of 344.
    EXPECT_EQ (wide.versionWindow.getBounds(),
               juce::Rectangle<int> ((int) (wide.getWidth() * 0.25f), (int) (wide.getHeight() * 0.25f),
                                     (int) (wide.getWidth() * 0.5f), (int) (wide.getHeight() * 0.5f)));
    wide.handleMenuResult (editormenu::aboutId);
    wide.timerCallback (PluginEditor::overlayTimerId);
    writePng (wide.createComponentSnapshot (wide.getLocalBounds()), "about-overlay-panel-open.png");
}

//==============================================================================
TEST_F (PresetBarInEditor, SitsAtTheTopOfTheStripAtEveryScale)
{
    auto& editor = openEditor();
    auto& bar = editor.pluginGUI.presetBar;
    EXPECT_EQ (bar.getParentComponent(), &editor.pluginGUI);
    // Index 0 is the back of the child order, so the other children are drawn over the bar where
    // they overlap.
    EXPECT_EQ (editor.pluginGUI.getIndexOfChildComponent (&bar), 0);
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (0, 2, 200, 19));
    editor.setSize (480, 1378);
    // Width and height double exactly, but the top edge goes from 2 to 5, so it cannot be derived
    // by doubling the smaller layout's value.
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (0, 5, 400, 38));
    // Relative to the bar: 90 on the left, 220 for the box and 90 on the right fill its width of
    // 400.
    EXPECT_EQ (bar.presetBox.getBounds(), juce::Rectangle<int> (90, 0, 220, 38));
}

TEST_F (PresetBarInEditor, LoadIsFollowedAtTheEditorsNextPaint)
{
    // A second preset with the meter mode on and a wide range.
    {
        // A separate processor produces the preset and is gone before the editor opens, so that
        // its settings can reach the editor only through the file. The file is the saved state,
        // byte for byte.
        PluginProcessor writer;
        writer.setExtraSetting (true, ids::iometermode, ids::extraTag);
        writer.setExtraSetting (8.0, ids::iirrange, ids::extraTag);
        writer.setExtraSetting (0, ids::presetindex, ids::extraTag);
        juce::MemoryBlock blob;
        writer.getStateInformation (blob);
        getPresetsFolder().getChildFile ("Wide.Q738Preset").replaceWithData (blob.getData(), blob.getSize());
    }

    auto& editor = openEditor();
    auto& bar = editor.pluginGUI.presetBar;
    pump (100);
    // The Default preset and the one just written.
    ASSERT_EQ (bar.presetBox.getNumItems(), 2);

    bar.comboLaf.loadOnChange = 1;
    // With the synchronous notification the change handler has run by the time the call returns,
    // so its effect can be checked on the next line.
    bar.presetBox.setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (editor.pluginGUI.presetLoaded, 1);
    processor->changedSinceLoad = true;   // what the re-prepare leaves when the marker timer runs

    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    {
        juce::Graphics g (image);
        // Calls paint directly instead of waiting for a repaint, which puts the follow-up work at
        // a known point. The checks right after it cover what paint does itself, while the slider
        // is read only after messages have been pumped.
        editor.paint (g);
    }
    EXPECT_EQ (bar.presetLoaded, 0);
    EXPECT_FALSE (processor->changedSinceLoad.load());
    EXPECT_FALSE ((bool) processor->getExtraSetting (ids::reddotstate, ids::extraTag));
    EXPECT_TRUE (editor.pluginGUI.meterIn.getToggleState());
    pump (100);
    EXPECT_EQ (editor.rangeSlider.getValue(), 8.0);
}
