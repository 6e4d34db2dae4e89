#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

// The latest input and output block of the audio thread, handed to the
// analyser timer on the message thread.
//
// A lock-free triple buffer: the audio thread fills its own slot and then
// swaps it with the shared middle slot; the reader swaps the middle slot for
// its own when a fresh one waits. Neither side ever touches a slot that the
// other side holds, and neither waits. The reader keeps its slot between
// ticks, so a tick without a new block sees the previous block (or the
// silence it was cleared to) again.
//
// prepare() sizes all three slots; it runs while no block is processed and
// takes the reader's lock, so it never overlaps a read either. The audio
// thread never takes that lock.
class LastBlockHandover
{
public:
    struct Slot
    {
        juce::AudioBuffer<float> input, output;  // length = the block's length
        bool playing = false;                     // the transport state of that block
    };

    LastBlockHandover() = default;

    // Capacity maxChannels x maxSamples per buffer; afterwards the reader sees
    // one silent channel of maxSamples, and blocks are kept up to maxSamples
    // long (a longer block keeps its latest maxSamples).
    void prepare (int maxChannels, int maxSamples);

    //==============================================================================
    // Audio thread.
    void writeInput (const juce::AudioBuffer<double>& block) noexcept;       // mono mix of the input
    void writeOutput (const juce::AudioBuffer<double>& block) noexcept;      // mono mix of the processed block
    void writeBypassed (const juce::AudioBuffer<float>& block) noexcept;     // all channels, into both buffers
    void publish (bool playing) noexcept;

    //==============================================================================
    // Message thread: runs fn (Slot&) on the latest published block, which the
    // reader may change (e.g. clear) in place.
    template <typename Fn>
    void read (Fn&& fn)
    {
        const juce::ScopedLock sl (readerLock);
        if ((middle.load (std::memory_order_acquire) & fresh) != 0)
            front = middle.exchange (front, std::memory_order_acq_rel) & indexMask;
        fn (slots[(size_t) front]);
    }

    // The mono mix: (left + right) / 2 with two or more channels, else channel
    // 0, narrowed to float. The target takes the block's length (clamped to
    // maxSamples, keeping the latest samples) and never reallocates when it
    // already holds that much room.
    static void downmixToMono (const juce::AudioBuffer<double>& block, juce::AudioBuffer<float>& target,
                               int maxSamples) noexcept;

private:
    static constexpr int fresh = 4, indexMask = 3;

    std::array<Slot, 3> slots;
    int back = 0;                   // the writer's slot
    std::atomic<int> middle { 1 };  // the shared slot, | fresh when unread
    int front = 2;                  // the reader's slot
    int capacityChannels = 0, capacitySamples = 0;
    juce::CriticalSection readerLock;

    JUCE_DECLARE_NON_COPYABLE (LastBlockHandover)
};
