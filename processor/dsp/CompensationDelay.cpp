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

        // No delay, positions together (as push and pop keep them): every
        // sample comes out as it went in, and only the ring must be written,
        // backwards as push writes it, in stretches without a wrap.
        if (integerDelay (ch) == 0 && readPos[(size_t) ch] == writePos[(size_t) ch])
        {
            auto* ringData = ring.getWritePointer (ch);
            auto w = writePos[(size_t) ch];

            for (int i = 0; i < numSamples;)
            {
                const int stretch = std::min (numSamples - i, w + 1);
                for (int j = 0; j < stretch; ++j)
                    ringData[w - j] = d[i + j];
                i += stretch;
                w -= stretch;
                if (w < 0)
                    w += ringLength;
            }

            writePos[(size_t) ch] = readPos[(size_t) ch] = w;
            continue;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            pushSample (ch, d[i]);
            d[i] = popSample (ch);
        }
    }
}
