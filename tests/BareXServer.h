#pragma once

// Makes a bare X server (Xvfb without a window manager) fit for top-level
// windows: JUCE looks up the window-manager atoms without creating them and
// then sets properties with them, which a server that has never seen a
// window manager answers with a fatal BadAtom error. Creating the atoms that
// a window manager would have created is enough, before JUCE first opens its
// connection (it reads the atoms once). Atoms live as long as the server.
//
// Include it after JUCE's headers: Xlib's macros clash with JUCE's names.

#include <X11/Xlib.h>

#include <cstdio>

// The one X error policy of the test programs: an error is written out and
// the run goes on. Xlib's default handler ends the process on the first
// error, even a harmless one (an atom that a missing window manager never
// made). JUCE installs its own tolerant handler only inside a
// JUCEApplication, which no test program is, and puts back the one it found
// when it shuts down. The host test holds two copies of JUCE (the host's and
// the plug-in's) on one X library, so whichever handler is current belongs
// to the whole process: it installs this one again once the plug-in's
// window is up.
inline int logXError (Display*, XErrorEvent* event)
{
    std::fprintf (stderr, "X error %d, request %d, resource 0x%lx\n", (int) event->error_code,
                  (int) event->request_code, (unsigned long) event->resourceid);
    return 0;
}

inline void keepRunningOnXErrors() { XSetErrorHandler (logXError); }

inline bool prepareBareXServer()
{
    keepRunningOnXErrors();

    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    const char* names[] = { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                            "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE",
                            "_NET_WM_STATE_HIDDEN" };
    for (auto* name : names)
        XInternAtom (display, name, 0);

    // Kept open for the whole process: a server that loses its last client
    // resets, and its atoms go with it.
    XSync (display, 0);
    return true;
}

// True when an X display can be opened: tests that move the real pointer
// have none to move without one.
inline bool canOpenXDisplay()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    XCloseDisplay (display);
    return true;
}

// Xlib's macros collide with names in JUCE and in the tests.
#undef None
#undef Bool
#undef Status
