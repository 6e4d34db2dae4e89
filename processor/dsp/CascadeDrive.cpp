#include "CascadeDrive.h"

CascadeDrive::CascadeDrive (stk::DSPContext* ctx)
    : UnitPair (ctx, 0, 0, 15.0f)
{
}

void CascadeDrive::setAmount (float x) noexcept
{
    first->setAmount (std::min (1.0f, x));
    second->setAmount (x > 1.0f ? x - 1.0f : 0.0f);
}

void CascadeDrive::process (juce::dsp::AudioBlock<double> block) noexcept
{
    const auto numChannels = (int) block.getNumChannels();
    const auto numSamples = (int) block.getNumSamples();

    // Per sample the first unit, then the second; both keep their state per
    // channel, so unit by unit over the block gives the same samples.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* d = block.getChannelPointer ((size_t) ch);
        first->processBlock (d, numSamples, ch);
        second->processBlock (d, numSamples, ch);
    }
}
