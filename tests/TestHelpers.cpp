#include "TestHelpers.h"

namespace testutil
{
TempFolder::TempFolder()
{
    folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getNonexistentChildFile ("q738-test", "", false);
    folder.createDirectory();
}

TempFolder::~TempFolder() { folder.deleteRecursively(); }
} // namespace testutil
