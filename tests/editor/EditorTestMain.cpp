#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "TestHome.h"

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    // Editors build processors, which write under the home folder.
    const testutil::TemporaryHome home ("q738-editor-home");

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
