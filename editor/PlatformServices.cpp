#include "PlatformServices.h"

#include "PresetStore.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <sys/wait.h>
 #include <unistd.h>
extern char** environ;
#endif

namespace
{
PlatformServices*& currentOverride()
{
    static PlatformServices* replacement = nullptr;
    return replacement;
}

#if JUCE_LINUX || JUCE_BSD
juce::File findProgramOnPath (const juce::String& name)
{
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
    {
        const auto candidate = juce::File::createFileWithoutCheckingPath (folder).getChildFile (name);
        if (folder.startsWithChar ('/') && candidate.existsAsFile()
            && ::access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Starts the desktop's opener with the document's file URL as its only
// argument: no shell sees the path, and an executable document is shown, not
// run. The opener runs as a grandchild, which the system adopts, so the
// short-lived child is reaped here at once and no zombie and no waiting thread
// (which would outlive an unloaded plug-in) is left behind.
bool openWithDesktopOpener (const juce::File& document)
{
    const auto opener = findProgramOnPath ("xdg-open");
    if (opener == juce::File())
        return false;

    // Everything the child needs is made before it exists: after fork in a
    // threaded process only async-signal-safe calls are allowed.
    std::string path = opener.getFullPathName().toStdString();
    std::string url = juce::URL (document).toString (false).toStdString();
    char* argv[] = { path.data(), url.data(), nullptr };

    const pid_t child = ::fork();
    if (child < 0)
        return false;

    if (child == 0)
    {
        const pid_t grandchild = ::fork();
        if (grandchild == 0)
        {
            ::execve (argv[0], argv, environ);
            ::_exit (127);
        }
        ::_exit (grandchild > 0 ? 0 : 1);
    }

    int status = 0;
    while (::waitpid (child, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
#endif
} // namespace

//==============================================================================
juce::File PlatformServices::getDocumentsFolder()
{
    return getDocumentsFolderForPresets();
}

bool PlatformServices::openDocument (const juce::File& document)
{
   #if JUCE_LINUX || JUCE_BSD
    return openWithDesktopOpener (document);
   #else
    // Windows and macOS open a document (never run it) through the shell's
    // association; the guides are PDF files.
    return juce::URL (document).launchInDefaultBrowser();
   #endif
}

std::unique_ptr<juce::FileChooser> PlatformServices::launchSaveDialog (const juce::String& title,
                                                                       const juce::File& startFolder,
                                                                       const juce::String& wildcard,
                                                                       SaveDialogDone done)
{
    auto chooser = std::make_unique<juce::FileChooser> (title, startFolder, wildcard, true);
    const int flags = juce::FileBrowserComponent::saveMode
                    | juce::FileBrowserComponent::canSelectFiles
                    | juce::FileBrowserComponent::warnAboutOverwriting;

    chooser->launchAsync (flags, [done = std::move (done)] (const juce::FileChooser& fc)
    {
        if (done != nullptr)
            done (fc.getResults().isEmpty() ? juce::File() : fc.getResults().getReference (0));
    });

    return chooser;
}

namespace
{
// A question's box, whose answer (true for its first button) reaches `done`
// once the user gives it.
void askAsync (const juce::MessageBoxOptions& options, PlatformServices::QuestionDone done)
{
    juce::AlertWindow::showAsync (options, [done = std::move (done)] (int result)
    {
        if (done != nullptr)
            done (result == 1);
    });
}
} // namespace

void PlatformServices::showWarning (const juce::String& title, const juce::String& message)
{
    // Never without a callback: with modal loops permitted, JUCE runs a box
    // that has none in a loop of its own inside the caller. A click handler
    // would then not return until the box was closed, and whatever the loop
    // delivered meanwhile (the preset box's own change, which loads again)
    // would run inside it and open a second box.
    juce::AlertWindow::showAsync (juce::MessageBoxOptions::makeOptionsOk (juce::MessageBoxIconType::WarningIcon,
                                                                          title, message),
                                  [] (int) {});
}

void PlatformServices::askToReplace (const juce::File& existing, QuestionDone done)
{
    auto options = juce::MessageBoxOptions::makeOptionsOkCancel (
        juce::MessageBoxIconType::WarningIcon,
        juce::translate ("File already exists"),
        juce::translate ("There's already a file called: FLNM").replace ("FLNM", existing.getFullPathName())
            + "\n\n" + juce::translate ("Are you sure you want to overwrite it?"),
        juce::translate ("Overwrite"), juce::translate ("Cancel"));

    askAsync (options, std::move (done));
}

void PlatformServices::askOkCancel (const juce::String& title, const juce::String& message, QuestionDone done)
{
    askAsync (juce::MessageBoxOptions::makeOptionsOkCancel (juce::MessageBoxIconType::QuestionIcon, title, message),
              std::move (done));
}

void PlatformServices::launchDialog (juce::DialogWindow::LaunchOptions& options)
{
    options.launchAsync();
}

juce::Rectangle<int> PlatformServices::getDisplayArea()
{
    return juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
}

PlatformServices& PlatformServices::get()
{
    if (auto* replacement = currentOverride())
        return *replacement;

    static PlatformServices system;
    return system;
}

PlatformServices::ScopedOverride::ScopedOverride (PlatformServices& replacement)
    : previous (currentOverride())
{
    currentOverride() = &replacement;
}

PlatformServices::ScopedOverride::~ScopedOverride()
{
    currentOverride() = previous;
}
