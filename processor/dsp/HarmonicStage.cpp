/*
 * Runs two shaped copies of the input, the upper through a1 and a2 and the lower through b1 and
 * b2, and outputs (upper - lower + input) * gain. Both paths use the same modes in the same order,
 * so with a = 0 in setUp they get equal settings. prepare zeroes the four amounts but leaves gain
 * alone, so setUp has to follow it.
 */
#include "HarmonicStage.h"

#include <algorithm>

HarmonicStage::HarmonicStage (stk::DSPContext* ctx)
    : context (ctx), b1 (makeQ_615 (ctx)), a1 (makeQ_615 (ctx)), b2 (makeQ_615 (ctx)), a2 (makeQ_615 (ctx))
{
}

void HarmonicStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    for (auto* u : { b1.get(), a1.get(), b2.get(), a2.get() })
        u->prepare (spec);

    b1->setMode (0);
    a1->setMode (0);
    b2->setMode (1);
    a2->setMode (1);
    dcCutoff = 20.0f;
    setCutoff (dcCutoff);

    for (auto* u : { b1.get(), a1.get(), b2.get(), a2.get() })
        u->setAmount (0.0f);
}

void HarmonicStage::setUp (float a, float b, float c) noexcept
{
    // With a = 2, b = 0.5 and c = 0.3 the gain is -5 dB, about 0.56, and the upper amounts become
    // 0.94 and 0.74 against 0.5 and 0.3 below.
    gain = juce::Decibels::decibelsToGain (-2.5f * a);
    b1->setAmount (b);
    b2->setAmount (c);
    a1->setAmount (b + 0.22f * a);
    a2->setAmount (c + 0.22f * a);
}

void HarmonicStage::resetDcTrackers() noexcept
{
    for (auto* u : { b1.get(), a1.get(), b2.get(), a2.get() })
        u->resetDcTrackers();
}

void HarmonicStage::setCutoff (float frequencyHz) noexcept
{
    dcCutoff = frequencyHz;

    for (auto* u : { b1.get(), a1.get(), b2.get(), a2.get() })
        u->setCutoff (frequencyHz);
}

void HarmonicStage::process (juce::dsp::AudioBlock<double> block) noexcept
{
    const auto numChannels = (int) block.getNumChannels();
    const auto numSamples = (int) block.getNumSamples();

    // The same sums as processSample, unit by unit over pieces of the block:
    // every unit keeps its state per channel, so the order across channels
    // and within a piece does not change a sample. The first two channels go
    // side by side, so that the sine folds track both DC offsets in one pass.
    constexpr int piece = 256;
    // Fixed scratch space on the stack, 8 KiB in all, so processing needs no allocation whatever
    // the block length.
    double upper[2][piece], lower[2][piece];
    const auto g = (double) gain;

    auto combine = [g] (double* x, const double* up, const double* low, int n)
    {
        // x still holds the untouched input here, which is why the units work on copies. With 0.6,
        // 0.5 and 0.4 for up, low and x and a gain of 0.5, the result is 0.25.
        for (int i = 0; i < n; ++i)
            x[i] = (up[i] - low[i] + x[i]) * g;
    };

    int first = 0;

    if (numChannels >= 2)
    {
        auto* l = block.getChannelPointer (0);
        auto* r = block.getChannelPointer (1);

        for (int start = 0; start < numSamples; start += piece)
        {
            const int n = std::min (piece, numSamples - start);
            double* x[2] = { l + start, r + start };

            for (int c = 0; c < 2; ++c)
            {
                std::copy (x[c], x[c] + n, upper[c]);
                std::copy (x[c], x[c] + n, lower[c]);
                a1->processBlock (upper[c], n, c);
                b1->processBlock (lower[c], n, c);
            }

            // Needs the finished output of a1 and b1 for both channels, hence the separate loop
            // before it.
            Q_615::processTwoPairs (*a2, upper[0], upper[1], *b2, lower[0], lower[1], n);

            for (int c = 0; c < 2; ++c)
                combine (x[c], upper[c], lower[c], n);
        }

        first = 2;
    }

    // Starts at 0 for a mono block and at 2 otherwise. Row 0 of the scratch arrays serves each
    // channel in turn, while ch selects the units' own state.
    for (int ch = first; ch < numChannels; ++ch)
    {
        auto* d = block.getChannelPointer ((size_t) ch);

        for (int start = 0; start < numSamples; start += piece)
        {
            const int n = std::min (piece, numSamples - start);
            auto* x = d + start;
            std::copy (x, x + n, upper[0]);
            std::copy (x, x + n, lower[0]);

            a1->processBlock (upper[0], n, ch);
            a2->processBlock (upper[0], n, ch);
            b1->processBlock (lower[0], n, ch);
            b2->processBlock (lower[0], n, ch);

            combine (x, upper[0], lower[0], n);
        }
    }
}
