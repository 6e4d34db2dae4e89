#include "TestHelpers.h"

#include <algorithm>
#include <chrono>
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

double bestSecondsOf (const std::function<void()>& work)
{
    double best = 1.0e9;
    for (int run = 0; run < 3; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min (best, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }
    return best;
}
} // namespace testutil
