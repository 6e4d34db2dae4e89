#include "FakePlatform.h"
#include "Identifiers.h"
#include "PluginProcessor.h"
#include "PresetBarTestSupport.h"
#include "PresetManagerGui.h"
#include "PresetStore.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// The preset bar over files at the edges of what a folder can hold: names
// at the file system's length limit, a folder that cannot be written, and
// presets that are links into other folders.

namespace
{
using presetbartest::contentOf;
using presetbartest::pumpMessages;
using presetbartest::rawValue;
using presetbartest::setValue;

// Writes into any file fail for as long as it lives, as in a folder that
// cannot be written; the folder also loses its write permission, which is
// all it takes for a user other than root.
class WritesFail
{
public:
    explicit WritesFail (const juce::File& folderToLock) : folder (folderToLock)
    {
        ::getrlimit (RLIMIT_FSIZE, &saved);
        savedHandler = std::signal (SIGXFSZ, SIG_IGN);
        auto none = saved;
        none.rlim_cur = 0;
        ::setrlimit (RLIMIT_FSIZE, &none);
        ::chmod (folder.getFullPathName().toRawUTF8(), 0555);
    }

    ~WritesFail()
    {
        ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
        ::setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, savedHandler);
    }

    WritesFail (const WritesFail&) = delete;
    WritesFail& operator= (const WritesFail&) = delete;

private:
    juce::File folder;
    rlimit saved {};
    void (*savedHandler) (int) = SIG_DFL;
};

const juce::String longName = juce::String::repeatedString ("n", 240);

class PresetBarAtTheFileEdges : public ::testing::Test
{
protected:
    void TearDown() override
    {
        bar.reset();
        processor.reset();
    }

    juce::File folder() const { return fake.platform.root.getChildFile ("Documents/Orvane/Q738 Tavenu/Presets"); }
    juce::File preset (const juce::String& name) const { return folder().getChildFile (name + ids::presetExtension); }

    // Copies of Default with their own Mix, still named "Default" inside and
    // with a stale index, as a file manager's copy leaves them.
    void writeCopiesOfDefault (const juce::StringArray& names)
    {
        PluginProcessor writer;
        writer.setExtraSetting (ids::defaultPresetName, ids::presetname, ids::extraTag);
        writer.setExtraSetting (0, ids::presetindex, ids::extraTag);
        for (int i = 0; i < names.size(); ++i)
        {
            setValue (writer, ids::mix, mixOf (i));
            juce::MemoryBlock blob;
            writer.getStateInformation (blob);
            // Written directly: JUCE's replaceWithData cannot write the longest names.
            ASSERT_TRUE (preset (names[i]).appendData (blob.getData(), blob.getSize())) << names[i];
        }
    }

    static float mixOf (int i) { return 10.0f * (float) (i + 1); }

    PresetManagerGui& makeBar()
    {
        processor = std::make_unique<PluginProcessor>();
        bar = std::make_unique<PresetManagerGui> (*processor);
        bar->setSize (400, 38);
        bar->stopTimer (PresetManagerGui::markerRepaintTimerId);
        bar->stopTimer (PresetManagerGui::markerResetTimerId);
        pumpMessages();
        return *bar;
    }

    int storedIndex() { return static_cast<int> (processor->getExtraSetting (ids::presetindex, ids::extraTag)); }

    // Steps with the next arrow to every item after Default; each is applied
    // and shown under its file name, now and once the box's own change has
    // come.
    void expectEveryPresetChosenUnderItsFileName (const juce::StringArray& names)
    {
        auto& b = *bar;
        ASSERT_EQ (b.presetBox.getNumItems(), names.size() + 1);

        for (int position = 1; position <= names.size(); ++position)
        {
            const auto name = b.presetBox.getItemText (position);
            const float mix = mixOf (names.indexOf (name));
            SCOPED_TRACE (juce::String (name.getNumBytesAsUTF8()) + "-byte name " + name.substring (0, 12));

            b.buttonClicked (&b.nextButton);
            for (int check = 0; check < 2; ++check)
            {
                EXPECT_FLOAT_EQ (rawValue (*processor, ids::mix), mix);
                EXPECT_EQ (b.presetBox.getText(), name);
                EXPECT_EQ (b.presetBox.getSelectedItemIndex(), position);
                EXPECT_EQ (b.readPresetName(), name);
                EXPECT_EQ (storedIndex(), position);
                pumpMessages();
            }
        }
    }

    testplatform::ScopedFakePlatform fake;
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<PresetManagerGui> bar;
};
} // namespace

TEST_F (PresetBarAtTheFileEdges, APresetWithALongNameIsChosenAndShownUnderItsName)
{
    const juce::StringArray names { "A", longName, "z" };
    writeCopiesOfDefault (names);

    makeBar();
    expectEveryPresetChosenUnderItsFileName (names);
}

TEST_F (PresetBarAtTheFileEdges, APresetInAFolderThatCannotBeWrittenIsChosenAndShownUnderItsName)
{
    const juce::StringArray names { "A", longName, "z" };
    { PluginProcessor first; }
    writeCopiesOfDefault (names);

    const WritesFail unwritable (folder());
    makeBar();
    expectEveryPresetChosenUnderItsFileName (names);
}

TEST_F (PresetBarAtTheFileEdges, SaveWritesThroughALinkedPresetIntoItsTarget)
{
    writeCopiesOfDefault ({ "A" });
    const auto shared = fake.platform.root.getChildFile ("Shared/Linked.bin");
    shared.getParentDirectory().createDirectory();
    ASSERT_TRUE (preset ("A").moveFileTo (shared));
    ASSERT_EQ (::symlink (shared.getFullPathName().toRawUTF8(), preset ("Linked").getFullPathName().toRawUTF8()), 0);

    auto& b = makeBar();
    EXPECT_TRUE (preset ("Linked").isSymbolicLink()) << "after a start";

    b.buttonClicked (&b.nextButton);
    ASSERT_EQ (b.presetBox.getText(), "Linked");
    EXPECT_FLOAT_EQ (rawValue (*processor, ids::mix), 10.0f);
    pumpMessages();

    setValue (*processor, ids::mix, 55.0f);
    b.buttonClicked (&b.saveButton);
    EXPECT_TRUE (preset ("Linked").isSymbolicLink()) << "after a Save";

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    EXPECT_EQ (contentOf (shared), state);
    EXPECT_TRUE (fake.platform.warnings.isEmpty()) << fake.platform.warnings.joinIntoString ("\n");
}
