/*
 * Runs the real platform services against a controlled environment: a temporary folder, a PATH
 * that the test sets, and boxes that it finds and clicks itself. The fake platform mostly lends
 * its folder here, while the calls under test go to a PlatformServices object made on the spot.
 * Tests that need a desktop are skipped when no X display can be opened.
 */
#include "FakePlatform.h"
#include "PlatformServices.h"
#include "SystemBoxes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "BareXServer.h"

// The system's opener is replaced by a script on PATH that records what it
// was given; the document is a script that would leave a mark if it ran.
TEST (PlatformServices, OpensADocumentThroughTheDesktopOpenerWithItsFileUrlOnly)
{
    testplatform::ScopedFakePlatform fake;
    const auto bin = fake.platform.root.getChildFile ("bin");
    bin.createDirectory();
    const auto record = fake.platform.root.getChildFile ("opened.txt");
    const auto ranMark = fake.platform.root.getChildFile ("document-ran");

    const auto opener = bin.getChildFile ("xdg-open");
    // The script writes to a .part file and then renames it, so the wait below never meets a
    // half-written record. The explicit "\n" matters because JUCE writes CR LF by default, and the
    // shell named in the first line would then not be found.
    opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + record.getFullPathName() + ".part'\n"
                            "mv '" + record.getFullPathName() + ".part' '" + record.getFullPathName() + "'\n",
                            false, false, "\n");
    opener.setExecutePermission (true);

    // The name holds a space, a semicolon, a command substitution and a quote, all of which a
    // shell would act on. They must reach the opener as plain text within one argument.
    const auto document = fake.platform.root.getChildFile ("User Guide; $(touch x) it's.pdf");
    document.replaceWithText ("#!/bin/sh\ntouch '" + ranMark.getFullPathName() + "'\n", false, false, "\n");
    document.setExecutePermission (true);

    std::optional<std::string> savedPath;
    if (const char* path = std::getenv ("PATH"))
        savedPath = path;
    // The opener script needs mv; the system folders come after the fake.
    ::setenv ("PATH", (bin.getFullPathName() + ":/usr/bin:/bin").toRawUTF8(), 1);

    // Made directly, because PlatformServices::get() returns the fake while it is installed.
    PlatformServices system;
    const bool started = system.openDocument (document);

    // Restored before the first ASSERT, which leaves the test at once on failure and would
    // otherwise pass the changed PATH on to later tests.
    if (savedPath.has_value())
        ::setenv ("PATH", savedPath->c_str(), 1);

    ASSERT_TRUE (started);
    // The opener runs as a separate process, so its record may appear after openDocument has
    // returned. The wait ends after about 2 seconds.
    for (int i = 0; i < 200 && ! record.existsAsFile(); ++i)
        juce::Thread::sleep (10);

    juce::StringArray lines;
    lines.addLines (record.loadFileAsString());
    ASSERT_GE (lines.size(), 2);
    // The first line is the argument count: the opener gets the URL and nothing else.
    EXPECT_EQ (lines[0], "1");
    EXPECT_EQ (lines[1], juce::URL (document).toString (false));
    EXPECT_TRUE (lines[1].startsWith ("file:///"));
    EXPECT_FALSE (lines[1].contains (" ")) << lines[1];
    EXPECT_FALSE (ranMark.exists());
    EXPECT_FALSE (fake.platform.root.getChildFile ("x").exists());
}

// PATH holds only the fake's folder, where no xdg-open exists, so the failed start must come back
// as false.
TEST (PlatformServices, MissingOpenerIsReported)
{
    testplatform::ScopedFakePlatform fake;
    std::optional<std::string> savedPath;
    if (const char* path = std::getenv ("PATH"))
        savedPath = path;
    ::setenv ("PATH", fake.platform.root.getFullPathName().toRawUTF8(), 1);

    PlatformServices system;
    EXPECT_FALSE (system.openDocument (fake.platform.root.getChildFile ("a.pdf")));

    if (savedPath.has_value())
        ::setenv ("PATH", savedPath->c_str(), 1);
}

// The installed object is recognised by its address. Leaving the inner block must bring back the
// very object that was there before, not just an equal one.
TEST (PlatformServices, ReplacementIsInPlaceOnlyWhileItsOverrideLives)
{
    PlatformServices& system = PlatformServices::get();
    {
        testplatform::ScopedFakePlatform fake;
        EXPECT_EQ (&PlatformServices::get(), &fake.platform);
        EXPECT_EQ (PlatformServices::get().getDisplayArea(), juce::Rectangle<int> (0, 0, 1920, 1080));
    }
    EXPECT_EQ (&PlatformServices::get(), &system);
}

TEST (PlatformServices, DisplayAreaIsTheDesktopsOwn)
{
    if (! canOpenXDisplay())
        GTEST_SKIP() << "needs an X display: without one the desktop has no area";

    PlatformServices system;
    EXPECT_FALSE (system.getDisplayArea().isEmpty());
}

// Each of the system's boxes opens once its caller has returned: a box that
// ran a loop of its own inside a click handler would hold the click until it
// was closed, with everything that arrived meanwhile running inside it.
TEST (PlatformServices, EveryBoxOpensAfterItsCallerHasReturnedAndAnswersLater)
{
    if (! canOpenXDisplay())
        GTEST_SKIP() << "needs an X display: each box is a window of its own";
    keepRunningOnXErrors();

    struct Case
    {
        const char* what;
        std::function<void (PlatformServices&, PlatformServices::QuestionDone)> open;
        juce::StringArray buttons;
    };
    const auto existing = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("a.Q738Preset");
    // The warning has no answer to give, so its entry ignores the callback, and the single button
    // tells it apart from the questions further down.
    const Case cases[] = {
        { "warning", [] (PlatformServices& s, auto) { s.showWarning ("Title", "Message"); }, { "OK" } },
        { "replace question", [existing] (PlatformServices& s, auto done) { s.askToReplace (existing, std::move (done)); },
          { "Overwrite", "Cancel" } },
        { "OK or Cancel question", [] (PlatformServices& s, auto done) { s.askOkCancel ("Title", "Message", std::move (done)); },
          { "OK", "Cancel" } },
    };

    PlatformServices system;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        constexpr int closeAfterMs = 3000;
        systemboxes::Watch watch (closeAfterMs);
        std::optional<bool> answer;

        const auto called = juce::Time::getMillisecondCounterHiRes();
        c.open (system, [&answer] (bool yes) { answer = yes; });
        // The limit is 1000 ms, a third of the time given to the watch, so a call that stayed
        // inside its box until the watch ended would clearly exceed it.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - called, closeAfterMs / 3) << "the caller waited for its box";

        const auto open = systemboxes::waitForBoxes();
        ASSERT_EQ (open.size(), 1);
        auto* box = open.getFirst();
        juce::StringArray buttons;
        for (int i = 0; i < box->getNumButtons(); ++i)
            buttons.add (box->getButton (i)->getButtonText());
        EXPECT_EQ (buttons, c.buttons);
        // The box is open but nobody has clicked, so the callback must not have run yet.
        EXPECT_FALSE (answer.has_value());

        box->getButton (0)->triggerClick();
        // triggerClick only posts the click, so messages must be dispatched before the box can
        // react. The loop ends when the box has gone, or after about 2 seconds.
        for (int waited = 0; ! systemboxes::openBoxes().isEmpty() && waited < 2000; waited += 10)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        EXPECT_TRUE (systemboxes::openBoxes().isEmpty());
        if (c.buttons.size() > 1)
        {
            // Button 0 is the confirming one in both questions, "Overwrite" or "OK", and so
            // answers true.
            EXPECT_EQ (answer, std::optional<bool> (true));
        }
    }
}
