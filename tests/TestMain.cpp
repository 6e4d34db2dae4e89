#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Every processor lists and writes its presets folder under the user's
    // documents folder: give the test process a home of its own so that no
    // test touches the real one.
    char pattern[] = "/tmp/q738-home-XXXXXX";
    if (const char* home = ::mkdtemp (pattern))
    {
        ::setenv ("HOME", home, 1);
        ::unsetenv ("XDG_CONFIG_HOME");
    }

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    if (pattern[0] != '\0')
        juce::File (juce::String (pattern)).deleteRecursively();
    return result;
}
