#pragma once

#include <juce_core/juce_core.h>

namespace testutil
{
// A fresh empty folder for one test, removed when the object goes.
struct TempFolder
{
    TempFolder();
    ~TempFolder();
    juce::File folder;
};
} // namespace testutil
