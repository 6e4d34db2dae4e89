/*
 * Runs the GoogleTest suite with JUCE initialised after, and shut down before, its temporary home.
 */
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "TestHome.h"

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const testutil::TemporaryHome home ("q738-home");

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
