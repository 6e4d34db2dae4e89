#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace stk
{
class DSPClient;

// The sample rate shared by a processor's chains and stages, plus a list of
// clients that want to hear when it changes, plus the millisecond clock of the
// chains' timed updates and drift re-draws.
//
// The clock: in real time it is JUCE's millisecond counter. While the host
// renders offline, faster than real time, it advances by each block's duration
// in audio time instead, so that an offline render updates exactly as often
// per second of audio as playback does.
// Threads: beginBlock() comes from the thread that runs the host blocks, once
// per block before the block is processed; getMilliseconds() from any thread
// ("Main" on the audio thread, the "IIR" measurement on the message thread).
// The clock crosses threads only through atomics.
class DSPContext
{
public:
    using MillisecondSource = std::uint32_t (*)();

    DSPContext();

    double getSampleRate() const noexcept { return sampleRate; }
    std::uint32_t getRateDivisor() const noexcept { return rateDivisor; }
    void setRateDivisor (std::uint32_t d) noexcept { rateDivisor = d; }

    // Ignored for rates that are not above 0 (NaN included) or equal to the
    // current one; otherwise stores it and tells every client, in list order.
    void setSampleRate (double newRate);

    void addClient (DSPClient* client);
    void removeClient (DSPClient* client);

    // The time of the block that is being processed, in milliseconds (wraps
    // around like JUCE's counter).
    std::uint32_t getMilliseconds() const noexcept;

    // A host block of numSamples at the context's rate starts. Offline, the
    // clock reads the block's start in audio time, which carries on from the
    // real-time counter when offline rendering begins.
    void beginBlock (int numSamples, bool nonRealtime) noexcept;

    // The real-time source, JUCE's millisecond counter unless a test paces it.
    void setRealtimeSource (MillisecondSource source) noexcept;

private:
    double sampleRate = 44100.0;
    std::uint32_t rateDivisor = 1;
    std::vector<DSPClient*> clients;

    std::atomic<MillisecondSource> realtimeSource;
    std::atomic<bool> audioTime { false };          // the clock follows the blocks
    std::atomic<std::uint32_t> blockStartMs { 0 };

    // Block thread only: audio time as whole samples since an origin, so that
    // fractional block durations never add up rounding errors.
    std::uint32_t originMs = 0;
    double originRate = 44100.0;
    std::int64_t samplesSinceOrigin = 0, samplesOfLastBlock = 0;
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
