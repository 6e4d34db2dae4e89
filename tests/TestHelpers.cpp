#include "TestHelpers.h"

#include <cstdlib>
#include <string>

namespace testutil
{
TempFolder::TempFolder()
{
    // mkdtemp picks and creates the folder in one step, so test processes
    // running side by side never share one.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("q738-test-XXXXXX").getFullPathName().toStdString();
    if (::mkdtemp (pattern.data()) != nullptr)
        folder = juce::File (juce::String (pattern));
    else
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("q738-test", "", false);
        folder.createDirectory();
    }
}

TempFolder::~TempFolder() { folder.deleteRecursively(); }
} // namespace testutil
