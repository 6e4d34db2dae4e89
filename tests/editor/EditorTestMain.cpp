#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Editors build processors, and every processor writes its presets
    // folder under the user's documents folder: give the test process a home
    // of its own.
    char pattern[] = "/tmp/q738-editor-home-XXXXXX";
    const bool haveHome = ::mkdtemp (pattern) != nullptr;
    if (haveHome)
    {
        ::setenv ("HOME", pattern, 1);
        ::unsetenv ("XDG_CONFIG_HOME");
    }

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    if (haveHome)
        juce::File (juce::String (pattern)).deleteRecursively();
    return result;
}
