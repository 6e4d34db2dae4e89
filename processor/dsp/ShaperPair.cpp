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
    processSoftClipThenSineFold (*softClip, *sineFold, block);

    block.multiplyBy (getGain());
}
