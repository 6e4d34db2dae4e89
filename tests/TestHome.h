#pragma once

// Every processor lists and writes its presets folder under the user's
// documents folder: a test process gets a home of its own, so that no test
// touches the real one and processes running side by side never share one.
// Header-only, because the host test compiles its own JUCE and links none of
// the plug-in's code.
//
// Make it before JUCE first reads HOME and let it go after JUCE has shut
// down: the folder is deleted with everything in it.

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace testutil
{
class TemporaryHome
{
public:
    // The folder is /tmp/<prefix>-XXXXXX.
    explicit TemporaryHome (const char* prefix) : path (std::string ("/tmp/") + prefix + "-XXXXXX")
    {
        made = ::mkdtemp (path.data()) != nullptr;
        if (made)
        {
            ::setenv ("HOME", path.c_str(), 1);
            ::unsetenv ("XDG_CONFIG_HOME");
        }
    }

    ~TemporaryHome()
    {
        if (made)
            juce::File (juce::String (path)).deleteRecursively();
    }

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

private:
    std::string path;
    bool made = false;
};
} // namespace testutil
