#pragma once

#include <cstdint>
#include <vector>

namespace stk
{
class DSPClient;

// The sample rate shared by a processor's chains and stages, plus a list of
// clients that want to hear when it changes.
class DSPContext
{
public:
    DSPContext() = default;

    double getSampleRate() const noexcept { return sampleRate; }
    std::uint32_t getRateDivisor() const noexcept { return rateDivisor; }
    void setRateDivisor (std::uint32_t d) noexcept { rateDivisor = d; }

    // Ignored for rates that are not above 0 (NaN included) or equal to the
    // current one; otherwise stores it and tells every client, in list order.
    void setSampleRate (double newRate);

    void addClient (DSPClient* client);
    void removeClient (DSPClient* client);

private:
    double sampleRate = 44100.0;
    std::uint32_t rateDivisor = 1;
    std::vector<DSPClient*> clients;
};

// Base of the stages that belong to a context.
class DSPClient
{
public:
    explicit DSPClient (DSPContext* ctx) noexcept : context (ctx) {}
    virtual ~DSPClient() = 0;

    virtual void sampleRateChanged (double /*newRate*/, double /*oldRate*/) {}

    DSPContext* getContext() const noexcept { return context; }

protected:
    DSPContext* context; // set when built, never changed
};
} // namespace stk
