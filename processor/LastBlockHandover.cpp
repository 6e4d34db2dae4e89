/*
 * Fills the writer's slot with the newest samples of a block and publishes it by swapping slot
 * indices, so no samples are copied at the handover. For each block, both buffers are written
 * first and publish() comes last. The slot that comes back holds an older block, so a buffer left
 * unwritten would show stale audio.
 */
#include "LastBlockHandover.h"

void LastBlockHandover::prepare (int maxChannels, int maxSamples)
{
    const juce::ScopedLock sl (readerLock);

    capacityChannels = juce::jmax (1, maxChannels);
    capacitySamples = juce::jmax (0, maxSamples);

    for (auto& slot : slots)
    {
        for (auto* buffer : { &slot.input, &slot.output })
        {
            // Reserve the full capacity once, then show one silent channel.
            buffer->setSize (capacityChannels, capacitySamples, false, true, true);
            buffer->setSize (1, capacitySamples, false, true, true);
            buffer->clear();
        }
        slot.playing = false;
    }

    back = 0;
    // Stored without the fresh bit, so until the first publish() the reader stays on its own
    // silent slot.
    middle.store (1);
    front = 2;
}

void LastBlockHandover::downmixToMono (const juce::AudioBuffer<double>& block, juce::AudioBuffer<float>& target,
                                       int maxSamples) noexcept
{
    const int n = juce::jmin (block.getNumSamples(), juce::jmax (0, maxSamples));
    // Skips the oldest samples of a block that is too long: 1024 samples with room for 512 start
    // at 512.
    const int first = block.getNumSamples() - n;
    target.setSize (1, n, false, false, true);
    if (n == 0)
        return;

    auto* dst = target.getWritePointer (0);
    if (block.getNumChannels() >= 2)
    {
        const auto* l = block.getReadPointer (0, first);
        const auto* r = block.getReadPointer (1, first);
        for (int i = 0; i < n; ++i)
            dst[i] = static_cast<float> ((l[i] + r[i]) * 0.5);
    }
    else if (block.getNumChannels() == 1)
    {
        const auto* l = block.getReadPointer (0, first);
        for (int i = 0; i < n; ++i)
            dst[i] = static_cast<float> (l[i]);
    }
    else
    {
        juce::FloatVectorOperations::clear (dst, n);
    }
}

// Before the first prepare nothing has room: the writes are dropped rather
// than allocating on the audio thread.
void LastBlockHandover::writeInput (const juce::AudioBuffer<double>& block) noexcept
{
    if (capacitySamples == 0)
        return;
    downmixToMono (block, slots[(size_t) back].input, capacitySamples);
}

void LastBlockHandover::writeOutput (const juce::AudioBuffer<double>& block) noexcept
{
    if (capacitySamples == 0)
        return;
    downmixToMono (block, slots[(size_t) back].output, capacitySamples);
}

void LastBlockHandover::writeBypassed (const juce::AudioBuffer<float>& block) noexcept
{
    if (capacitySamples == 0)
        return;

    // Both clamps keep the setSize below within the storage reserved by prepare(), and channels
    // beyond the capacity are dropped.
    const int channels = juce::jmin (block.getNumChannels(), capacityChannels);
    const int n = juce::jmin (block.getNumSamples(), capacitySamples);
    const int first = block.getNumSamples() - n;

    for (auto* buffer : { &slots[(size_t) back].input, &slots[(size_t) back].output })
    {
        buffer->setSize (channels, n, false, false, true);
        for (int c = 0; c < channels; ++c)
            buffer->copyFrom (c, 0, block, c, first, n);
    }
}

void LastBlockHandover::publish (bool playing) noexcept
{
    slots[(size_t) back].playing = playing;
    // With back 0 and middle 1, this stores 4 and takes slot 1. If the reader has not come by the
    // next publish, 5 is stored and slot 0 returns, its unread block replaced. The release half of
    // the exchange makes the samples visible before the index.
    back = middle.exchange (back | fresh, std::memory_order_acq_rel) & indexMask;
}
