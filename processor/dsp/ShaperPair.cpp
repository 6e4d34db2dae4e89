#include "ShaperPair.h"

ShaperPair::ShaperPair (stk::DSPContext* ctx)
    : context (ctx), sineFold (makeQ_615 (ctx)), softClip (makeQ_615 (ctx))
{
}

void ShaperPair::prepare (const juce::dsp::ProcessSpec& spec)
{
    sineFold->prepare (spec);
    softClip->prepare (spec);
    sineFold->setMode (1);
    softClip->setMode (0);
    dcCutoff = 20.0f;
    setCutoff (dcCutoff);
    sineFold->setAmount (0.0f);
    softClip->setAmount (0.0f);
}

void ShaperPair::setAmounts (float a, float b) noexcept
{
    sineFold->setAmount (b);
    softClip->setAmount (a);
}

void ShaperPair::setCutoff (float frequencyHz) noexcept
{
    dcCutoff = frequencyHz;
    sineFold->setCutoff (frequencyHz);
    softClip->setCutoff (frequencyHz);
}

void ShaperPair::process (juce::dsp::AudioBlock<double> block) noexcept
{
    const auto numChannels = (int) block.getNumChannels();
    const auto numSamples = (int) block.getNumSamples();

    // Each unit keeps its state per channel, so running the sine fold channel
    // by channel gives the same samples as running it across the channels.
    for (int ch = 0; ch < numChannels; ++ch)
        softClip->processBlock (block.getChannelPointer ((size_t) ch), numSamples, ch);

    for (int ch = 0; ch < numChannels; ++ch)
        sineFold->processBlock (block.getChannelPointer ((size_t) ch), numSamples, ch);

    block.multiplyBy (getGain());
}
