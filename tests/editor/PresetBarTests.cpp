#include "FakePlatform.h"
#include "Identifiers.h"
#include "PluginProcessor.h"
#include "PresetBarTestSupport.h"
#include "PresetManagerGui.h"
#include "PresetStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <sys/resource.h>
#include <thread>

#include "SystemBoxes.h"

#include "BareXServer.h"

namespace
{
using presetbartest::contentOf;
using presetbartest::pumpMessages;
using presetbartest::rawValue;
using presetbartest::setValue;

// What a preset file holds for the user (its stored position and name are
// kept in step with the folder by every listing): its name and Mix value.
juce::String summaryOf (const juce::File& file)
{
    const auto data = contentOf (file);
    const auto xml = decodeStateBlob (data.getData(), (int) data.getSize());
    if (xml == nullptr)
        return "undecodable";

    juce::String mix;
    for (auto* child : xml->getChildIterator())
        if (child->getStringAttribute ("id") == ids::mix)
            mix = child->getStringAttribute ("value");
    return file.getFileName() + " mix " + mix;
}

juce::StringArray itemTexts (const juce::ComboBox& box)
{
    juce::StringArray texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));
    return texts;
}

// What choosing the selected item again from the list runs (the box sends no
// change for it).
std::function<void()> selectedItemAction (juce::ComboBox& box)
{
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
        if (it.getItem().itemID == box.getSelectedId())
            return it.getItem().action;
    return {};
}

// The bar's own timers tick once a second: on a slow machine a pump of the
// message loop lets one in, which clears the marker and starts the
// processor's marker timer in the middle of a test. The tests call
// timerCallback themselves where they mean a tick.
void holdBarTimers (PresetManagerGui& bar)
{
    bar.stopTimer (PresetManagerGui::markerRepaintTimerId);
    bar.stopTimer (PresetManagerGui::markerResetTimerId);
}

// One bar on a processor whose presets folder holds Default and the presets
// A (Mix 10), b (Mix 20) and c (Mix 30), written by another processor.
class PresetBar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        {
            PluginProcessor writer;
            for (auto [name, mix] : { std::pair { "A", 10.0f }, { "b", 20.0f }, { "c", 30.0f } })
                writePreset (writer, name, mix);
        }
        processor = std::make_unique<PluginProcessor>();
    }

    void TearDown() override
    {
        bar.reset();
        processor.reset();
    }

    juce::File folder() const { return fake.platform.root.getChildFile ("Documents").getChildFile ("Orvane/Q738 Tavenu/Presets"); }
    juce::File preset (const juce::String& name) const { return folder().getChildFile (name + ids::presetExtension); }

    // As the bar saves them: with the preset's name and index inside (the
    // index is brought up to date when the folder is next listed).
    void writePreset (PluginProcessor& writer, const juce::String& name, float mix) const
    {
        setValue (writer, ids::mix, mix);
        writer.setExtraSetting (name, ids::presetname, ids::extraTag);
        writer.setExtraSetting (0, ids::presetindex, ids::extraTag);
        juce::MemoryBlock blob;
        writer.getStateInformation (blob);
        ASSERT_TRUE (preset (name).replaceWithData (blob.getData(), blob.getSize()));
    }

    // Every preset file of the folder with its exact bytes.
    juce::StringArray folderContent() const
    {
        juce::StringArray files;
        for (const auto& f : findPresetFiles (folder(), {}))
            files.add (f.getFileName() + ":" + contentOf (f).toBase64Encoding());
        return files;
    }

    PresetManagerGui& makeBar()
    {
        bar = std::make_unique<PresetManagerGui> (*processor);
        bar->setSize (400, 38);
        holdBarTimers (*bar);
        return *bar;
    }

    // As after the user has opened the list once.
    PresetManagerGui& makeOpenedBar()
    {
        auto& b = makeBar();
        pumpMessages();
        b.comboLaf.loadOnChange = 1;
        return b;
    }

    // The state as a load of that preset leaves it.
    void actAsLoaded (const juce::String& name, int index)
    {
        processor->setExtraSetting (name, ids::presetname, ids::extraTag);
        processor->setExtraSetting (index, ids::presetindex, ids::extraTag);
    }

    void choose (int index) { bar->presetBox.setSelectedItemIndex (index, juce::sendNotificationSync); }

    int storedIndex() { return static_cast<int> (processor->getExtraSetting (ids::presetindex, ids::extraTag)); }
    bool markerShown() { return static_cast<bool> (processor->getExtraSetting (ids::reddotstate, ids::extraTag)); }

    testplatform::ScopedFakePlatform fake;
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<PresetManagerGui> bar;
};
} // namespace

//==============================================================================
TEST_F (PresetBar, ListsDefaultFirstAndSelectsTheStoredPresetWithoutLoadingIt)
{
    actAsLoaded ("b", 2);
    setValue (*processor, ids::mix, 55.0f);

    auto& b = makeBar();
    pumpMessages();

    EXPECT_EQ (itemTexts (b.presetBox), juce::StringArray ({ "Default", "A", "b", "c" }));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (b.presetBox.getItemId (i), i + 1);
    EXPECT_EQ (b.presetBox.getSelectedItemIndex(), 2);
    EXPECT_EQ (b.presetBox.getText(), "b");
    EXPECT_FLOAT_EQ (rawValue (*processor, ids::mix), 55.0f) << "a new bar only records the selection";
    EXPECT_EQ (b.presetLoaded, 0);
    EXPECT_EQ (b.presetFiles.size(), 4);
}

TEST_F (PresetBar, ChoosingAnItemAppliesItAndChoosingItAgainReappliesIt)
{
    auto& b = makeOpenedBar();

    choose (3);
    EXPECT_FLOAT_EQ (rawValue (*processor, ids::mix), 30.0f);
    EXPECT_EQ (storedIndex(), 3);
    EXPECT_EQ (b.presetLoaded, 1);
    EXPECT_EQ (b.readPresetName(), "c");
    EXPECT_FALSE (markerShown());
    pumpMessages();

    // Choosing the selected item again sends no change: its item action loads it.
    setValue (*processor, ids::mix, 77.0f);
    b.presetLoaded = 0;
    const auto action = selectedItemAction (b.presetBox);
    ASSERT_NE (action, nullptr);
    action();
    EXPECT_FLOAT_EQ (rawValue (*processor, ids::mix), 30.0f);
    EXPECT_EQ (b.presetLoaded, 1);
}

TEST_F (PresetBar, ChoiceBeforeTheListWasOpenedOnlyRecordsIt)
{
    auto& b = makeBar();
    pumpMessages();
    setValue (*processor, ids::mix, 66.0f);

    choose (1);
    EXPECT_EQ (storedIndex(), 1);
    EXPECT_FLOAT_EQ (rawValue (*processor, ids::mix), 66.0f);
    EXPECT_EQ (b.presetLoaded, 0);
}

TEST_F (PresetBar, PreviousAndNextStepAndApplyButDoNothingAtTheEnds)
{
    auto& b = makeBar();
    pumpMessages();
    ASSERT_EQ (b.presetBox.getSelectedId(), 1);

    setValue (*processor, ids::mix, 66.0f);
    b.buttonClicked (&b.previousButton);
    EXPECT_EQ (b.presetBox.getSelectedId(), 1);
    EXPECT_FLOAT_EQ (rawValue (*processor, ids::mix), 66.0f);
    EXPECT_EQ (b.comboLaf.loadOnChange, 0);

    b.buttonClicked (&b.nextButton);
    EXPECT_EQ (b.presetBox.getSelectedId(), 2);
    EXPECT_FLOAT_EQ (rawValue (*processor, ids::mix), 10.0f);
    EXPECT_EQ (b.comboLaf.loadOnChange, 1);
    pumpMessages();

    b.presetBox.setSelectedId (4, juce::dontSendNotification);
    setValue (*processor, ids::mix, 66.0f);
    b.buttonClicked (&b.nextButton);
    EXPECT_EQ (b.presetBox.getSelectedId(), 4);
    EXPECT_FLOAT_EQ (rawValue (*processor, ids::mix), 66.0f);

    b.buttonClicked (&b.previousButton);
    EXPECT_EQ (b.presetBox.getSelectedId(), 3);
    EXPECT_FLOAT_EQ (rawValue (*processor, ids::mix), 20.0f);
}

TEST_F (PresetBar, NextWithNothingSelectedAppliesDefault)
{
    auto& b = makeBar();
    pumpMessages();
    b.presetBox.setSelectedId (0, juce::dontSendNotification);
    setValue (*processor, ids::mix, 66.0f);

    b.buttonClicked (&b.nextButton);
    EXPECT_EQ (b.presetBox.getSelectedId(), 1);
    EXPECT_FLOAT_EQ (rawValue (*processor, ids::mix), 0.0f);
}

TEST_F (PresetBar, SaveOverwritesTheSelectedFileWithTheCurrentStateByteForByte)
{
    auto& b = makeOpenedBar();
    choose (2);
    pumpMessages();
    const auto others = contentOf (preset ("A"));

    setValue (*processor, ids::mix, 42.0f);
    b.presetLoaded = 0;
    b.buttonClicked (&b.saveButton);

    juce::MemoryBlock now;
    processor->getStateInformation (now);
    EXPECT_EQ (contentOf (preset ("b")), now);
    EXPECT_EQ (contentOf (preset ("A")), others);
    EXPECT_EQ (b.presetLoaded, 1);
    EXPECT_TRUE (fake.platform.warnings.isEmpty()) << fake.platform.warnings.joinIntoString ("\n");

    // The saved file loads back the saved value.
    PluginProcessor other;
    other.setStateInformation (now.getData(), (int) now.getSize());
    EXPECT_FLOAT_EQ (rawValue (other, ids::mix), 42.0f);
}

TEST_F (PresetBar, SaveWithNothingSelectedWritesNothingAndSaysWhy)
{
    auto& b = makeBar();
    pumpMessages();
    b.presetBox.setSelectedId (0, juce::dontSendNotification);

    const auto before = folderContent();
    b.buttonClicked (&b.saveButton);
    EXPECT_EQ (folderContent(), before);
    ASSERT_EQ (fake.platform.warnings.size(), 1);
    EXPECT_TRUE (fake.platform.warnings[0].contains ("No preset is selected")) << fake.platform.warnings[0];
    EXPECT_EQ (b.presetLoaded, 0);
}

TEST_F (PresetBar, SaveWhoseWriteFailsSaysSoAndKeepsTheMarker)
{
    auto& b = makeOpenedBar();
    choose (1);
    pumpMessages();
    const auto before = contentOf (preset ("A"));
    setValue (*processor, ids::mix, 42.0f);
    processor->setExtraSetting (1, ids::reddotstate, ids::extraTag);
    b.presetLoaded = 0;

    // Files may grow to 64 bytes only, so the write of the blob fails.
    rlimit saved {};
    ::getrlimit (RLIMIT_FSIZE, &saved);
    auto* previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    tiny.rlim_cur = 64;
    ::setrlimit (RLIMIT_FSIZE, &tiny);

    b.buttonClicked (&b.saveButton);

    ::setrlimit (RLIMIT_FSIZE, &saved);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_EQ (contentOf (preset ("A")), before);
    ASSERT_EQ (fake.platform.warnings.size(), 1);
    EXPECT_EQ (fake.platform.warnings[0], "Error whilst saving: Couldn't write to the specified file!");
    EXPECT_TRUE (markerShown());
    EXPECT_EQ (b.presetLoaded, 0);
}

// Someone else changes the folder after the bar listed it.
TEST_F (PresetBar, FolderChangedByOthersIsNeverOverwrittenOrLoadedByMistake)
{
    struct Case
    {
        const char* what;
        bool renameSelected;   // else: add "AA", which sorts before "b"
        bool save;             // else: load "b"
    };

    for (auto c : { Case { "added, save", false, true }, { "added, load", false, false },
                    { "renamed, save", true, true }, { "renamed, load", true, false } })
    {
        SCOPED_TRACE (c.what);
        fake.platform.warnings.clear();
        bar.reset();

        // The starting folder: A, b, c, no AA, no z.
        preset ("AA").deleteFile();
        preset ("z").deleteFile();
        {
            PluginProcessor writer;
            writePreset (writer, "b", 20.0f);
        }

        actAsLoaded ("b", 2);
        setValue (*processor, ids::mix, 20.0f);
        auto& b = makeOpenedBar();
        ASSERT_EQ (b.presetBox.getText(), "b");

        if (c.renameSelected)
        {
            ASSERT_TRUE (preset ("b").moveFileTo (preset ("z")));
        }
        else
        {
            PluginProcessor writer;
            writePreset (writer, "AA", 15.0f);
        }

        juce::StringArray before;
        for (const auto& f : findPresetFiles (folder(), {}))
            before.add (summaryOf (f));

        setValue (*processor, ids::mix, 42.0f);

        if (c.save)
        {
            b.buttonClicked (&b.saveButton);

            // Only b holds the new Mix value; every other file keeps its own.
            for (const auto& f : findPresetFiles (folder(), {}))
            {
                if (f.getFileName() == "b.Q738Preset")
                {
                    EXPECT_EQ (summaryOf (f), "b.Q738Preset mix 42.0");
                }
                else
                {
                    EXPECT_TRUE (before.contains (summaryOf (f))) << summaryOf (f) << " was overwritten";
                }
            }

            EXPECT_EQ (fake.platform.warnings.size(), c.renameSelected ? 1 : 0);
        }
        else
        {
            b.presetBox.setSelectedItemIndex (0, juce::dontSendNotification);
            b.presetBox.setSelectedItemIndex (2, juce::sendNotificationSync);   // "b" as listed before the change

            const float expectedMix = c.renameSelected ? 42.0f : 20.0f;   // nothing loaded, or b itself
            EXPECT_FLOAT_EQ (rawValue (*processor, ids::mix), expectedMix);
        }

        // The list shows the folder as it is now.
        const auto expected = c.renameSelected ? juce::StringArray ({ "Default", "A", "c", "z" })
                                               : juce::StringArray ({ "Default", "A", "AA", "b", "c" });
        EXPECT_EQ (itemTexts (b.presetBox), expected);
        EXPECT_EQ (b.presetBox.getText(), c.renameSelected ? b.presetBox.getItemText (b.presetBox.getSelectedItemIndex()) : "b");
        pumpMessages();
    }
}

TEST_F (PresetBar, ArrowOntoAPresetRemovedMeanwhileLoadsNothingNowOrLater)
{
    actAsLoaded ("b", 2);
    setValue (*processor, ids::mix, 20.0f);
    auto& b = makeBar();
    pumpMessages();
    ASSERT_EQ (b.presetBox.getText(), "b");

    ASSERT_TRUE (preset ("c").deleteFile());
    setValue (*processor, ids::mix, 42.0f);   // an edit of b, not saved

    b.buttonClicked (&b.nextButton);
    pumpMessages();

    EXPECT_FLOAT_EQ (rawValue (*processor, ids::mix), 42.0f);
    EXPECT_EQ (itemTexts (b.presetBox), juce::StringArray ({ "Default", "A", "b" }));
    EXPECT_EQ (b.presetBox.getText(), "b");

    // The arrows work on as before.
    b.buttonClicked (&b.previousButton);
    EXPECT_FLOAT_EQ (rawValue (*processor, ids::mix), 10.0f);
    pumpMessages();
    EXPECT_FLOAT_EQ (rawValue (*processor, ids::mix), 10.0f);
}

TEST_F (PresetBar, SaveAsListsSelectsAndLoadsTheNewFile)
{
    auto& b = makeOpenedBar();
    choose (1);
    pumpMessages();
    setValue (*processor, ids::mix, 64.0f);
    processor->setExtraSetting (1, ids::reddotstate, ids::extraTag);
    processor->hostNudge = false;

    b.buttonClicked (&b.saveAsButton);
    EXPECT_EQ (fake.platform.dialogsLaunched, 1);
    EXPECT_EQ (fake.platform.dialogTitle, "Save Current Preset");
    EXPECT_EQ (fake.platform.dialogStart, folder());
    EXPECT_EQ (fake.platform.dialogWildcard, "*.Q738Preset");

    // The dialog gives the name as typed, without the extension.
    fake.platform.chooseInSaveDialog (folder().getChildFile ("Bright"));

    ASSERT_TRUE (preset ("Bright").existsAsFile());
    EXPECT_FALSE (folder().getChildFile ("Bright").exists());
    EXPECT_EQ (itemTexts (b.presetBox), juce::StringArray ({ "Default", "A", "b", "Bright", "c" }));
    EXPECT_EQ (b.presetBox.getText(), "Bright");
    EXPECT_EQ (storedIndex(), 3);
    EXPECT_EQ (b.readPresetName(), "Bright");
    EXPECT_TRUE (processor->hostNudge);
    EXPECT_FALSE (markerShown());
    EXPECT_FLOAT_EQ (rawValue (*processor, ids::mix), 64.0f);

    PluginProcessor other;
    const auto data = contentOf (preset ("Bright"));
    other.setStateInformation (data.getData(), (int) data.getSize());
    EXPECT_FLOAT_EQ (rawValue (other, ids::mix), 64.0f);
    EXPECT_EQ (other.getExtraSetting (ids::presetname, ids::extraTag).toString(), "Bright");
    pumpMessages();
}

TEST_F (PresetBar, SaveAsOutcomes)
{
    auto& b = makeOpenedBar();
    pumpMessages();
    const auto aBefore = contentOf (preset ("A"));
    setValue (*processor, ids::mix, 64.0f);

    // Cancelled: nothing changes.
    b.buttonClicked (&b.saveAsButton);
    fake.platform.chooseInSaveDialog ({});
    EXPECT_EQ (itemTexts (b.presetBox).size(), 4);
    EXPECT_TRUE (fake.platform.warnings.isEmpty());

    // A typed name that matches an existing preset once the extension is
    // added is only replaced when the user agrees.
    b.buttonClicked (&b.saveAsButton);
    fake.platform.answerReplace = false;
    fake.platform.chooseInSaveDialog (folder().getChildFile ("A"));
    EXPECT_EQ (fake.platform.askedToReplace.size(), 1);
    EXPECT_EQ (contentOf (preset ("A")), aBefore);

    // Into a folder that does not exist: the write fails and says so.
    b.buttonClicked (&b.saveAsButton);
    fake.platform.chooseInSaveDialog (fake.platform.root.getChildFile ("missing/X.Q738Preset"));
    ASSERT_EQ (fake.platform.warnings.size(), 1);
    EXPECT_EQ (fake.platform.warnings[0], "Error whilst saving: Couldn't write to the specified file!");

    // Elsewhere, under the name of a listed preset: written there, and the
    // listed preset of that name is neither selected nor loaded.
    const auto elsewhere = fake.platform.root.getChildFile ("A.Q738Preset");
    setValue (*processor, ids::mix, 65.0f);
    b.buttonClicked (&b.saveAsButton);
    fake.platform.chooseInSaveDialog (elsewhere);
    EXPECT_TRUE (elsewhere.existsAsFile());
    EXPECT_FLOAT_EQ (rawValue (*processor, ids::mix), 65.0f);
    EXPECT_EQ (contentOf (preset ("A")), aBefore);
    EXPECT_NE (b.presetBox.getText(), "A");
    pumpMessages();
}

TEST_F (PresetBar, MarkerAppearsAfterAChangeAndClearsOnSaveAndLoad)
{
    auto& b = makeOpenedBar();
    processor->setExtraSetting (1, ids::reddotstate, ids::extraTag);
    b.timerCallback (PresetManagerGui::markerResetTimerId);   // one second after construction
    EXPECT_FALSE (markerShown());
    EXPECT_TRUE (processor->isTimerRunning (0));

    auto dotIsRed = [&b]
    {
        auto image = b.createComponentSnapshot (b.getLocalBounds());
        return image.getPixelAt (3, 3) == juce::Colour (0xffff0000);
    };
    EXPECT_FALSE (dotIsRed());

    // Every call really moves the parameter (an unchanged value is no change).
    auto change = [this, mix = 12.0f]() mutable
    {
        mix += 1.0f;
        setValue (*processor, ids::mix, mix);
        processor->timerCallback (0);
    };

    change();
    EXPECT_TRUE (markerShown());
    EXPECT_TRUE (dotIsRed());

    b.buttonClicked (&b.saveButton);
    EXPECT_FALSE (markerShown());
    EXPECT_FALSE (dotIsRed());

    change();
    EXPECT_TRUE (markerShown());
    choose (2);
    EXPECT_FALSE (markerShown());

    // The bar going stops the processor's marker timer.
    bar.reset();
    EXPECT_FALSE (processor->isTimerRunning (0));
}

TEST_F (PresetBar, LaysOutItsButtonsAndBoxOnTheDesignGrid)
{
    auto& b = makeBar();
    EXPECT_EQ (b.saveButton.getBounds(), juce::Rectangle<int> (0, 0, 56, 38));
    EXPECT_EQ (b.previousButton.getBounds(), juce::Rectangle<int> (62, 0, 22, 38));
    EXPECT_EQ (b.nextButton.getBounds(), juce::Rectangle<int> (317, 0, 22, 38));
    EXPECT_EQ (b.saveAsButton.getBounds(), juce::Rectangle<int> (344, 0, 56, 38));
    EXPECT_EQ (b.presetBox.getBounds(), juce::Rectangle<int> (90, 0, 220, 38));
    EXPECT_EQ (b.presetBox.getTextWhenNothingSelected(), "\t  Default");
    for (auto* look : { &b.saveLaf, &b.saveAsLaf, &b.previousLaf, &b.nextLaf })
        EXPECT_EQ (look->getMomentaryDelayMs(), 100);
    EXPECT_EQ (&b.presetBox.getLookAndFeel(), &b.comboLaf);
}

TEST_F (PresetBar, LateItemActionsAndDialogCompletionsDoNothingOnceTheBarIsGone)
{
    auto& b = makeOpenedBar();
    pumpMessages();

    const auto action = selectedItemAction (b.presetBox);
    ASSERT_NE (action, nullptr);

    b.buttonClicked (&b.saveAsButton);
    bar.reset();

    action();
    fake.platform.chooseInSaveDialog (folder().getChildFile ("Late.Q738Preset"));
    EXPECT_FALSE (preset ("Late").exists());
}

//==============================================================================
namespace
{
// A processor that tells whether a block ran while it was being prepared.
class WatchedProcessor : public PluginProcessor
{
public:
    void prepareToPlay (double rate, int maximumBlockSize) override
    {
        ++prepares;
        preparedRates.add (rate);
        preparing = true;
        PluginProcessor::prepareToPlay (rate, maximumBlockSize);
        preparing = false;
    }

    void parameterChanged (const juce::String& id, float value) override
    {
        // The prepare sends every parameter again once the chains are ready,
        // still with processing suspended.
        if (preparing && inBlock)
            ++overlaps;
        PluginProcessor::parameterChanged (id, value);
    }

    std::atomic<bool> preparing { false }, inBlock { false };
    std::atomic<int> overlaps { 0 }, blocks { 0 };
    int prepares = 0;
    juce::Array<double> preparedRates;
};
} // namespace

TEST_F (PresetBar, LoadWhileBlocksRunNeverRunsABlockDuringTheReprepare)
{
    processor.reset();
    auto watched = std::make_unique<WatchedProcessor>();
    auto& p = *watched;
    p.setRateAndBufferSizeDetails (48000.0, 256);
    p.prepareToPlay (48000.0, 256);

    std::atomic<bool> stop { false };
    std::thread host ([&]
    {
        // What JUCE's wrappers do around each audio callback.
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        while (! stop)
        {
            const juce::ScopedLock callback (p.getCallbackLock());
            if (p.isSuspended())
                continue;
            p.inBlock = true;
            buffer.clear();
            p.processBlock (buffer, midi);
            p.inBlock = false;
            ++p.blocks;
        }
    });

    {
        PresetManagerGui b (p);
        holdBarTimers (b);
        b.setSize (400, 38);
        b.comboLaf.loadOnChange = 1;
        for (int i = 0; i < 40; ++i)
            b.presetBox.setSelectedItemIndex (i % 4, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (rawValue (p, ids::mix), 30.0f);
    }

    stop = true;
    host.join();

    EXPECT_GT (p.blocks.load(), 0);
    EXPECT_GE (p.prepares, 40);
    EXPECT_EQ (p.overlaps.load(), 0);
    for (auto rate : p.preparedRates)
        EXPECT_EQ (rate, 48000.0);
    pumpMessages();
    watched.reset();
}

TEST_F (PresetBar, LoadBeforeTheHostPreparedDoesNotPrepareAtRateZero)
{
    processor.reset();
    WatchedProcessor p;
    ASSERT_EQ (p.getSampleRate(), 0.0);
    {
        PresetManagerGui b (p);
        holdBarTimers (b);
        b.comboLaf.loadOnChange = 1;
        b.presetBox.setSelectedItemIndex (2, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (rawValue (p, ids::mix), 20.0f);
        pumpMessages();
    }

    EXPECT_EQ (p.prepares, 0);
    // The forced bypass of the load does not stay behind.
    EXPECT_EQ (p.mainChain.getBypassValue().load(), rawValue (p, ids::bypass));
}

namespace
{
// A processor whose host prepares it again at a new set-up at the worst
// moment for a preset load: the instant the load starts its own prepare.
class PreparedAgainByTheHost : public PluginProcessor
{
public:
    void prepareToPlay (double rate, int maximumBlockSize) override
    {
        if (std::this_thread::get_id() != loadThread)
        {
            PluginProcessor::prepareToPlay (rate, maximumBlockSize);
            return;
        }

        loadThread = {};
        host = std::thread ([this]
        {
            // What JUCE's wrappers do when the host changes its set-up.
            setRateAndBufferSizeDetails (96000.0, 128);
            prepareToPlay (96000.0, 128);
            const std::lock_guard<std::mutex> lock (mutex);
            hostDone = true;
            hostFinished.notify_one();
        });

        // The host's prepare runs to its end now, unless it has to wait for
        // this one.
        {
            std::unique_lock<std::mutex> lock (mutex);
            hostFinished.wait_for (lock, std::chrono::milliseconds (300), [this] { return hostDone; });
        }
        PluginProcessor::prepareToPlay (rate, maximumBlockSize);
    }

    std::thread::id loadThread;
    std::thread host;
    std::mutex mutex;
    std::condition_variable hostFinished;
    bool hostDone = false;
};
} // namespace

TEST_F (PresetBar, HostPreparingAgainDuringALoadLeavesEverythingAtTheHostsNewSetUp)
{
    processor.reset();
    PreparedAgainByTheHost p;
    p.setRateAndBufferSizeDetails (48000.0, 256);
    p.prepareToPlay (48000.0, 256);
    {
        PresetManagerGui b (p);
        holdBarTimers (b);
        b.comboLaf.loadOnChange = 1;
        p.loadThread = std::this_thread::get_id();
        b.presetBox.setSelectedItemIndex (2, juce::sendNotificationSync);
        ASSERT_TRUE (p.host.joinable());
        p.host.join();
        EXPECT_FLOAT_EQ (rawValue (p, ids::mix), 20.0f);
        pumpMessages();
    }

    EXPECT_EQ (p.getSampleRate(), 96000.0);
    EXPECT_EQ (p.getSampleRateForEditor(), 96000.0);
}

//==============================================================================
namespace
{
// A processor that notes, at each restore and each prepare, what the load has
// done so far.
class RecordingProcessor : public PluginProcessor
{
public:
    void setStateInformation (const void* data, int sizeInBytes) override
    {
        events.add ("restore: " + (probe != nullptr ? probe() : juce::String()) + " version "
                    + getExtraSetting (ids::version, ids::extraTag).toString());
        PluginProcessor::setStateInformation (data, sizeInBytes);
    }

    void prepareToPlay (double rate, int maximumBlockSize) override
    {
        events.add ("prepare: " + (probe != nullptr ? probe() : juce::String()));
        PluginProcessor::prepareToPlay (rate, maximumBlockSize);
    }

    std::function<juce::String()> probe;
    juce::StringArray events;
};
} // namespace

TEST_F (PresetBar, LoadForcesBypassRestoresKeepsThePanelClearsTheMarkerThenPrepares)
{
    processor.reset();
    RecordingProcessor p;
    p.setRateAndBufferSizeDetails (48000.0, 256);
    p.prepareToPlay (48000.0, 256);

    PresetManagerGui b (p);
    holdBarTimers (b);
    b.setSize (400, 38);
    pumpMessages();
    b.comboLaf.loadOnChange = 1;

    p.probe = [&p, &b]
    {
        return "bypass " + juce::String (p.mainChain.getBypassValue().load())
             + " panel " + juce::String ((int) p.getExtraSetting (ids::plotter, ids::extraTag))
             + " marker " + p.getExtraSetting (ids::reddotstate, ids::extraTag).toString()
             + " loaded " + juce::String (b.presetLoaded);
    };

    p.events.clear();
    b.presetBox.setSelectedItemIndex (0, juce::dontSendNotification);
    setValue (p, ids::mix, 55.0f);
    p.setExtraSetting (7, ids::version, ids::extraTag);
    p.setExtraSetting (2, ids::plotter, ids::extraTag);   // graph panel open
    p.setExtraSetting (1, ids::reddotstate, ids::extraTag);

    b.presetBox.setSelectedItemIndex (2, juce::sendNotificationSync);

    EXPECT_EQ (p.events.joinIntoString ("\n"), "restore: bypass 1 panel 2 marker 1 loaded 0 version 0\n"
                                              "prepare: bypass 1 panel 2 marker 0 loaded 1");
    EXPECT_FLOAT_EQ (rawValue (p, ids::mix), 20.0f);
    EXPECT_EQ ((int) p.getExtraSetting (ids::plotter, ids::extraTag), 2);
    EXPECT_EQ (p.mainChain.getBypassValue().load(), rawValue (p, ids::bypass));
    EXPECT_EQ (b.presetLoaded, 1);
    pumpMessages();
}

TEST_F (PresetBar, BuildsItsBoxLookAndTimersAsTheBarNeedsThem)
{
    bar = std::make_unique<PresetManagerGui> (*processor);
    auto& b = *bar;
    EXPECT_EQ (b.presetBox.findColour (juce::ComboBox::arrowColourId), juce::Colour (0xff000000));
    EXPECT_EQ (b.comboLaf.findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xff008000));
    EXPECT_EQ (b.presetBox.getJustificationType(), juce::Justification (juce::Justification::left));

    // The dot's repaint every second, and the marker reset once after one.
    EXPECT_EQ (b.getTimerInterval (PresetManagerGui::markerRepaintTimerId), 1000);
    EXPECT_EQ (b.getTimerInterval (PresetManagerGui::markerResetTimerId), 1000);
    EXPECT_FALSE (processor->isTimerRunning (0));

    b.timerCallback (PresetManagerGui::markerResetTimerId);
    EXPECT_FALSE (b.isTimerRunning (PresetManagerGui::markerResetTimerId));
    EXPECT_EQ (b.getTimerInterval (PresetManagerGui::markerRepaintTimerId), 1000);
    EXPECT_EQ (processor->getTimerInterval (0), 1000);
}

TEST_F (PresetBar, RedDotIsAFiftiethOfTheBarsWidthAcross)
{
    auto& b = makeBar();
    processor->setExtraSetting (1, ids::reddotstate, ids::extraTag);

    for (int width : { 400, 800 })
    {
        SCOPED_TRACE (width);
        b.setSize (width, 38 * width / 400);
        const auto image = b.createComponentSnapshot (b.getLocalBounds());
        const int d = width / 50;
        const juce::Colour red (0xffff0000);
        EXPECT_EQ (image.getPixelAt (d / 2, d / 2), red);
        EXPECT_EQ (image.getPixelAt (d / 2, 1), red);
        EXPECT_NE (image.getPixelAt (d / 2, d + 1), red);
        EXPECT_NE (image.getPixelAt (d + 1, d / 2), red);
    }
}

TEST_F (PresetBar, ArrowAppliesAtOnceAndAgainWhenTheBoxsChangeArrives)
{
    auto& b = makeBar();
    pumpMessages();

    b.buttonClicked (&b.nextButton);
    EXPECT_FLOAT_EQ (rawValue (*processor, ids::mix), 10.0f);

    // An edit made before the box's own change notification comes in is
    // replaced by the second application.
    setValue (*processor, ids::mix, 66.0f);
    b.presetLoaded = 0;
    pumpMessages();
    EXPECT_FLOAT_EQ (rawValue (*processor, ids::mix), 10.0f);
    EXPECT_EQ (b.presetLoaded, 1);
    EXPECT_EQ (storedIndex(), 1);
}

//==============================================================================
namespace
{
// What a preset file can be that the bar cannot load. `bytes` makes the
// file's content from a real blob; a file that is not `readable` is listed
// but never read (one far larger than any preset).
struct BrokenKind
{
    const char* what;
    juce::MemoryBlock (*bytes) (const juce::MemoryBlock& realBlob);
    bool readable = true;
};

const BrokenKind brokenKinds[] = {
    { "empty file", [] (const juce::MemoryBlock&) { return juce::MemoryBlock(); } },
    { "truncated blob", [] (const juce::MemoryBlock& real) { return juce::MemoryBlock (real.getData(), real.getSize() / 2); } },
    { "random bytes", [] (const juce::MemoryBlock&)
      {
          juce::MemoryBlock noise (600);
          juce::Random (738).fillBitsRandomly (noise.getData(), noise.getSize());
          return noise;
      } },
    { "blob of another root", [] (const juce::MemoryBlock& real)
      {
          auto xml = decodeStateBlob (real.getData(), (int) real.getSize());
          xml->setTagName ("Q560");
          return encodeStateBlob (*xml);
      } },
    { "file larger than any preset", [] (const juce::MemoryBlock& real)
      {
          // A whole blob, which would load if it were read.
          juce::MemoryBlock large (real);
          large.setSize (maxPresetFileBytes + 1, true);
          return large;
      }, false },
};

const juce::String brokenWarning = "Error whilst loading: The preset \"Broken\" could not be read. "
                                   "It may be damaged or not a Q738 Tavenu preset.";

// The state as a text, less its stored preset index.
juce::String stateBesidesIndex (PluginProcessor& p)
{
    auto xml = p.apvts.copyState().createXml();
    if (auto* index = xml->getChildByAttribute ("id", ids::presetindex))
        xml->removeChildElement (index, true);
    return xml->toString();
}

// The fixture's folder with a "Broken" preset, listed between b and c, on a
// prepared processor that records every restore and prepare.
class PresetBarWithBrokenPreset : public PresetBar
{
protected:
    RecordingProcessor& recorder() { return static_cast<RecordingProcessor&> (*processor); }

    // A bar on "b" as loaded and then edited, with the marker up.
    PresetManagerGui& makeEditedBarOnB (const BrokenKind& kind, bool opened)
    {
        bar.reset();
        fake.platform.warnings.clear();

        const auto file = preset ("Broken");
        file.deleteFile();

        // replaceWithData would delete the file for an empty block.
        const auto content = kind.bytes (contentOf (preset ("b")));
        EXPECT_TRUE (file.create() && file.appendData (content.getData(), content.getSize()));

        processor = std::make_unique<RecordingProcessor>();
        processor->setRateAndBufferSizeDetails (48000.0, 256);
        processor->prepareToPlay (48000.0, 256);
        actAsLoaded ("b", 2);
        setValue (*processor, ids::mix, 20.0f);

        auto& b = opened ? makeOpenedBar() : makeBar();
        pumpMessages();
        EXPECT_EQ (itemTexts (b.presetBox), juce::StringArray ({ "Default", "A", "b", "Broken", "c" }));
        EXPECT_EQ (b.presetBox.getText(), "b");

        editAfterLoad();
        return b;
    }

    // Unsaved edits on the loaded preset, with the marker up.
    void editAfterLoad()
    {
        setValue (*processor, ids::mix, 42.0f);
        processor->setExtraSetting (1, ids::reddotstate, ids::extraTag);
        bar->presetLoaded = 0;
        recorder().events.clear();
        unchangedState = stateBesidesIndex (*processor);
        indexBefore = storedIndex();
    }

    // Nothing of a load happened, the box shows the broken preset, and the
    // user has been warned `warnings` times in all.
    void expectBrokenPresetRefused (int warnings)
    {
        EXPECT_EQ (recorder().events.joinIntoString ("\n"), "") << "restored or prepared";
        EXPECT_EQ (stateBesidesIndex (*processor), unchangedState) << "parameters, marker or settings changed";
        EXPECT_EQ (processor->mainChain.getBypassValue().load(), rawValue (*processor, ids::bypass)) << "bypass forced";
        EXPECT_EQ (bar->presetLoaded, 0);

        // The state still names the preset whose values it holds, whether
        // or not the refused file could be read.
        EXPECT_EQ (storedIndex(), indexBefore);

        EXPECT_EQ (bar->presetBox.getText(), "Broken");
        EXPECT_EQ (bar->presetBox.getSelectedItemIndex(), 3);
        juce::StringArray expected;
        for (int i = 0; i < warnings; ++i)
            expected.add (brokenWarning);
        EXPECT_EQ (fake.platform.warnings, expected);
    }

    juce::String unchangedState;
    int indexBefore = 0;
};
} // namespace

TEST_F (PresetBarWithBrokenPreset, ArrowsWarnOnceAtABrokenPresetApplyNothingAndMoveOnPastIt)
{
    for (const auto& kind : brokenKinds)
    {
        SCOPED_TRACE (kind.what);
        auto& b = makeEditedBarOnB (kind, false);

        b.buttonClicked (&b.nextButton);
        expectBrokenPresetRefused (1);
        pumpMessages();   // the box's own change: the load runs again, quietly
        expectBrokenPresetRefused (1);

        b.buttonClicked (&b.nextButton);
        EXPECT_FLOAT_EQ (rawValue (*processor, ids::mix), 30.0f);
        EXPECT_EQ (b.presetBox.getText(), "c");
        EXPECT_EQ (b.presetLoaded, 1);
        pumpMessages();

        editAfterLoad();
        b.buttonClicked (&b.previousButton);
        expectBrokenPresetRefused (2);
        pumpMessages();
        expectBrokenPresetRefused (2);

        b.buttonClicked (&b.previousButton);
        EXPECT_FLOAT_EQ (rawValue (*processor, ids::mix), 20.0f);
        EXPECT_EQ (b.presetBox.getText(), "b");
        EXPECT_EQ (storedIndex(), 2);
        pumpMessages();
        EXPECT_EQ (fake.platform.warnings.size(), 2);
    }
}

TEST_F (PresetBarWithBrokenPreset, ChoosingABrokenPresetFromTheListWarnsOnceAndAppliesNothing)
{
    for (const auto& kind : brokenKinds)
    {
        SCOPED_TRACE (kind.what);
        auto& b = makeEditedBarOnB (kind, true);

        choose (3);
        expectBrokenPresetRefused (1);
        pumpMessages();
        expectBrokenPresetRefused (1);

        // Choosing it again from the list is a choice of its own.
        const auto action = selectedItemAction (b.presetBox);
        ASSERT_NE (action, nullptr);
        action();
        expectBrokenPresetRefused (2);
    }
}

// Before the list was first opened a choice only records itself, and one
// that could not be loaded does not even that.
TEST_F (PresetBarWithBrokenPreset, ChoiceOfABrokenPresetBeforeTheListWasOpenedRecordsNothing)
{
    for (const auto& kind : brokenKinds)
    {
        SCOPED_TRACE (kind.what);
        makeEditedBarOnB (kind, false);
        choose (3);
        expectBrokenPresetRefused (0);
        pumpMessages();
        expectBrokenPresetRefused (0);
    }
}

// The box stays on a refused preset, so Save there would write b's edited
// values over it: a file too large to be a preset is never overwritten, and
// any other is only overwritten once the user has said OK.
TEST_F (PresetBarWithBrokenPreset, SaveOverARefusedPresetAsksFirstAndNeverOverwritesOneTooLarge)
{
    for (const auto& kind : brokenKinds)
    {
        SCOPED_TRACE (kind.what);
        auto& b = makeEditedBarOnB (kind, false);
        b.buttonClicked (&b.nextButton);
        pumpMessages();
        expectBrokenPresetRefused (1);

        const auto brokenFile = preset ("Broken");
        const auto before = folderContent();
        const auto bBefore = contentOf (preset ("b"));
        b.buttonClicked (&b.saveButton);
        EXPECT_EQ (folderContent(), before) << "written before the user was asked";

        if (! kind.readable)
        {
            EXPECT_TRUE (fake.platform.questions.isEmpty());
            ASSERT_EQ (fake.platform.warnings.size(), 2);
            EXPECT_EQ (fake.platform.warnings[1],
                       "Error whilst saving: The file \"" + brokenFile.getFullPathName()
                           + "\" is larger than any preset, so it is not overwritten. "
                             "Use Save As to save the current settings.");
            fake.platform.warnings.remove (1);
            expectBrokenPresetRefused (1);
            continue;
        }
        expectBrokenPresetRefused (1);

        // One question, naming the file; Cancel leaves everything as it was.
        ASSERT_EQ (fake.platform.questions.size(), 1);
        EXPECT_EQ (fake.platform.questions[0],
                   "Overwrite preset: The preset \"Broken\" was not loaded, so the current settings are not its own. "
                   "Write them over the file \"" + brokenFile.getFullPathName() + "\" anyway?");
        ASSERT_TRUE (fake.platform.answerQuestion (false));
        EXPECT_EQ (folderContent(), before);
        expectBrokenPresetRefused (1);

        // OK writes the current values over it, and from then on it is the
        // preset the state holds: the next Save asks nothing.
        b.buttonClicked (&b.saveButton);
        ASSERT_EQ (fake.platform.questions.size(), 2);
        ASSERT_TRUE (fake.platform.answerQuestion (true));
        juce::MemoryBlock now;
        processor->getStateInformation (now);
        EXPECT_EQ (contentOf (brokenFile), now);
        EXPECT_FLOAT_EQ (rawValue (*processor, ids::mix), 42.0f);
        EXPECT_EQ (storedIndex(), 3);
        EXPECT_EQ (b.readPresetName(), "Broken");
        EXPECT_EQ (b.presetBox.getText(), "Broken");
        EXPECT_FALSE (markerShown());
        EXPECT_EQ (b.presetLoaded, 1);
        EXPECT_EQ (contentOf (preset ("b")), bBefore) << "the preset the values came from was written";

        setValue (*processor, ids::mix, 43.0f);
        b.buttonClicked (&b.saveButton);
        EXPECT_EQ (fake.platform.questions.size(), 2);
        EXPECT_EQ (summaryOf (brokenFile), "Broken.Q738Preset mix 43.0");
        EXPECT_EQ (fake.platform.warnings.size(), 1);
        fake.platform.questions.clear();
    }
}

// The question is answered after the bar has gone, or after the file has
// gone: nothing is written.
TEST_F (PresetBarWithBrokenPreset, LateAnswerToTheSaveQuestionWritesNothingWhereItCannot)
{
    const auto& kind = brokenKinds[1];
    auto& b = makeEditedBarOnB (kind, false);
    b.buttonClicked (&b.nextButton);
    b.buttonClicked (&b.saveButton);
    ASSERT_EQ (fake.platform.openQuestions.size(), 1u);
    ASSERT_TRUE (preset ("Broken").deleteFile());
    ASSERT_TRUE (fake.platform.answerQuestion (true));
    EXPECT_FALSE (preset ("Broken").exists());
    EXPECT_TRUE (fake.platform.warnings.strings.getLast().contains ("is no longer in the presets folder"))
        << fake.platform.warnings.strings.getLast();

    makeEditedBarOnB (kind, false);
    bar->buttonClicked (&bar->nextButton);
    bar->buttonClicked (&bar->saveButton);
    const auto before = folderContent();
    bar.reset();
    ASSERT_TRUE (fake.platform.answerQuestion (true));
    EXPECT_EQ (folderContent(), before);
}

//==============================================================================
// Through a real window and the system's own box: the press returns while the
// box is still open, and the box's own change notification of the press,
// which arrives meanwhile, opens no second one.
TEST_F (PresetBarWithBrokenPreset, PressOntoABrokenPresetReturnsAtOnceWithOneWarningWindowOpen)
{
    if (! canOpenXDisplay())
        GTEST_SKIP() << "needs an X display: the warning is a window of its own";
    keepRunningOnXErrors();

    const auto& kind = brokenKinds[1];
    auto& b = makeEditedBarOnB (kind, false);
    fake.platform.alsoShowSystemBoxes = true;
    b.addToDesktop (0);
    b.setVisible (true);
    pumpMessages();
    ASSERT_TRUE (systemboxes::openBoxes().isEmpty());

    constexpr int closeAfterMs = 3000;
    systemboxes::Watch watch (closeAfterMs);

    const auto pressed = juce::Time::getMillisecondCounterHiRes();
    b.buttonClicked (&b.nextButton);
    const double pressMs = juce::Time::getMillisecondCounterHiRes() - pressed;
    EXPECT_LT (pressMs, closeAfterMs / 3) << "the press waited for its box";

    // The box, and the change that the press posted, arrive.
    systemboxes::waitForBoxes();
    pumpMessages (200);

    EXPECT_EQ (systemboxes::openBoxes().size(), 1);
    EXPECT_EQ (watch.mostOpen(), 1);
    expectBrokenPresetRefused (1);

    b.removeFromDesktop();
}

TEST_F (PresetBarWithBrokenPreset, SaveOverARefusedPresetAsksInAWindowOfItsOwnWithOkAndCancel)
{
    if (! canOpenXDisplay())
        GTEST_SKIP() << "needs an X display: the question is a window of its own";
    keepRunningOnXErrors();

    auto& b = makeEditedBarOnB (brokenKinds[1], false);
    b.buttonClicked (&b.nextButton);
    pumpMessages();
    fake.platform.alsoShowSystemBoxes = true;
    b.addToDesktop (0);
    b.setVisible (true);
    pumpMessages();
    const auto before = contentOf (preset ("Broken"));

    constexpr int closeAfterMs = 3000;
    systemboxes::Watch watch (closeAfterMs);
    const auto pressed = juce::Time::getMillisecondCounterHiRes();
    b.buttonClicked (&b.saveButton);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - pressed, closeAfterMs / 3) << "the press waited for its box";

    const auto open = systemboxes::waitForBoxes();
    ASSERT_EQ (open.size(), 1);
    auto* box = open.getFirst();
    EXPECT_EQ (box->getName(), "Overwrite preset");
    ASSERT_EQ (box->getNumButtons(), 2);
    EXPECT_EQ (box->getButton (0)->getButtonText(), "OK");
    EXPECT_EQ (box->getButton (1)->getButtonText(), "Cancel");
    EXPECT_EQ (contentOf (preset ("Broken")), before) << "written before the user answered";

    box->getButton (0)->triggerClick();
    for (int waited = 0; contentOf (preset ("Broken")) == before && waited < 2000; waited += 10)
        pumpMessages (10);
    EXPECT_EQ (summaryOf (preset ("Broken")), "Broken.Q738Preset mix 42.0");
    EXPECT_TRUE (systemboxes::openBoxes().isEmpty());

    b.removeFromDesktop();
}
