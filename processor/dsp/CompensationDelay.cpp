#include "CompensationDelay.h"

#include <cmath>

CompensationDelay::CompensationDelay (int capacityInSamples)
    : ringLength (std::max (4, capacityInSamples + 1))
{
    // Usable before the first prepare: two channels of the constructed length.
    ring.setSize (2, ringLength);
    ring.clear();
    writePos.assign (2, 0);
    readPos.assign (2, 0);
}

void CompensationDelay::prepare (const juce::dsp::ProcessSpec& spec)
{
    // One second of ring; a rate that is not a usable number keeps the
    // smallest ring rather than truncating garbage.
    const auto rate = spec.sampleRate;
    ringLength = (std::isfinite (rate) && rate >= 4.0) ? (int) std::min (rate, 1.0e7) : 4;

    const auto numChannels = (int) spec.numChannels;
    ring.setSize (numChannels, ringLength);
    writePos.assign ((size_t) numChannels, 0);
    readPos.assign ((size_t) numChannels, 0);
    sampleRate = rate;
    ring.clear();

    setChannelDelay (0, delay0);
    setChannelDelay (1, delay1);
}

void CompensationDelay::reset() noexcept
{
    std::fill (writePos.begin(), writePos.end(), 0);
    std::fill (readPos.begin(), readPos.end(), 0);
    ring.clear();
}

void CompensationDelay::setChannelDelay (int channel, double d) noexcept
{
    const auto clamped = (d > 0.0) ? std::min (d, (double) (ringLength - 1)) : 0.0;

    if (channel == 1)
    {
        delay1 = clamped;
        delayInt1 = (int) clamped;
    }
    else
    {
        delay0 = clamped;
        delayInt0 = (int) clamped;
    }
}

void CompensationDelay::setDelay (double delayInSamples, int channel) noexcept
{
    if (channel == -1 || channel == 0)
        setChannelDelay (0, delayInSamples);

    if (channel == -1 || channel == 1)
        setChannelDelay (1, delayInSamples);
}

void CompensationDelay::pushSample (int channel, double x) noexcept
{
    if (! isUsable (channel))
        return;

    auto& w = writePos[(size_t) channel];
    ring.getWritePointer (channel)[w] = x;
    w = (w > 0 ? w : ringLength) - 1;    // (w + length - 1) mod length
}

double CompensationDelay::popSample (int channel, double delayInSamples) noexcept
{
    if (delayInSamples >= 0.0)
        setDelay (delayInSamples, channel);

    if (! isUsable (channel))
        return 0.0;

    auto& r = readPos[(size_t) channel];
    const auto result = ring.getReadPointer (channel)[wrap (r + integerDelay (channel))];
    r = (r > 0 ? r : ringLength) - 1;
    return result;
}

double CompensationDelay::peekSample (int channel) const noexcept
{
    if (! isUsable (channel))
        return 0.0;

    return ring.getReadPointer (channel)[wrap (readPos[(size_t) channel] + integerDelay (channel))];
}

void CompensationDelay::process (juce::AudioBuffer<double>& block) noexcept
{
    const auto numChannels = std::min (2, block.getNumChannels());
    const auto numSamples = block.getNumSamples();

    for (int ch = 0; ch < numChannels; ++ch)
    {
        if (! isUsable (ch))
            continue;

        auto* d = block.getWritePointer (ch);
        const auto delay = integerDelay (ch);

        // Positions together (as push and pop keep them) and the block with
        // its delay inside the ring: sample i goes to w - i and comes back
        // from w + delay - i, which this block has not written yet for
        // i < delay and wrote itself, delay samples before, otherwise. So the
        // ring is written first and read after, both backwards as push and
        // pop go, in stretches without a wrap; at no delay the block stays
        // as it is.
        if (readPos[(size_t) ch] == writePos[(size_t) ch] && numSamples + delay < ringLength)
        {
            auto* ringData = ring.getWritePointer (ch);
            const auto w = writePos[(size_t) ch];

            const auto backwards = [this] (int from, int n, auto&& copy)
            {
                for (int i = 0; i < n;)
                {
                    const int stretch = std::min (n - i, from + 1);
                    copy (from, i, stretch);
                    i += stretch;
                    from -= stretch;
                    if (from < 0)
                        from += ringLength;
                }
            };

            backwards (w, numSamples, [&] (int at, int i, int n)
            {
                for (int j = 0; j < n; ++j)
                    ringData[at - j] = d[i + j];
            });

            if (delay > 0)
                backwards (wrap (w + delay), numSamples, [&] (int at, int i, int n)
                {
                    for (int j = 0; j < n; ++j)
                        d[i + j] = ringData[at - j];
                });

            const auto next = w - numSamples;
            writePos[(size_t) ch] = readPos[(size_t) ch] = next < 0 ? next + ringLength : next;
            continue;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            pushSample (ch, d[i]);
            d[i] = popSample (ch);
        }
    }
}
