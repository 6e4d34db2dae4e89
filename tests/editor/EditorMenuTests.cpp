/*
 * Checks the editor's menu without opening an editor: its entries and ids, the labels switch, the
 * paths of the user guides and the warning for a missing file. A menu is flattened into lines of
 * text, so one string comparison covers order, nesting, ids and ticks. The tests that touch files
 * run on a fake platform, whose scope object is created before anything asks for a folder. The
 * last test lets two processors share one presets folder and follows the labels setting through
 * the files from one to the other.
 */
#include "EditorMenu.h"
#include "FakePlatform.h"
#include "Identifiers.h"
#include "PluginProcessor.h"
#include "PresetStore.h"

#include <gtest/gtest.h>

namespace
{
struct Entry
{
    int id;
    juce::String text;
    bool enabled, ticked;
    juce::String path;   // sub-menus it lies in
};

// Walks the menu depth first and adds each parent before its children. The path grows by one name
// per level and is empty at the top, so English in print mode gets "/User Guide/Print Mode".
void collect (const juce::PopupMenu& menu, const juce::String& path, juce::Array<Entry>& entries)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        entries.add ({ item.itemID, item.text, item.isEnabled, item.isTicked, path });
        if (item.subMenu != nullptr)
            collect (*item.subMenu, path + "/" + item.text, entries);
    }
}

juce::String describe (const juce::PopupMenu& menu)
{
    juce::Array<Entry> entries;
    collect (menu, {}, entries);
    juce::StringArray lines;
    // One line per entry, as in "/User Guide/Print Mode/English #4". "disabled" and "ticked" are
    // added only where they apply, so a plain line also states that the entry is enabled and not
    // ticked.
    for (const auto& e : entries)
        lines.add (e.path + "/" + e.text + " #" + juce::String (e.id) + (e.enabled ? "" : " disabled")
                   + (e.ticked ? " ticked" : ""));
    return lines.joinIntoString ("\n");
}

// Reads the labels setting from a preset file itself, past any processor. A file that cannot be
// decoded and one without the setting give different words, so a failed comparison says which of
// the two it was.
juce::String labelsIn (const juce::File& presetFile)
{
    juce::MemoryBlock content;
    const auto xml = readPresetFile (presetFile, content);
    if (xml == nullptr)
        return "undecodable";
    for (auto* child : xml->getChildIterator())
        if (child->getStringAttribute ("id") == ids::glbl)
            return child->getStringAttribute ("value");
    return "missing";
}
} // namespace

TEST (EditorMenu, HoldsItsEntriesInOrderWithTheLabelsStateTicked)
{
    // Entries that only open a sub-menu have the id 0, the same number a dismissed menu returns,
    // so they can never be taken for a command.
    const juce::String expectedStart = "/About #1\n"
                                       "/User Guide #0\n"
                                       "/User Guide/Print Mode #0\n"
                                       "/User Guide/Print Mode/English #4\n"
                                       "/User Guide/Print Mode/German #6\n"
                                       "/User Guide/Print Mode/Japanese #8\n"
                                       "/User Guide/Dark Mode #0\n"
                                       "/User Guide/Dark Mode/English #11\n"
                                       "/User Guide/Dark Mode/German #13\n"
                                       "/User Guide/Dark Mode/Japanese #15\n";

    struct Case
    {
        int stored;
        const char* labels;
    };
    // Nothing stored (0) reads like on (2). The entry is ticked in all three cases, so its text,
    // not its tick, tells the state.
    for (auto c : { Case { 0, "Show Labels: ON" }, { 2, "Show Labels: ON" }, { 1, "Show Labels: OFF" } })
    {
        SCOPED_TRACE (c.stored);
        EXPECT_EQ (describe (editormenu::build (c.stored)),
                   expectedStart + "/" + c.labels + " #20 ticked\n/Set Default Size #19");
    }
}

TEST (EditorMenu, LabelsSwitchTurnsOnAndOffWithMissingCountingAsOn)
{
    // The first switch goes from missing or on to 1, and after that the value alternates between 1
    // and 2. It never returns to 0.
    EXPECT_EQ (editormenu::toggledShowLabels (0), 1);
    EXPECT_EQ (editormenu::toggledShowLabels (2), 1);
    EXPECT_EQ (editormenu::toggledShowLabels (1), 2);
}

TEST (EditorMenu, UserGuidesLieInTheFolderBesideThePresets)
{
    testplatform::ScopedFakePlatform fake;
    const auto documents = getDocumentsFolderForPresets();
    const auto paths = editormenu::userGuidePathsIn (documents);

    const char* suffixes[] = { "EN.pdf", "DE.pdf", "JA.pdf", "EN_D.pdf", "DE_D.pdf", "JA_D.pdf" };
    ASSERT_EQ (paths.size(), 6);
    for (int i = 0; i < 6; ++i)
    {
        const juce::File guide (paths[i]);
        EXPECT_EQ (guide.getFileName(), juce::String ("Q738 Tavenu User Guide-") + suffixes[i]);
        // The guides' folder is a sibling of the presets folder, so both have to move together.
        EXPECT_EQ (guide.getParentDirectory(), getPresetsFolder().getSiblingFile ("User Guides"));
        // Ties the two lists to each other: the position of a guide in the table must be the
        // position of its path, since an id is turned into an index and that index picks the path.
        EXPECT_EQ (editormenu::userGuideIndexFor (editormenu::userGuides()[(size_t) i].menuId), i);
    }
    // 19 is "Set Default Size", a valid menu id that is no guide.
    EXPECT_EQ (editormenu::userGuideIndexFor (19), -1);

    // The system's services name the same documents folder.
    PlatformServices system;
    EXPECT_EQ (system.getDocumentsFolder(), documents);
}

TEST (EditorMenu, OnlyAnExistingFileCountsAsAnOpenableGuide)
{
    testplatform::ScopedFakePlatform fake;
    const auto folder = fake.platform.getDocumentsFolder();
    const auto guide = folder.getChildFile ("guide.pdf");
    guide.replaceWithText ("%PDF-1.4");

    EXPECT_TRUE (editormenu::isOpenableGuide (guide.getFullPathName()));
    // Besides a missing file, an empty path, a folder and a bare file name are refused. The bare
    // name is refused although a file of that name exists in the folder, because only a full path
    // identifies it.
    EXPECT_FALSE (editormenu::isOpenableGuide ({}));
    EXPECT_FALSE (editormenu::isOpenableGuide (folder.getFullPathName()));
    EXPECT_FALSE (editormenu::isOpenableGuide (folder.getChildFile ("missing.pdf").getFullPathName()));
    EXPECT_FALSE (editormenu::isOpenableGuide ("guide.pdf"));
}

TEST (EditorMenu, MissingFileWarningIsTheWarningWindow)
{
    // The options are filled but never launched, so no window opens in this test.
    juce::DialogWindow::LaunchOptions options;
    editormenu::fillFileMissingWarning (options);

    EXPECT_EQ (options.dialogTitle, "WARNING");
    EXPECT_EQ (options.dialogBackgroundColour, juce::Colour (0xff555555));
    EXPECT_EQ (options.componentToCentreAround, nullptr);
    EXPECT_TRUE (options.escapeKeyTriggersCloseButton);
    EXPECT_TRUE (options.useNativeTitleBar);
    EXPECT_TRUE (options.resizable);

    auto* label = dynamic_cast<juce::Label*> (options.content.get());
    // The checks below use the pointer, so a different kind of content ends the test here.
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "File does not exist!");
    EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xfff5f5f5));
    EXPECT_EQ (label->getWidth(), 300);
    EXPECT_EQ (label->getHeight(), 200);
}

TEST (EditorMenu, ShowLabelsSwitchReachesEveryPresetAndEveryInstance)
{
    testplatform::ScopedFakePlatform fake;
    PluginProcessor first;
    {
        // A second preset file, saved with settings.
        first.setExtraSetting ("Warm", ids::presetname, ids::extraTag);
        juce::MemoryBlock blob;
        first.getStateInformation (blob);
        ASSERT_TRUE (first.presetsFolder.getChildFile ("Warm.Q738Preset").replaceWithData (blob.getData(), blob.getSize()));
    }
    PluginProcessor second;
    const auto presets = findPresetFiles (first.presetsFolder, {});
    ASSERT_EQ (presets.size(), 2);

    auto menuLabels = [] (PluginProcessor& p)
    {
        // Reads the Default preset again on each call instead of the processor's own copy. That is
        // how a switch made in one instance becomes visible in the other.
        const int stored = static_cast<int> (p.readExtraSettingFromDefaultPreset (ids::glbl, ids::extraTag));
        return editormenu::showLabelsText (stored);
    };
    EXPECT_EQ (menuLabels (second), "Show Labels: ON");

    first.hostNudge = false;
    editormenu::toggleShowLabels (first);
    for (const auto& f : presets)
        EXPECT_EQ (labelsIn (f), "1") << f.getFileName();
    // The instance that switched also updates its own copy, not just the files.
    EXPECT_EQ (static_cast<int> (first.getExtraSetting (ids::glbl, ids::extraTag)), 1);
    EXPECT_TRUE (first.hostNudge);
    EXPECT_EQ (menuLabels (second), "Show Labels: OFF");

    // The second instance never switched anything itself, yet it moves on to 2. It therefore
    // starts from the 1 that the first one stored.
    editormenu::toggleShowLabels (second);
    for (const auto& f : presets)
        EXPECT_EQ (labelsIn (f), "2") << f.getFileName();
    EXPECT_EQ (static_cast<int> (second.getExtraSetting (ids::glbl, ids::extraTag)), 2);
    EXPECT_EQ (menuLabels (first), "Show Labels: ON");
}
