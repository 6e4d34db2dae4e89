#include "RandomDrift.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

namespace
{
// A Weyl sequence, started from the clock once: each call advances it by the
// golden-ratio increment and mixes the result (splitmix64), which gives
// well-spread, independent seeds to concurrent callers.
std::atomic<std::uint64_t> sequence { static_cast<std::uint64_t> (juce::Time::getHighResolutionTicks())
                                      ^ (static_cast<std::uint64_t> (juce::Time::currentTimeMillis()) << 20) };

static_assert (std::atomic<std::uint64_t>::is_always_lock_free, "randomDrift needs a lock-free counter");

std::uint64_t nextSeed() noexcept
{
    constexpr std::uint64_t increment = 0x9e3779b97f4a7c15ull;
    auto z = sequence.fetch_add (increment, std::memory_order_relaxed) + increment;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
} // namespace

double randomDrift (double percent) noexcept
{
    juce::Random generator (static_cast<juce::int64> (nextSeed()));
    const auto u = static_cast<double> (generator.nextInt (10000)) / 10000.0;
    return u * percent / 100.0;
}
