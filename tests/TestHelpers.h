#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace testutil
{
// A fresh empty folder for one test, removed when the object goes.
struct TempFolder
{
    TempFolder();
    ~TempFolder();
    juce::File folder;
};

// The shortest of three runs of the work, in seconds: a stray pause of the
// machine in one run does not count. For tests that compare the times of two
// sizes of work, never a time against a fixed figure.
double bestSecondsOf (const std::function<void()>& work);
} // namespace testutil
