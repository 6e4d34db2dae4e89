#include "DSPContext.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace stk
{
DSPClient::~DSPClient() = default;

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
} // namespace stk
