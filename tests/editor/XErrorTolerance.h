#pragma once

#include <dlfcn.h>

namespace testplatform
{
// Without a window manager on the test display some atoms that JUCE sets on
// a new desktop window do not exist, and Xlib's default error handler ends
// the process on the first such harmless error. JUCE installs its own,
// tolerant handler only inside a JUCEApplication, so a test that opens real
// windows (a popup menu) installs one like it first. The X library is the
// one JUCE loads; opening it here only takes another reference.
inline void tolerateXErrors()
{
    static void* x11 = ::dlopen ("libX11.so.6", RTLD_NOW);
    if (x11 == nullptr)
        return;

    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    if (auto* set = reinterpret_cast<SetHandler> (::dlsym (x11, "XSetErrorHandler")))
        set ([] (void*, void*) -> int { return 0; });
}
} // namespace testplatform
