#pragma once

#include "PlatformServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace testplatform
{
// Stands in for the operating system while it exists: nothing opens, and
// everything the editor asked for is recorded. The documents folder is a
// fresh temporary folder; HOME points into it too, so every processor made
// meanwhile keeps its presets there.
class FakePlatform : public PlatformServices
{
public:
    FakePlatform()
    {
        // mkdtemp picks and creates the folder in one step. A name that is
        // only looked for first can be picked by two test processes that
        // start together: they then share one presets folder, each writes
        // and deletes presets under the other, and the first to finish
        // removes the folder while the other still uses it.
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("q738-platform-XXXXXX").getFullPathName().toStdString();
        if (::mkdtemp (pattern.data()) == nullptr)
            throw std::runtime_error ("no temporary folder for the fake platform");
        root = juce::File (juce::String (pattern));
        root.getChildFile ("Documents").createDirectory();

        if (const char* previous = std::getenv ("HOME"))
            savedHome = previous;
        ::setenv ("HOME", root.getFullPathName().toRawUTF8(), 1);
    }

    ~FakePlatform() override
    {
        if (savedHome.has_value())
            ::setenv ("HOME", savedHome->c_str(), 1);
        root.deleteRecursively();
    }

    juce::File getDocumentsFolder() override { return root.getChildFile ("Documents"); }

    bool openDocument (const juce::File& document) override
    {
        opened.add (document);
        return true;
    }

    std::unique_ptr<juce::FileChooser> launchSaveDialog (const juce::String& title, const juce::File& startFolder,
                                                         const juce::String& wildcard, SaveDialogDone done) override
    {
        dialogTitle = title;
        dialogStart = startFolder;
        dialogWildcard = wildcard;
        ++dialogsLaunched;
        saveDone = std::move (done);
        return {};
    }

    // Closes the pending save dialog as if the user chose `file` (an empty
    // file: cancelled).
    void chooseInSaveDialog (const juce::File& file)
    {
        auto done = std::move (saveDone);
        saveDone = nullptr;
        if (done != nullptr)
            done (file);
    }

    void showWarning (const juce::String& title, const juce::String& message) override
    {
        warnings.add (title + ": " + message);
        if (alsoShowSystemBoxes)
            PlatformServices::showWarning (title, message);
    }

    void askToReplace (const juce::File& existing, QuestionDone done) override
    {
        askedToReplace.add (existing);
        if (done != nullptr)
            done (answerReplace);
    }

    // Open questions wait for `answerQuestion`, as a box waits for the user,
    // or for the user's answer in the system's own box.
    void askOkCancel (const juce::String& title, const juce::String& message, QuestionDone done) override
    {
        questions.add (title + ": " + message);
        if (alsoShowSystemBoxes)
            PlatformServices::askOkCancel (title, message, std::move (done));
        else
            openQuestions.push_back (std::move (done));
    }

    // Answers the oldest open question; false when none is open.
    bool answerQuestion (bool ok)
    {
        if (openQuestions.empty())
            return false;
        auto done = std::move (openQuestions.front());
        openQuestions.erase (openQuestions.begin());
        if (done != nullptr)
            done (ok);
        return true;
    }

    void launchDialog (juce::DialogWindow::LaunchOptions& options) override
    {
        dialogs.add (options.dialogTitle);
        if (auto* label = dynamic_cast<juce::Label*> (options.content.get()))
        {
            dialogTexts.add (label->getText());
            dialogContentSizes.add (label->getBounds());
            dialogTextColours.add (label->findColour (juce::Label::textColourId));
        }
        dialogBackgrounds.add (options.dialogBackgroundColour);
        centredOnScreen.add (options.componentToCentreAround == nullptr);
    }

    juce::Rectangle<int> getDisplayArea() override { return displayArea; }

    juce::File root;
    std::optional<std::string> savedHome;

    juce::Array<juce::File> opened;
    juce::StringArray warnings;
    bool alsoShowSystemBoxes = false;   // the system's own boxes open as well

    juce::String dialogTitle, dialogWildcard;
    juce::File dialogStart;
    int dialogsLaunched = 0;
    SaveDialogDone saveDone;

    juce::StringArray questions;
    std::vector<QuestionDone> openQuestions;

    bool answerReplace = false;
    juce::Array<juce::File> askedToReplace;

    juce::StringArray dialogs, dialogTexts;
    juce::Array<juce::Rectangle<int>> dialogContentSizes;
    juce::Array<juce::Colour> dialogTextColours, dialogBackgrounds;
    juce::Array<bool> centredOnScreen;

    juce::Rectangle<int> displayArea { 0, 0, 1920, 1080 };
};

// Installs a FakePlatform for one test.
struct ScopedFakePlatform
{
    FakePlatform platform;
    PlatformServices::ScopedOverride override { platform };
};
} // namespace testplatform
