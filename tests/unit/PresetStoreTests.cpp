/*
 * Runs the processor and the preset functions against real files under a temporary home folder and
 * checks, mostly byte for byte, what they leave on disk. Tests usually write hand-made state blobs
 * first and then construct a PluginProcessor, because its construction lists the folder, brings
 * stored names and indexes up to date and loads the start preset into both slots. The mix value
 * serves as the mark that tells which preset was loaded. Later tests bring in pipes, devices,
 * links, failing writes, two processors at once and large folders. HOME, the file size limit and
 * signal handling belong to the whole process, so the fixture and the helper classes put them back
 * when they are done.
 */
#include <gtest/gtest.h>

#include "Identifiers.h"
#include "ParameterTable.h"
#include "PluginProcessor.h"
#include "ProcessorTestAccess.h"
#include "PresetStore.h"
#include "WideState.h"
#include "FinishWithin.h"
#include "TestHelpers.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>

namespace
{
// The single space after the declaration counts. Rewritten files are compared with hand-made blobs
// byte for byte, so this text has to match what the processor writes.
const juce::String header { "<?xml version=\"1.0\" encoding=\"UTF-8\"?> " };

// A state blob made by hand: magic, little-endian length, the text, a 0 byte.
juce::MemoryBlock blobOf (const juce::String& xmlBody)
{
    // The length is in UTF-8 bytes, not characters, and leaves out the closing 0: a text of 100
    // bytes makes a blob of 4 + 4 + 100 + 1 = 109.
    const auto text = header + xmlBody;
    const auto length = text.getNumBytesAsUTF8();
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt (static_cast<int> (length));
    out.write (text.toRawUTF8(), length);
    out.writeByte (0);
    return out.getMemoryBlock();
}

// The value is pasted in as text, without XML escaping. Tests that compare bytes pass it in the
// form the processor writes, such as "5.0".
juce::String mixParam (const juce::String& value)
{
    return "<PARAM id=\"" + ids::mix + "\" value=\"" + value + "\"/>";
}

juce::String extra (const juce::String& key, const juce::String& value)
{
    return "<EXTRA id=\"" + key + "\" value=\"" + value + "\"/>";
}

juce::String state (const juce::String& children) { return "<Q738>" + children + "</Q738>"; }

// A missing file and an empty one both give an empty block, so tests that care about the
// difference ask for existence as well.
juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

// Cuts a fixed number of characters, so each file in the list must carry the preset extension.
juce::StringArray namesOf (const juce::Array<juce::File>& list)
{
    juce::StringArray names;
    for (const auto& file : list)
        names.add (file.getFileName().dropLastCharacters (ids::presetExtensionLength));
    return names;
}

float mixOf (PluginProcessor& p) { return p.apvts.getRawParameterValue (ids::mix)->load(); }

// Every test gets a home folder of its own, so every processor it makes works
// on a presets folder of its own; the previous home comes back afterwards.
class PresetStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old value is copied into a string, as the pointer from getenv may not outlive the
        // setenv that follows. No value means HOME was not set at all, which is not the same as
        // set to nothing.
        if (const char* previous = std::getenv ("HOME"))
            savedHome = previous;
        ::setenv ("HOME", home.folder.getFullPathName().toRawUTF8(), 1);
    }

    // Runs after the test body, when the processors made there are gone. A HOME that was unset
    // goes back to unset.
    void TearDown() override
    {
        if (savedHome.has_value())
            ::setenv ("HOME", savedHome->c_str(), 1);
        else
            ::unsetenv ("HOME");
    }

    // Spelled out here instead of asking getPresetsFolder, so that the tests also notice when the
    // processor looks somewhere else.
    juce::File folder() const { return home.folder.getChildFile ("Documents/Orvane/Q738 Tavenu/Presets"); }
    juce::File preset (const juce::String& name) const { return folder().getChildFile (name + ids::presetExtension); }

    void writePreset (const juce::String& name, const juce::MemoryBlock& content) const
    {
        folder().createDirectory();
        const auto file = preset (name);
        // appendData adds to what is there, so an earlier file of that name has to go first. This
        // also replaces a link by a plain file instead of writing through it.
        file.deleteFile();
        // Appending no bytes would make no file, so an empty preset is created explicitly.
        if (! content.isEmpty())
            file.appendData (content.getData(), content.getSize());
        else
            file.create();
    }

    // Hidden files are found too, so a temporary file left behind changes the counts the tests
    // compare.
    juce::Array<juce::File> filesOnDisk() const
    {
        return folder().findChildFiles (juce::File::findFiles, false, "*");
    }

    testutil::TempFolder home;
    std::optional<std::string> savedHome;
};
} // namespace

//==============================================================================
TEST_F (PresetStore, FolderIsUnderTheUsersDocumentsFolder)
{
    EXPECT_EQ (getPresetsFolder(), folder());

    // An XDG documents folder elsewhere is followed.
    home.folder.getChildFile ("Docs").createDirectory();
    // create also makes the missing .config folder, which writing the text alone would not do.
    home.folder.getChildFile (".config/user-dirs.dirs").create();
    home.folder.getChildFile (".config/user-dirs.dirs").replaceWithText ("XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    EXPECT_EQ (getPresetsFolder(), home.folder.getChildFile ("Docs/Orvane/Q738 Tavenu/Presets"));
}

TEST_F (PresetStore, FreshFolderGetsDefaultWithDeclaredDefaults)
{
    // The folder must not exist yet: the processor has to make both the folder and the preset in
    // it.
    ASSERT_FALSE (folder().exists());
    PluginProcessor p;

    const auto files = filesOnDisk();
    ASSERT_EQ (files.size(), 1);
    EXPECT_EQ (files[0].getFileName(), "Default.Q738Preset");
    ASSERT_EQ (internals (p).presetList.size(), 1);
    EXPECT_EQ (internals (p).presetList[0], files[0]);

    const auto content = contentOf (files[0]);
    const auto xml = decodeStateBlob (content.getData(), (int) content.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Q738");

    int params = 0, extras = 0;
    for (auto* child : xml->getChildIterator())
    {
        if (child->hasTagName (ids::paramTag))
        {
            ++params;
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (
                p.apvts.getParameter (child->getStringAttribute ("id")));
            ASSERT_NE (parameter, nullptr) << child->getStringAttribute ("id");
            // The file holds plain values, not normalised ones, so the declared default is
            // converted before it is compared.
            EXPECT_NEAR (child->getDoubleAttribute ("value"),
                         parameter->convertFrom0to1 (parameter->getDefaultValue()), 1e-6)
                << child->getStringAttribute ("id");
        }
        else
        {
            ++extras;
            EXPECT_TRUE (child->hasTagName (ids::extraTag));
            EXPECT_EQ (child->getStringAttribute ("id"), ids::presetname);
            EXPECT_EQ (child->getStringAttribute ("value"), "Default");
        }
    }
    EXPECT_EQ (params, 41);
    EXPECT_EQ (extras, 1);   // the name; an index is never added

    // The processor started from it: both slots hold the same start state.
    EXPECT_EQ (p.getExtraSetting (ids::presetname, ids::extraTag).toString(), "Default");
    EXPECT_FALSE (p.stateBlockA.isEmpty());
    // The slots must equal each other and the file itself, so saving the restored state gives back
    // the same bytes.
    EXPECT_EQ (p.stateBlockA, p.stateBlockB);
    EXPECT_EQ (p.stateBlockA, content);
    EXPECT_EQ (p.stateSlotFlag, 0);
}

TEST_F (PresetStore, StartUpOrdersAndSyncsEveryFile)
{
    // Written in a scrambled order; the expected order puts Default first,
    // digits before letters, a leading part before the longer key and "_"
    // after every letter, all regardless of case.
    const juce::StringArray scrambled { "x_a", "b", "Preset 2", "9", "Banana", "Default", "_z", "My.Song",
                                        "A", "xa", "Z", "10", "apple", "c", "Preset" };
    // "xa" comes before "x_a" because letters are compared as capitals, and "_" has a higher code
    // than "Z". "10" comes before "9" because digits are compared one by one, not as numbers.
    const juce::StringArray expected { "Default", "10", "9", "A", "apple", "b", "Banana", "c", "My.Song",
                                       "Preset", "Preset 2", "xa", "x_a", "Z", "_z" };

    for (int i = 0; i < scrambled.size(); ++i)
    {
        // Three shapes: a stale index and no name, a stale index and a stale
        // name, no index and no name.
        const auto& name = scrambled[i];
        // The place in the scrambled list becomes the mix value, so a file whose content was
        // swapped with another's would show up even if its name and index were right.
        juce::String children = mixParam (juce::String (i) + ".0");
        if (i % 3 != 2)
            children << extra (ids::presetindex, "99");
        if (i % 3 == 1)
            children << extra (ids::presetname, "Old name");
        writePreset (name, blobOf (state (children)));
    }

    PluginProcessor p;
    EXPECT_EQ (namesOf (internals (p).presetList), expected);
    // Same number of files as before: nothing was added, and no temporary file was left over.
    EXPECT_EQ (filesOnDisk().size(), expected.size());

    for (int position = 0; position < expected.size(); ++position)
    {
        const auto& name = expected[position];
        const int i = scrambled.indexOf (name);
        juce::String children = mixParam (juce::String (i) + ".0");
        // An index is updated where the file has one but not added where it has none, while a name
        // is there afterwards in all cases. "b" was i = 1 and is now at position 5, so it holds
        // "5.0" and "b"; "Preset 2" was i = 2 and gets just its name.
        if (i % 3 != 2)
            children << extra (ids::presetindex, juce::String (position) + ".0");
        children << extra (ids::presetname, name);

        EXPECT_EQ (contentOf (preset (name)), blobOf (state (children))) << name;
    }

    // The start state is Default's.
    EXPECT_EQ (mixOf (p), (float) scrambled.indexOf ("Default"));
}

// Tests the two steps without any files on disk. Sorting leaves entry 0 out, so the Default preset
// has to be moved there beforehand; without one, whatever came first keeps the first place.
TEST_F (PresetStore, OrderingFunctionsOnLists)
{
    auto list = [] (const juce::StringArray& names)
    {
        juce::Array<juce::File> files;
        for (const auto& n : names)
            files.add (juce::File ("/presets").getChildFile (n + ids::presetExtension));
        return files;
    };

    // clang-format off
    struct Case { juce::StringArray in, out; };
    const Case cases[] = {
        { { "b", "A", "Default", "c" }, { "Default", "A", "b", "c" } },
        { { "b", "default", "a" },      { "default", "a", "b" } },   // the name matched regardless of case
        { { "b", "a" },                 { "b", "a" } },               // two entries stay as they are
        { { "b" },                      { "b" } },
        { {},                           {} },
        { { "z", "y", "x" },            { "z", "x", "y" } },          // no Default: entry 0 stays
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_EQ (namesOf (sortPresetsByName (moveDefaultPresetFirst (list (c.in)))), c.out)
            << c.in.joinIntoString (",");
}

TEST_F (PresetStore, StartPresetFollowsTheStoredIndex)
{
    writePreset ("Default", blobOf (state (mixParam ("5.0"))));
    writePreset ("A", blobOf (state (mixParam ("10.0"))));
    writePreset ("B", blobOf (state (mixParam ("20.0"))));

    // clang-format off
    struct Case { juce::var index; std::optional<float> mix; };
    // The sorted list is Default, A, B, so 0, 1 and 2 stand for mixes of 5, 10 and 20. Index 3 is
    // one past the end.
    const Case cases[] = {
        { 0, 5.0f }, { 1, 10.0f }, { 2, 20.0f }, { "2.0", 20.0f },   // as text after a restore
        { 3, std::nullopt }, { -1, std::nullopt }, { 1 << 30, std::nullopt },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        PluginProcessor p;
        ASSERT_EQ (mixOf (p), 5.0f);   // a new processor always starts with Default

        // Empty slots and flag 1 are a state that a successful load would change. That is how the
        // refused indexes below can be told from ones that load Default, whose mix is 5 already.
        p.stateBlockA.reset();
        p.stateBlockB.reset();
        p.stateSlotFlag = 1;
        p.setExtraSetting (c.index, ids::presetindex, ids::extraTag);
        internals (p).loadStartPreset();

        const auto label = c.index.toString();
        if (c.mix.has_value())
        {
            EXPECT_EQ (mixOf (p), *c.mix) << label;
            ASSERT_FALSE (p.stateBlockA.isEmpty()) << label;
            EXPECT_EQ (p.stateBlockA, p.stateBlockB) << label;
            const auto slot = decodeStateBlob (p.stateBlockA.getData(), (int) p.stateBlockA.getSize());
            ASSERT_NE (slot, nullptr);
            EXPECT_EQ (slot->getChildByAttribute ("id", ids::mix)->getDoubleAttribute ("value"), *c.mix) << label;
            EXPECT_EQ (p.stateSlotFlag, 0) << label;
        }
        else
        {
            // A refused index touches nothing: parameters, slots and flag all keep what they had.
            EXPECT_EQ (mixOf (p), 5.0f) << label;
            EXPECT_TRUE (p.stateBlockA.isEmpty()) << label;
            EXPECT_TRUE (p.stateBlockB.isEmpty()) << label;
            EXPECT_EQ (p.stateSlotFlag, 1) << label;
        }
    }

    PluginProcessor p;
    // Outside the list, on either side, the data comes back empty.
    EXPECT_TRUE (loadPresetData (internals (p).presetList, -1).isEmpty());
    EXPECT_TRUE (loadPresetData (internals (p).presetList, internals (p).presetList.size()).isEmpty());
    // The file is read again for the comparison, because the start has meanwhile added the name to
    // it.
    EXPECT_EQ (loadPresetData (internals (p).presetList, 1), contentOf (preset ("A")));
}

TEST_F (PresetStore, SettingsInTheDefaultPreset)
{
    PluginProcessor p;
    const auto width = [] (const juce::String& v) { return extra (ids::wwidth, v); };

    // With settings already in the file: a new one is appended, then updated in place.
    writePreset ("Default", blobOf (state (mixParam ("5.0") + extra (ids::presetname, "Default"))));
    // The file was replaced after the processor started, so this also shows that the writer works
    // on what is on disk now and not on what was read at the start.
    p.writeExtraSettingToDefaultPreset (1200, ids::wwidth, ids::extraTag);
    EXPECT_EQ (contentOf (preset ("Default")),
               blobOf (state (mixParam ("5.0") + extra (ids::presetname, "Default") + width ("1200"))));
    // The second write must change the entry in place. A second entry with the same id would make
    // the blob longer than the expected one.
    p.writeExtraSettingToDefaultPreset (800, ids::wwidth, ids::extraTag);
    EXPECT_EQ (contentOf (preset ("Default")),
               blobOf (state (mixParam ("5.0") + extra (ids::presetname, "Default") + width ("800"))));

    EXPECT_EQ (p.readExtraSettingFromDefaultPreset (ids::wwidth, ids::extraTag).toString(), "800");
    // Ids are matched with case, and the tag counts too: mix is in the file, but as a parameter,
    // so asking for it as a setting finds nothing.
    EXPECT_EQ (p.readExtraSettingFromDefaultPreset (ids::wwidth.toUpperCase(), ids::extraTag).toString(), "InvalidTree");
    EXPECT_EQ (p.readExtraSettingFromDefaultPreset (ids::mix, ids::extraTag).toString(), "InvalidTree");
    EXPECT_EQ (p.readExtraSettingFromDefaultPreset (ids::wheight, ids::extraTag).toString(), "InvalidTree");
    // Read as a number, the "InvalidTree" text gives 0, so a caller that wants a size sees 0 for a
    // setting that is missing.
    EXPECT_EQ ((int) p.readExtraSettingFromDefaultPreset (ids::wheight, ids::extraTag), 0);

    // Without any "EXTRA" child: an empty one comes first, then the setting.
    writePreset ("Default", blobOf (state (mixParam ("5.0"))));
    p.writeExtraSettingToDefaultPreset (1200, ids::wwidth, ids::extraTag);
    EXPECT_EQ (contentOf (preset ("Default")), blobOf (state (mixParam ("5.0") + "<EXTRA/>" + width ("1200"))));
    EXPECT_EQ (p.readExtraSettingFromDefaultPreset (ids::wwidth, ids::extraTag).toString(), "1200");

    // No Default preset: nothing is written, nothing is found.
    preset ("Default").deleteFile();
    writePreset ("Other", blobOf (state (mixParam ("5.0") + width ("640"))));
    // The writer must not create the Default preset it cannot find, nor fall back to the first
    // file in the list.
    p.writeExtraSettingToDefaultPreset (1200, ids::wwidth, ids::extraTag);
    EXPECT_FALSE (preset ("Default").exists());
    EXPECT_EQ (contentOf (preset ("Other")), blobOf (state (mixParam ("5.0") + width ("640"))));
    EXPECT_EQ (p.readExtraSettingFromDefaultPreset (ids::wwidth, ids::extraTag).toString(), "InvalidTree");

    // No temporary file may remain after the writes and the refused ones.
    for (const auto& f : filesOnDisk())
        EXPECT_FALSE (f.getFileName().startsWithChar ('.')) << f.getFileName();
}

TEST_F (PresetStore, SettingInEveryPreset)
{
    PluginProcessor p;
    const auto labels = [] (const juce::String& v) { return extra (ids::glbl, v); };

    writePreset ("Default", blobOf (state (mixParam ("5.0") + labels ("1") + extra (ids::presetname, "Default"))));
    writePreset ("A", blobOf (state (mixParam ("10.0") + extra (ids::presetname, "A"))));
    writePreset ("Plain", blobOf (state (mixParam ("20.0"))));

    // Default has the setting, so it is updated where it stands; A has another setting, so the new
    // one goes after it. Plain has no EXTRA child at all and is left as it is, unlike in the
    // Default preset's writer, which adds an empty child first.
    p.writeExtraSettingToAllPresets (2, ids::glbl, ids::extraTag, 1);

    EXPECT_EQ (contentOf (preset ("Default")),
               blobOf (state (mixParam ("5.0") + labels ("2") + extra (ids::presetname, "Default"))));
    EXPECT_EQ (contentOf (preset ("A")),
               blobOf (state (mixParam ("10.0") + extra (ids::presetname, "A") + labels ("2"))));
    EXPECT_EQ (contentOf (preset ("Plain")), blobOf (state (mixParam ("20.0"))));
}

TEST_F (PresetStore, BrokenFilesAreLeftAloneAndSkipped)
{
    // Its name is right and it has no index, so the start finds nothing to bring up to date and
    // has to leave even this one byte for byte the same.
    const auto good = blobOf (state (mixParam ("5.0") + extra (ids::presetname, "Default")));
    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    auto zeroLength = good;
    // Bytes 4 to 7 are the length, right after the four bytes of the magic; the text behind it
    // stays intact.
    juce::zeromem (static_cast<char*> (zeroLength.getData()) + 4, 4);

    // "Foreign" is a readable blob with another root tag. Its index 7 would turn into its place in
    // the list if the start took it for a preset.
    const std::pair<juce::String, juce::MemoryBlock> broken[] = {
        { "Empty", {} },
        { "Truncated", juce::MemoryBlock (good.getData(), good.getSize() / 2) },
        { "WrongMagic", wrongMagic },
        { "ZeroLength", zeroLength },
        { "Text", juce::MemoryBlock ("just text", 9) },
        { "Foreign", blobOf ("<OTHER>" + extra (ids::presetindex, "7") + "</OTHER>") },
    };

    writePreset ("Default", good);
    for (const auto& [name, content] : broken)
        writePreset (name, content);
    // A folder that carries the preset extension must be neither listed nor removed. The file
    // inside would show a removal.
    folder().getChildFile ("Folder" + ids::presetExtension).getChildFile ("inside.txt").create();

    auto checkUnchanged = [&]
    {
        for (const auto& [name, content] : broken)
            EXPECT_EQ (contentOf (preset (name)), content) << name;
        EXPECT_EQ (contentOf (preset ("Default")), good);
        EXPECT_TRUE (folder().getChildFile ("Folder" + ids::presetExtension).getChildFile ("inside.txt").existsAsFile());
    };

    PluginProcessor p;
    checkUnchanged();
    // Broken files keep their place in the list, so the positions of the others do not depend on
    // whether a file can be read. The folder is missing from it.
    EXPECT_EQ (namesOf (internals (p).presetList),
               juce::StringArray ({ "Default", "Empty", "Foreign", "Text", "Truncated", "WrongMagic", "ZeroLength" }));
    EXPECT_EQ (mixOf (p), 5.0f);

    p.writeExtraSettingToAllPresets (2, ids::glbl, ids::extraTag, 1);
    // The Default preset is left out here, because this call rightly adds the setting to it.
    for (const auto& [name, content] : broken)
        EXPECT_EQ (contentOf (preset (name)), content) << name;

    // Loading one of them changes nothing.
    for (int i = 1; i < internals (p).presetList.size(); ++i)
    {
        // Each broken file is chosen in turn; mix has to stay at Default's 5.
        p.setExtraSetting (i, ids::presetindex, ids::extraTag);
        internals (p).loadStartPreset();
        EXPECT_EQ (mixOf (p), 5.0f) << internals (p).presetList[i].getFileName();
    }
}

TEST_F (PresetStore, UnusableFolderStartsWithDeclaredDefaults)
{
    // Name right and no index, so a start leaves this file as it is. Its mix of 30 would show if
    // the start fell back to the next preset when Default cannot be used.
    const auto other = blobOf (state (mixParam ("30.0") + extra (ids::presetname, "Other")));
    const auto mixDefault = params::defaultOf (ids::mix);

    struct Case { const char* what; std::function<void()> setUp; };
    const Case cases[] = {
        { "documents folder is a file", [&] { home.folder.getChildFile ("Documents").replaceWithText ("x"); } },
        { "Default is an empty directory", [&] { preset ("Default").createDirectory(); writePreset ("Other", other); } },
        { "Default is a directory", [&] { preset ("Default").getChildFile ("x").create(); writePreset ("Other", other); } },
        { "Default is truncated", [&] { writePreset ("Default", juce::MemoryBlock (other.getData(), 20)); writePreset ("Other", other); } },
    };

    for (const auto& c : cases)
    {
        // Each case starts from an empty home, because the first one puts a plain file where the
        // documents folder belongs.
        home.folder.deleteRecursively();
        home.folder.createDirectory();
        c.setUp();
        const auto defaultBefore = contentOf (preset ("Default"));
        const bool defaultWasDirectory = preset ("Default").isDirectory();

        PluginProcessor p;
        EXPECT_EQ (mixOf (p), mixDefault) << c.what;
        // Entry 0 is the Default preset even when that file cannot be used or does not exist, so
        // the positions of the other presets keep their meaning.
        ASSERT_FALSE (internals (p).presetList.isEmpty()) << c.what;
        EXPECT_TRUE (isDefaultPresetFile (internals (p).presetList[0])) << c.what;
        EXPECT_EQ (preset ("Default").isDirectory(), defaultWasDirectory) << c.what;
        if (! defaultWasDirectory)
        {
            EXPECT_EQ (contentOf (preset ("Default")), defaultBefore) << c.what;
        }
        if (folder().isDirectory())
        {
            // Checked before the writers run, since writing to all presets below adds a setting to
            // this file.
            EXPECT_EQ (contentOf (preset ("Other")), other) << c.what;
        }

        EXPECT_EQ (p.readExtraSettingFromDefaultPreset (ids::presetname, ids::extraTag).toString(), "InvalidTree") << c.what;
        // The writers are called with an unusable Default as well: they have to return without
        // making or changing it.
        p.writeExtraSettingToDefaultPreset (1, ids::wwidth, ids::extraTag);
        p.writeExtraSettingToAllPresets (2, ids::glbl, ids::extraTag, 1);
        if (! defaultWasDirectory)
        {
            EXPECT_EQ (contentOf (preset ("Default")), defaultBefore) << c.what;
        }
    }
}

TEST_F (PresetStore, OnlyStaleTemporaryFilesAreDeleted)
{
    writePreset ("Default", blobOf (state (mixParam ("5.0"))));
    const auto stale = folder().getChildFile (".Default_temp1234" + ids::presetExtension);
    // A young temporary file may belong to another processor that is writing at this moment, so it
    // has to survive. The other one gets a time two minutes back and counts as left over.
    const auto young = folder().getChildFile (".Default_temp5678" + ids::presetExtension);
    stale.replaceWithText ("left over");
    young.replaceWithText ("being written");
    stale.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (2));

    // Listing the folder is what clears up, without a processor being involved. Neither temporary
    // file may appear in the list, although both carry the preset extension.
    const auto list = findPresetFiles (folder(), {});
    EXPECT_EQ (namesOf (list), juce::StringArray ({ "Default" }));
    EXPECT_FALSE (stale.exists());
    EXPECT_TRUE (young.existsAsFile());
}

TEST_F (PresetStore, ProcessorsStartingTogetherLoseNoPreset)
{
    constexpr int presets = 12;
    juce::StringArray expected { "Default" };
    // Two digits keep the order of names equal to the order of numbers: "P2" would come after
    // "P10".
    for (int i = 0; i < presets; ++i)
        expected.add ("P" + juce::String (i).paddedLeft ('0', 2));

    for (int round = 0; round < 6; ++round)
    {
        folder().deleteRecursively();
        if (round % 2 == 1)   // every other round the Default preset has to be made
            writePreset ("Default", blobOf (state (mixParam ("5.0") + extra (ids::presetindex, "9"))));
        // The stale index 99 and the missing name force a rewrite of each file, so both processors
        // write to the same files at about the same time.
        for (int i = 0; i < presets; ++i)
            writePreset (expected[i + 1], blobOf (state (mixParam (juce::String (i) + ".0") + extra (ids::presetindex, "99"))));

        std::atomic<int> ready { 0 };
        juce::StringArray lists[2];
        bool slotsFilled[2] {};

        auto start = [&] (int which)
        {
            // Each thread waits until the other has arrived, so that the two constructions overlap
            // instead of running one after the other.
            ready.fetch_add (1);
            while (ready.load() < 2)
                std::this_thread::yield();

            PluginProcessor p;
            // Each thread writes just to its own element, and the main thread reads them after
            // both joins, so no lock is needed.
            lists[which] = namesOf (internals (p).presetList);
            slotsFilled[which] = ! p.stateBlockA.isEmpty() && ! p.stateBlockB.isEmpty();
        };

        std::thread first (start, 0), second (start, 1);
        first.join();
        second.join();

        for (int which = 0; which < 2; ++which)
        {
            EXPECT_EQ (lists[which], expected) << "round " << round;
            EXPECT_TRUE (slotsFilled[which]) << "round " << round;
        }

        EXPECT_EQ (filesOnDisk().size(), expected.size()) << "round " << round;
        for (int position = 0; position < expected.size(); ++position)
        {
            juce::MemoryBlock content;
            const auto xml = readPresetFile (preset (expected[position]), content);
            ASSERT_NE (xml, nullptr) << expected[position] << " round " << round;
            // P00 with mix 0 stands at position 1, hence position - 1. Default has 5 in the odd
            // rounds, where the test wrote it, and the declared 0 where a processor had to make
            // it.
            EXPECT_EQ (xml->getChildByAttribute ("id", ids::mix)->getDoubleAttribute ("value"),
                       position == 0 ? (round % 2 == 1 ? 5.0 : 0.0) : position - 1.0);
            EXPECT_EQ (xml->getChildByAttribute ("id", ids::presetname)->getStringAttribute ("value"), expected[position]);
            // Default is left out because one made by a processor has no index.
            if (position > 0)
            {
                EXPECT_EQ (xml->getChildByAttribute ("id", ids::presetindex)->getStringAttribute ("value"),
                           juce::String (position) + ".0");
            }
        }
    }
}

//==============================================================================
namespace
{

// Stands in for a full disk: writes past `bytes` into any file fail part-way
// (with EFBIG, as SIGXFSZ is ignored meanwhile).
class FileSizeLimit
{
public:
    // The limit holds for the whole process, all threads included, until the object is gone.
    // Reading is not affected.
    explicit FileSizeLimit (rlim_t bytes)
    {
        ::getrlimit (RLIMIT_FSIZE, &saved);
        // Unless it is ignored, this signal ends the process on the first write past the limit,
        // and the error would not reach the code under test.
        savedHandler = std::signal (SIGXFSZ, SIG_IGN);
        auto limited = saved;
        // Just the soft limit is lowered. The hard one stays, because an ordinary user could not
        // raise it again in the destructor.
        limited.rlim_cur = bytes;
        ::setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~FileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &saved);
        // The limit is lifted first, so that no write can meet it once the signal has its old
        // effect again.
        std::signal (SIGXFSZ, savedHandler);
    }

    // A copy would put the limit back when it is destroyed, while the first object still relies on
    // it.
    FileSizeLimit (const FileSizeLimit&) = delete;
    FileSizeLimit& operator= (const FileSizeLimit&) = delete;

private:
    rlimit saved {};
    void (*savedHandler) (int) = SIG_DFL;
};

// A real saved state, about 2 KB, named `name` inside.
juce::MemoryBlock realStateNamed (const juce::String& name)
{
    // Starting a processor also creates the presets folder with a Default preset in the current
    // home. Tests that need an empty folder have to delete it after calling this.
    PluginProcessor p;
    p.setExtraSetting (name, ids::presetname, ids::extraTag);
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}

// The preset name stored inside a file, or "(none)" when it holds no readable one.
juce::String storedNameOf (const juce::File& file)
{
    const auto content = contentOf (file);
    const auto xml = decodeStateBlob (content.getData(), (int) content.getSize());
    // Unreadable content and a state without a name both end up as "(none)", so a comparison with
    // an expected name fails instead of crashing.
    auto* setting = xml != nullptr ? xml->getChildByAttribute ("id", ids::presetname) : nullptr;
    return setting != nullptr ? setting->getStringAttribute ("value") : juce::String ("(none)");
}

juce::StringArray hiddenFilesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, ".*"))
        names.add (file.getFileName());
    return names;
}
} // namespace

TEST_F (PresetStore, OnlyRegularFilesOfAPresetsSizeAreRead)
{
    folder().createDirectory();
    const auto small = blobOf (state (mixParam ("5.0")));
    const auto regular = folder().getChildFile ("regular.bin");
    regular.replaceWithData (small.getData(), small.getSize());
    const auto empty = folder().getChildFile ("empty.bin");
    empty.create();

    // The limit itself is still allowed, and one byte more is refused.
    juce::MemoryBlock atLimit (maxPresetFileBytes, true), overLimit (maxPresetFileBytes + 1, true);
    const auto largest = folder().getChildFile ("largest.bin"), tooLarge = folder().getChildFile ("tooLarge.bin");
    largest.replaceWithData (atLimit.getData(), atLimit.getSize());
    tooLarge.replaceWithData (overLimit.getData(), overLimit.getSize());

    // Opening a pipe that nobody writes to can block for good, and /dev/zero has no end. Both have
    // to be recognised before they are read, which is why the checks run under a time limit.
    const auto pipe = folder().getChildFile ("pipe.bin");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);
    const auto device = folder().getChildFile ("device.bin"), linked = folder().getChildFile ("linked.bin"),
               dangling = folder().getChildFile ("dangling.bin");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (device, true));
    ASSERT_TRUE (regular.createSymbolicLink (linked, true));
    ASSERT_TRUE (folder().getChildFile ("gone.bin").createSymbolicLink (dangling, true));

    // Being a regular file and being readable as a preset are two answers: the one that is too
    // large is regular but refused, while an empty file is read with success and gives no bytes. A
    // link is judged by what it leads to.
    struct Case { juce::File file; bool regular; std::optional<juce::MemoryBlock> content; };
    const Case cases[] = {
        { regular, true, small },
        { empty, true, juce::MemoryBlock() },
        { largest, true, atLimit },
        { tooLarge, true, std::nullopt },
        { linked, true, small },
        { pipe, false, std::nullopt },
        { device, false, std::nullopt },
        { dangling, false, std::nullopt },
        { folder(), false, std::nullopt },
    };

    testutil::finishWithin (std::chrono::seconds (20), "reading the odd files", [&]
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.file.getFileName().toStdString());
            EXPECT_EQ (isRegularFile (c.file), c.regular);
            // The block starts with old content, so a refused read has to clear it and not just
            // return false.
            juce::MemoryBlock read ("stale", 5);
            EXPECT_EQ (readPresetBytes (c.file, read), c.content.has_value());
            EXPECT_EQ (read, c.content.value_or (juce::MemoryBlock()));
        }
    });
}

TEST_F (PresetStore, DevicesPipesAndHugeFilesInTheFolderNeitherStallNorChange)
{
    const auto good = blobOf (state (mixParam ("5.0") + extra (ids::presetname, "Default")));
    writePreset ("Default", good);

    // A preset-shaped file far larger than any real preset, and stored under
    // another name, so that a start-up that read it would rewrite it.
    const auto padding = juce::String::repeatedString ("x", (int) maxPresetFileBytes);
    const auto huge = blobOf (state (mixParam ("40.0") + extra (ids::presetname, "Old") + extra ("pad", padding)));
    writePreset ("Huge", huge);

    // A link to a preset outside the folder counts as a preset.
    const auto outside = home.folder.getChildFile ("Elsewhere.bin");
    // The target holds the name "Default", which is wrong for a preset listed as "Linked", so the
    // start has a reason to write to it.
    outside.replaceWithData (good.getData(), good.getSize());
    ASSERT_TRUE (outside.createSymbolicLink (preset ("Linked"), true));

    ASSERT_EQ (::mkfifo (preset ("Y").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (preset ("Z"), true));

    testutil::finishWithin (std::chrono::seconds (20), "starting with a pipe and a device in the folder", [&]
    {
        PluginProcessor p;
        // Y and Z are left out because a pipe and a device are not regular files, whatever their
        // names say.
        EXPECT_EQ (namesOf (internals (p).presetList), juce::StringArray ({ "Default", "Huge", "Linked" }));
        EXPECT_EQ (mixOf (p), 5.0f);

        // The huge one is listed, but never read, rewritten or loaded.
        EXPECT_EQ (contentOf (preset ("Huge")), huge);
        // Entry 1 is the huge file. Had it been loaded, mix would be 40.
        p.setExtraSetting (1, ids::presetindex, ids::extraTag);
        internals (p).loadStartPreset();
        EXPECT_EQ (mixOf (p), 5.0f);

        // The linked one was read and brought up to date like any other.
        EXPECT_EQ (storedNameOf (preset ("Linked")), "Linked");

        p.writeExtraSettingToAllPresets (2, ids::glbl, ids::extraTag, 1);
        EXPECT_EQ (contentOf (preset ("Huge")), huge);
    });

    // Left out of the list does not mean removed: the pipe and the link are still in the folder.
    EXPECT_TRUE (preset ("Y").exists());
    EXPECT_TRUE (preset ("Z").isSymbolicLink());
}

TEST_F (PresetStore, WritesThatFailPartWayLeaveEveryFileWhole)
{
    // A real preset whose stored name is out of date, so that start-up rewrites it.
    const auto foo = realStateNamed ("Old name"), renamed = realStateNamed ("Foo");
    // The state has to be larger than the limit set below. Otherwise the write would succeed and
    // the test would prove nothing.
    ASSERT_GT (foo.getSize(), 1024u);
    // Making the two states has left a Default preset here, and the test needs a folder without
    // one.
    folder().deleteRecursively();
    writePreset ("Foo", foo);

    {
        const FileSizeLimit fullDisk (1024);
        PluginProcessor p;

        // The Default preset could not be written: there is none, or a whole one.
        EXPECT_FALSE (preset ("Default").exists());
        // The start tried to write the new name and failed, so the old content has to be there in
        // full, not its first 1024 bytes.
        EXPECT_EQ (contentOf (preset ("Foo")), foo);
        // The half-written temporary file has to be removed when a write fails.
        EXPECT_TRUE (hiddenFilesIn (folder()).isEmpty()) << hiddenFilesIn (folder()).joinIntoString (", ");
        EXPECT_EQ (mixOf (p), params::defaultOf (ids::mix));

        // The same rule for a direct call: failure is reported, and the file keeps its old
        // content.
        EXPECT_FALSE (replaceFileChecked (preset ("Foo"), renamed));
        EXPECT_EQ (contentOf (preset ("Foo")), foo);
    }

    // With room again, the next start writes a whole Default and the name.
    PluginProcessor p;
    EXPECT_EQ (storedNameOf (preset ("Default")), "Default");
    EXPECT_EQ (storedNameOf (preset ("Foo")), "Foo");

    // The settings writers leave whole files behind them too.
    const auto defaultBefore = contentOf (preset ("Default"));
    const auto fooBefore = contentOf (preset ("Foo"));
    {
        // The processor already exists, so just the two settings writers meet the limit this time.
        const FileSizeLimit fullDisk (1024);
        p.writeExtraSettingToDefaultPreset (1, ids::wwidth, ids::extraTag);
        p.writeExtraSettingToAllPresets (2, ids::glbl, ids::extraTag, 1);
    }
    EXPECT_EQ (contentOf (preset ("Default")), defaultBefore);
    EXPECT_EQ (contentOf (preset ("Foo")), fooBefore);
    EXPECT_TRUE (hiddenFilesIn (folder()).isEmpty()) << hiddenFilesIn (folder()).joinIntoString (", ");
}

//==============================================================================
namespace
{
// Entries 1 to n-1 sorted exactly as the store has always sorted them: a
// bubble sort of n-2 passes that exchanges neighbours whose keys are equal
// (ignoring case) too, so that names equal but for case end in an order of
// its own.
juce::Array<juce::File> bubbleSortedByName (juce::Array<juce::File> list)
{
    const int n = list.size();
    // Exchanging equal keys makes the result depend on the number of passes. Behind a fixed first
    // entry, "a", "A" takes one pass and ends as "A", "a"; "a", "A", "b" takes two, which swap the
    // pair and swap it back. A stable sort would give other results.
    for (int pass = 0; pass < n - 2; ++pass)
        for (int i = 1; i < n - 1; ++i)
            if (list.getReference (i).getFileNameWithoutExtension()
                    .compareIgnoreCase (list.getReference (i + 1).getFileNameWithoutExtension()) >= 0)
                list.swap (i, i + 1);
    return list;
}

// A folder of Default and `copies` copies of it under other names, brought
// up to date by one start.
void fillWithCopiesOfDefault (const juce::File& folder, int copies)
{
    // The first start makes the Default preset that is then copied. The copies all hold the name
    // "Default", so the second start rewrites them, and the starts that are timed later find
    // nothing left to write.
    folder.deleteRecursively();
    { PluginProcessor first; }

    juce::MemoryBlock blob;
    folder.getChildFile (ids::defaultPresetName + ids::presetExtension).loadFileAsData (blob);
    for (int i = 0; i < copies; ++i)
        folder.getChildFile ("Preset " + juce::String (i).paddedLeft ('0', 5) + ids::presetExtension)
            .replaceWithData (blob.getData(), blob.getSize());

    { PluginProcessor settle; }
}

// A real state with `count` extra attributes on its root.
juce::MemoryBlock stateWithRootAttributes (int count, const juce::String& name)
{
    return testutil::withRootAttributes (realStateNamed (name), count);
}

// Writes into any file fail for as long as it lives, as in a folder that
// cannot be written (a read-only one, a full disk); the folder also loses
// its write permission, which is all it takes for a user other than root.
class WritesFail
{
public:
    // A limit of 0 makes even the first byte fail. It is what stops root, for whom the permission
    // bits do not count.
    explicit WritesFail (const juce::File& folderToLock) : folder (folderToLock), limit (0)
    {
        ::chmod (folder.getFullPathName().toRawUTF8(), 0555);
    }

    // Without write permission on the folder its files could not be deleted afterwards. The mode
    // is set to 0755, whatever it was before.
    ~WritesFail() { ::chmod (folder.getFullPathName().toRawUTF8(), 0755); }

    WritesFail (const WritesFail&) = delete;
    WritesFail& operator= (const WritesFail&) = delete;

private:
    juce::File folder;
    FileSizeLimit limit;
};
} // namespace

// Every instance lists and brings up to date the whole folder before it
// starts, so the start follows the work of reading the files: ten times the
// presets take about ten times as long, where costs that grow with the square
// would take a hundred times. The figures themselves are the benchmark's.
TEST_F (PresetStore, StartUpTimeGrowsLinearlyWithThePresetCount)
{
    auto startSeconds = [this] (int copies)
    {
        // Filling the folder is not part of the measured time.
        fillWithCopiesOfDefault (folder(), copies);
        return testutil::bestSecondsOf ([] { PluginProcessor p; });
    };

    const auto few = startSeconds (200), many = startSeconds (2000);
    // Ten times the presets should give a ratio near 10, and quadratic work one near 100. 30
    // leaves room for a noisy machine and still tells the two apart.
    EXPECT_LT (many / few, 30.0) << "200 presets: " << few << " s, 2000 presets: " << many << " s";
}

TEST_F (PresetStore, StartUpTimeGrowsLinearlyWithTheAttributesOfOnePreset)
{
    // A wide preset beside Default is only read and brought up to date; a
    // wide Default is also restored and saved into both slots.
    for (const bool wideIsDefault : { false, true })
    {
        const juce::String name = wideIsDefault ? ids::defaultPresetName : juce::String ("Wide");

        auto startSeconds = [&] (int attributes)
        {
            folder().deleteRecursively();
            writePreset (ids::defaultPresetName, realStateNamed (ids::defaultPresetName));
            // When the wide preset is Default itself, this replaces the file written just before.
            // The start after it does the rewriting, so that the timed ones do not.
            writePreset (name, stateWithRootAttributes (attributes, name));
            { PluginProcessor settle; }
            return testutil::bestSecondsOf ([] { PluginProcessor p; });
        };

        const auto narrow = startSeconds (4000), wide = startSeconds (40000);
        EXPECT_LT (wide / narrow, 30.0) << name << ": 4,000 attributes " << narrow << " s, 40,000 attributes " << wide << " s";
    }
}

TEST_F (PresetStore, SortingKeepsTheOrderItAlwaysHadEvenForNamesEqualButForCase)
{
    const juce::StringArray stems { "a", "A", "b", "B", "Preset", "PRESET", "preset", "x_a", "xa", "10", "9",
                                    "My.Song", "my.song", "\u00e9t\u00e9", "\u00c9T\u00c9", "z" };
    // A fixed seed gives the same lists on each run, so a failure can be repeated.
    juce::Random random (738);

    for (int round = 0; round < 200; ++round)
    {
        juce::Array<juce::File> list;
        // The upper end is not included, so lists have 0 to 39 entries; the short ones cover the
        // sizes where there is nothing to sort.
        const int size = random.nextInt ({ 0, 40 });
        for (int i = 0; i < size; ++i)
            list.add (juce::File ("/presets").getChildFile (juce::String::fromUTF8 (stems[random.nextInt (stems.size())].toRawUTF8())
                                                            + (random.nextBool() ? juce::String() : juce::String (random.nextInt (3)))
                                                            + ids::presetExtension));

        EXPECT_EQ (sortPresetsByName (list), bubbleSortedByName (list)) << "round " << round;
    }
}

TEST_F (PresetStore, EveryLegalNameIsBroughtUpToDateUpToTheLongest)
{
    // Base names of up to 244 bytes are legal (255 with the extension); the
    // temporary file of a write adds a dot, a marker and random digits, so
    // from 231 bytes on it was longer than the system allows. Names of
    // two-byte characters are shortened without cutting one in two.
    const juce::String twoByte = juce::String::fromUTF8 ("\u00e9");
    // Lengths on both sides of the 231 mark, and the longest legal one. The leading "x" shifts the
    // two-byte characters by one byte, to 243 in all, so that a cut falling between two characters
    // in one name falls inside a character in the other.
    const juce::String names[] = {
        juce::String::repeatedString ("n", 230), juce::String::repeatedString ("n", 231),
        juce::String::repeatedString ("n", 240), juce::String::repeatedString ("n", 244),
        juce::String::repeatedString (twoByte, 122),   // 244 bytes
        "x" + juce::String::repeatedString (twoByte, 121),
    };

    for (const auto& name : names)
    {
        const auto bytes = (int) name.getNumBytesAsUTF8();
        SCOPED_TRACE (juce::String (bytes) + " bytes");
        ASSERT_LE (bytes + ids::presetExtensionLength, maxFileNameBytes);

        folder().deleteRecursively();
        writePreset (name, realStateNamed ("Old name"));
        ASSERT_TRUE (preset (name).existsAsFile());

        // Asked for just to look at the name; the checks below cover length, leading dot,
        // extension, whole characters and folder.
        const auto temp = temporaryFileFor (preset (name));
        EXPECT_LE ((int) temp.getFileName().getNumBytesAsUTF8(), maxFileNameBytes);
        EXPECT_TRUE (temp.getFileName().startsWithChar ('.'));
        EXPECT_TRUE (temp.getFileName().endsWith (ids::presetExtension));
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (temp.getFileName().toRawUTF8(), 1024));
        EXPECT_EQ (temp.getParentDirectory(), folder());

        PluginProcessor p;
        // The stale "Old name" has been replaced, so the write through the shortened temporary
        // name reached the right file.
        EXPECT_EQ (storedNameOf (preset (name)), name);
        EXPECT_TRUE (hiddenFilesIn (folder()).isEmpty()) << hiddenFilesIn (folder()).joinIntoString (", ");

        const auto saved = realStateNamed ("Saved");
        EXPECT_TRUE (replaceFileChecked (preset (name), saved));
        EXPECT_EQ (contentOf (preset (name)), saved);
    }
}

TEST_F (PresetStore, APresetLoadsUnderItsFileNameAndPlaceWhenItsFileCannotBeRewritten)
{
    // Stored under another name and index than the file's; the folder cannot
    // be written, so start-up cannot bring them up to date.
    writePreset ("Default", realStateNamed ("Default"));
    PluginProcessor writer;
    // A name and an index that fit none of the files written below, and a mix of 42 to recognise
    // the state by.
    writer.setExtraSetting ("Somebody else", ids::presetname, ids::extraTag);
    writer.setExtraSetting (7, ids::presetindex, ids::extraTag);
    writer.apvts.getParameter (ids::mix)->setValueNotifyingHost (writer.apvts.getParameter (ids::mix)->convertTo0to1 (42.0f));
    juce::MemoryBlock stale;
    writer.getStateInformation (stale);

    const juce::String longName = juce::String::repeatedString ("n", 240);
    writePreset ("Mine", stale);
    writePreset (longName, stale);
    writePreset ("Text", juce::MemoryBlock ("just text", 9));

    // Comes after all files are written and before the processor is made, so the start can read
    // everything but write nothing.
    const WritesFail unwritable (folder());
    PluginProcessor p;
    const juce::StringArray listed { "Default", "Mine", longName, "Text" };
    ASSERT_EQ (namesOf (internals (p).presetList), listed);
    // Shows that the file is still out of date, so the right name and index found below cannot
    // come from the disk.
    EXPECT_EQ (contentOf (preset ("Mine")), stale);

    for (int position : { 1, 2 })
    {
        const auto name = presetNameOf (internals (p).presetList[position]);
        p.setExtraSetting (position, ids::presetindex, ids::extraTag);
        internals (p).loadStartPreset();

        // The state comes from the file, but its name and index come from the place in the list.
        EXPECT_EQ (mixOf (p), 42.0f) << name;
        EXPECT_EQ (p.getExtraSetting (ids::presetname, ids::extraTag).toString(), name);
        EXPECT_EQ ((int) p.getExtraSetting (ids::presetindex, ids::extraTag), position) << name;

        juce::MemoryBlock data;
        EXPECT_TRUE (readPresetAsListed (internals (p).presetList, position, data)) << name;
        // Reading a preset as listed has to give the same bytes as loading it and looking at slot
        // A.
        EXPECT_EQ (data, p.stateBlockA) << name;
    }

    // What is not a state of this plug-in comes as it was read; what is not
    // in the list, not at all.
    juce::MemoryBlock data;
    EXPECT_TRUE (readPresetAsListed (internals (p).presetList, 3, data));
    EXPECT_EQ (data, juce::MemoryBlock ("just text", 9));
    for (int outside : { -1, 4 })
    {
        // The list has four entries, so -1 and 4 are the nearest positions outside it. The block
        // still holds the text read before, which a refusal has to clear.
        EXPECT_FALSE (readPresetAsListed (internals (p).presetList, outside, data));
        EXPECT_TRUE (data.isEmpty());
    }
}

TEST_F (PresetStore, ALinkedPresetStaysALinkAndItsTargetTakesTheWrites)
{
    const auto elsewhere = home.folder.getChildFile ("Shared presets");
    elsewhere.createDirectory();
    const auto stale = realStateNamed ("Old name");

    // clang-format off
    struct Case { const char* what; std::function<void (const juce::File& target, const juce::File& link)> makeLink; };
    // Absolute and relative links are resolved in different ways, the relative one from the folder
    // the link is in, and a chain has to be followed to its end. Each case makes the link itself,
    // as the rest of the test is the same.
    const Case cases[] = {
        { "absolute link", [] (const juce::File& target, const juce::File& link)
          { ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0); } },
        { "relative link", [] (const juce::File& target, const juce::File& link)
          { ASSERT_EQ (::symlink (target.getRelativePathFrom (link.getParentDirectory()).toRawUTF8(), link.getFullPathName().toRawUTF8()), 0); } },
        { "link to a link", [&] (const juce::File& target, const juce::File& link)
          {
              const auto middle = home.folder.getChildFile ("middle.bin");
              // Removed first, because symlink fails when the name is already taken.
              middle.deleteFile();
              ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), middle.getFullPathName().toRawUTF8()), 0);
              ASSERT_EQ (::symlink (middle.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
          } },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        folder().deleteRecursively();
        folder().createDirectory();
        // The target has another base name and no preset extension, so the stored name can be seen
        // to follow the link and not the target.
        const auto target = elsewhere.getChildFile ("Shared.bin");
        target.replaceWithData (stale.getData(), stale.getSize());
        const auto link = preset ("Linked");
        c.makeLink (target, link);

        {
            PluginProcessor p;
            ASSERT_TRUE (internals (p).presetList.contains (link));
        }
        // Putting a new file in the link's place would leave the target with its old name and turn
        // the link into a copy.
        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_EQ (storedNameOf (target), "Linked");

        const auto saved = realStateNamed ("Linked");
        EXPECT_TRUE (replaceFileChecked (link, saved));
        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_EQ (contentOf (target), saved);

        // The settings writers go through the link too.
        PluginProcessor p;
        p.writeExtraSettingToAllPresets (2, ids::glbl, ids::extraTag, 1);
        EXPECT_TRUE (link.isSymbolicLink());
        // It is enough that the target changed: the bytes saved just before did not hold this
        // setting.
        EXPECT_NE (contentOf (target), saved);

        EXPECT_TRUE (hiddenFilesIn (folder()).isEmpty()) << hiddenFilesIn (folder()).joinIntoString (", ");
        // Temporary files may turn up beside the target as well as beside the link, so both
        // folders are looked at.
        EXPECT_TRUE (hiddenFilesIn (elsewhere).isEmpty()) << hiddenFilesIn (elsewhere).joinIntoString (", ");
    }

    // A loop of links leads to no file: it is refused, not replaced by a copy.
    const auto a = preset ("LoopA"), b = preset ("LoopB");
    // A link may name something that does not exist yet, so the first of the two can be made
    // before the second.
    ASSERT_EQ (::symlink (b.getFullPathName().toRawUTF8(), a.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (a.getFullPathName().toRawUTF8(), b.getFullPathName().toRawUTF8()), 0);
    EXPECT_FALSE (replaceFileChecked (a, stale));
    EXPECT_TRUE (a.isSymbolicLink());
}
