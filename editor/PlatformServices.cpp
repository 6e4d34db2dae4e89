#include "PlatformServices.h"

#include "PresetStore.h"

#if JUCE_LINUX || JUCE_BSD
 #include <spawn.h>
 #include <sys/wait.h>
 #include <thread>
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
// Starts the desktop's opener with the document's file URL as its only
// argument: no shell sees the path, and an executable document is shown, not
// run. The child is reaped on a thread of its own so that no zombie is left.
bool openWithDesktopOpener (const juce::File& document)
{
    const auto url = juce::URL (document).toString (false);
    const juce::String opener ("xdg-open");

    std::string openerArg = opener.toStdString(), urlArg = url.toStdString();
    char* argv[] = { openerArg.data(), urlArg.data(), nullptr };

    pid_t pid = 0;
    if (::posix_spawnp (&pid, openerArg.c_str(), nullptr, nullptr, argv, environ) != 0)
        return false;

    std::thread ([pid] { ::waitpid (pid, nullptr, 0); }).detach();
    return true;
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

void PlatformServices::showWarning (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}

void PlatformServices::askToReplace (const juce::File& existing, QuestionDone done)
{
    auto options = juce::MessageBoxOptions::makeOptionsOkCancel (
        juce::MessageBoxIconType::WarningIcon,
        juce::translate ("File already exists"),
        juce::translate ("There's already a file called: FLNM").replace ("FLNM", existing.getFullPathName())
            + "\n\n" + juce::translate ("Are you sure you want to overwrite it?"),
        juce::translate ("Overwrite"), juce::translate ("Cancel"));

    juce::AlertWindow::showAsync (options, [done = std::move (done)] (int result)
    {
        if (done != nullptr)
            done (result == 1);
    });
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
