#include "DSPContext.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace stk
{
DSPClient::~DSPClient() = default;

DSPContext::DSPContext()
    : realtimeSource (&juce::Time::getMillisecondCounter)
{
}

void DSPContext::setSampleRate (double newRate)
{
    if (! (newRate > 0.0) || juce::exactlyEqual (newRate, sampleRate))
        return;

    const auto oldRate = sampleRate;
    sampleRate = newRate;

    for (auto* c : clients)
        c->sampleRateChanged (newRate, oldRate);
}

void DSPContext::addClient (DSPClient* client)
{
    if (client != nullptr && std::find (clients.begin(), clients.end(), client) == clients.end())
        clients.push_back (client);
}

void DSPContext::removeClient (DSPClient* client)
{
    clients.erase (std::remove (clients.begin(), clients.end(), client), clients.end());
}

std::uint32_t DSPContext::getMilliseconds() const noexcept
{
    if (audioTime.load (std::memory_order_acquire))
        return blockStartMs.load (std::memory_order_relaxed);

    return realtimeSource.load (std::memory_order_relaxed)();
}

void DSPContext::beginBlock (int numSamples, bool nonRealtime) noexcept
{
    if (! nonRealtime)
    {
        audioTime.store (false, std::memory_order_release);
        return;
    }

    const auto millisecondsOf = [this] (std::int64_t samples)
    { return static_cast<std::uint32_t> (static_cast<std::int64_t> (static_cast<double> (samples) * 1000.0 / originRate)); };

    if (! audioTime.load (std::memory_order_relaxed))
    {
        // Carrying on from the real-time counter keeps the times of the last
        // updates, taken in real time, in the past.
        originMs = realtimeSource.load (std::memory_order_relaxed)();
        originRate = sampleRate;
        samplesSinceOrigin = 0;
    }
    else
    {
        samplesSinceOrigin += samplesOfLastBlock;

        if (! juce::exactlyEqual (originRate, sampleRate))
        {
            originMs += millisecondsOf (samplesSinceOrigin);
            originRate = sampleRate;
            samplesSinceOrigin = 0;
        }
    }

    blockStartMs.store (originMs + millisecondsOf (samplesSinceOrigin), std::memory_order_relaxed);
    audioTime.store (true, std::memory_order_release);
    samplesOfLastBlock = juce::jmax (0, numSamples);
}

void DSPContext::setRealtimeSource (MillisecondSource source) noexcept
{
    realtimeSource.store (source != nullptr ? source : &juce::Time::getMillisecondCounter, std::memory_order_relaxed);
}
} // namespace stk
