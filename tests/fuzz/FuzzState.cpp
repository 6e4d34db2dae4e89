// Feeds arbitrary bytes to the state restore, then saves and restores the
// state again: neither may crash, leak or corrupt memory, and a saved state
// must always read back.
#include "PluginProcessor.h"

#include <cstdlib>

namespace
{
PluginProcessor* processor = nullptr;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The processor keeps presets under the documents folder: use a private home.
    char pattern[] = "/tmp/q738-fuzz-XXXXXX";
    if (const char* home = ::mkdtemp (pattern))
        ::setenv ("HOME", home, 1);

    juce::MessageManager::getInstance();
    processor = new PluginProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    processor->setStateInformation (data, (int) juce::jmin<size_t> (size, 1 << 20));

    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    if (saved.getSize() < 9)
        std::abort();

    processor->setStateInformation (saved.getData(), (int) saved.getSize());

    juce::MemoryBlock again;
    processor->getStateInformation (again);
    if (again != saved)
        std::abort();
    return 0;
}
