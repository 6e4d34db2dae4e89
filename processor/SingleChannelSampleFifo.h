#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <vector>

// A queue of single-channel sample blocks for the spectrum analyser: update()
// cuts the incoming samples into blocks of 512 and pushes each one into a ring
// of 2048 slots, of which at most 2047 are filled; a block that finds the ring
// full is dropped. The reader pulls the oldest block while
// getNumBlocksReady() is above 0.
//
// Writer (the processor's analyser timer) and reader (the analyser's timer)
// both run on the message thread. prepare() may come from the host's thread,
// so prepare, update and pull share a lock; the audio thread never calls into
// the queue.
template <typename BlockType>
class SingleChannelSampleFifo : public juce::Timer
{
public:
    static constexpr int numSlots = 2048;
    static constexpr int samplesPerBlock = 512;

    SingleChannelSampleFifo() : slots ((size_t) numSlots) {}

    void timerCallback() override {}

    // Sizes the fill buffer and every slot to one channel of 512 samples (once;
    // later calls reuse the memory) and silences the slots. Blocks that are
    // waiting stay ready, as silence.
    void prepare()
    {
        const juce::ScopedLock sl (lock);

        blockSize.store (samplesPerBlock);
        fillBuffer.setSize (1, samplesPerBlock, false, true, true);
        for (auto& slot : slots)
        {
            slot.setSize (1, samplesPerBlock, false, true, true);
            slot.clear();
        }
        fillIndex = 0;
    }

    // Appends the samples of the block's channel 0. Ignored before prepare().
    void update (const BlockType& block)
    {
        const juce::ScopedLock sl (lock);

        if (blockSize.load() == 0 || block.getNumChannels() <= channelToUse)
            return;

        const auto* data = block.getReadPointer (channelToUse);
        auto* fill = fillBuffer.getWritePointer (0);
        const int length = fillBuffer.getNumSamples();

        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            if (fillIndex == length)
            {
                pushFillBuffer();
                fillIndex = 0;
            }
            fill[fillIndex++] = data[i];
        }
    }

    int getNumBlocksReady() const { return ring.getNumReady(); }

    // Copies the oldest waiting block into destination and frees its slot;
    // false (destination untouched) when none waits.
    bool pull (BlockType& destination)
    {
        const juce::ScopedLock sl (lock);

        int start1, size1, start2, size2;
        ring.prepareToRead (1, start1, size1, start2, size2);
        if (size1 <= 0)
            return false;

        destination = slots[(size_t) start1];
        ring.finishedRead (1);
        return true;
    }

    int getBlockSize() const { return blockSize.load(); }

private:
    void pushFillBuffer()
    {
        int start1, size1, start2, size2;
        ring.prepareToWrite (1, start1, size1, start2, size2);
        if (size1 <= 0)
            return;  // full: the block is dropped

        slots[(size_t) start1].makeCopyOf (fillBuffer, true);
        ring.finishedWrite (1);
    }

    int channelToUse = 0;
    int fillIndex = 0;
    std::vector<BlockType> slots;
    juce::AbstractFifo ring { numSlots };
    BlockType fillBuffer;
    std::atomic<int> blockSize { 0 };
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (SingleChannelSampleFifo)
};
