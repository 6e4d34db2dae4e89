#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// What the editor takes from the operating system: the documents folder that
// holds the presets and the user guides, opening a document with the program
// the desktop associates with it, the save dialog, warning boxes and the
// display area.
//
// Everything here runs on the message thread. The editor asks `get()` each
// time it needs a service; tests install a replacement with `ScopedOverride`
// so that no dialog, box or viewer ever opens and no real folder is touched.
class PlatformServices
{
public:
    PlatformServices() = default;
    virtual ~PlatformServices() = default;

    // The documents folder under which "Orvane/Q738 Tavenu/..." lives (the
    // same folder the processor keeps its presets in).
    virtual juce::File getDocumentsFolder();

    // Hands the document to the desktop's opener. The file itself is never
    // run, whatever it is. Returns false when no opener could be started.
    virtual bool openDocument (const juce::File& document);

    // Opens the save dialog ("warn before overwriting" included) and returns
    // it; `done` gets the chosen file, or an empty one when cancelled.
    // Destroying the returned dialog closes it without calling `done`.
    using SaveDialogDone = std::function<void (const juce::File& chosen)>;
    virtual std::unique_ptr<juce::FileChooser> launchSaveDialog (const juce::String& title,
                                                                 const juce::File& startFolder,
                                                                 const juce::String& wildcard,
                                                                 SaveDialogDone done);

    // A warning box with one OK button; the caller does not wait for it.
    virtual void showWarning (const juce::String& title, const juce::String& message);

    // Asks whether to replace an existing file; `done` gets the answer later.
    using QuestionDone = std::function<void (bool yes)>;
    virtual void askToReplace (const juce::File& existing, QuestionDone done);

    // A question with OK and Cancel; `done` gets true for OK, later. The
    // caller does not wait for it.
    virtual void askOkCancel (const juce::String& title, const juce::String& message, QuestionDone done);

    // Opens a self-deleting modal dialog window; the caller does not wait.
    virtual void launchDialog (juce::DialogWindow::LaunchOptions& options);

    // The bounding box of every display's user area.
    virtual juce::Rectangle<int> getDisplayArea();

    // The services in use: the system's, unless a test replaced them.
    static PlatformServices& get();

    // Puts a replacement in place for the lifetime of this object.
    class ScopedOverride
    {
    public:
        explicit ScopedOverride (PlatformServices& replacement);
        ~ScopedOverride();

    private:
        PlatformServices* previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedOverride)
    };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlatformServices)
};
