#include "RandomDrift.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

namespace
{
// Process-wide base seed, taken once at start-up.
const std::uint64_t baseSeed = static_cast<std::uint64_t> (juce::Time::getHighResolutionTicks())
                               ^ (static_cast<std::uint64_t> (juce::Time::currentTimeMillis()) << 20);

std::atomic<std::uint64_t> seedCounter { 0 };

// splitmix64: spreads consecutive counter values over the whole seed space, so
// the generators of different threads start far apart.
std::uint64_t nextSeed() noexcept
{
    auto z = baseSeed + 0x9e3779b97f4a7c15ull * (seedCounter.fetch_add (1, std::memory_order_relaxed) + 1);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

juce::Random& threadGenerator() noexcept
{
    thread_local juce::Random generator (static_cast<juce::int64> (nextSeed()));
    return generator;
}
} // namespace

double randomDrift (double percent) noexcept
{
    const auto u = static_cast<double> (threadGenerator().nextInt (10000)) / 10000.0;
    return u * percent / 100.0;
}
