#include "DrivePair.h"

DrivePair::DrivePair (stk::DSPContext* ctx)
    : context (ctx), sineFold (makeQ_615 (ctx)), softClip (makeQ_615 (ctx))
{
}

void DrivePair::prepare (const juce::dsp::ProcessSpec& spec, float minimum)
{
    jassert (minimum < 0.0f);

    sineFold->prepare (spec);
    softClip->prepare (spec);
    sineFold->setMode (1);
    softClip->setMode (0);
    dcCutoff = 15.0f;
    setCutoff (dcCutoff);
    sineFold->setAmount (0.0f);
    softClip->setAmount (0.0f);
    rangeMinimum = minimum;
}

void DrivePair::setValue (float x) noexcept
{
    value.store (x);

    const float lo = rangeMinimum;
    const float t = (x - lo) / (0.0f - lo);
    float sf, sc, gain;

    if (x > 0.0f)
    {
        if (preset == 1)
        {
            sf = sineFoldAmountPreset1;
            sc = softClipAmountPreset1;
            gain = -1.7f;
        }
        else
        {
            sf = sineFoldAmountPreset0;
            sc = softClipAmountPreset0;
            gain = -4.2f;
        }
    }
    else if (preset == 1)
    {
        sf = sineFoldAmountPreset1 * t;
        sc = 0.01f + 0.18f * t;
        gain = -(0.1f + 1.6f * t);
    }
    else
    {
        sf = sineFoldAmountPreset0 * t;
        sc = 0.2f + 0.37f * t;
        gain = -(1.8f + (4.2f - 1.8f) * t);
    }

    sineFold->setAmount (sf);
    softClip->setAmount (sc);
    makeUpGainDb = gain;
}

void DrivePair::setCutoff (float frequencyHz) noexcept
{
    dcCutoff = frequencyHz;
    sineFold->setCutoff (frequencyHz);
    softClip->setCutoff (frequencyHz);
}

void DrivePair::process (juce::dsp::AudioBlock<double> block) noexcept
{
    const auto numChannels = (int) block.getNumChannels();
    const auto numSamples = (int) block.getNumSamples();

    // Each unit keeps its state per channel, so running the sine fold channel
    // by channel gives the same samples as running it across the channels.
    for (int ch = 0; ch < numChannels; ++ch)
        softClip->processBlock (block.getChannelPointer ((size_t) ch), numSamples, ch);

    for (int ch = 0; ch < numChannels; ++ch)
        sineFold->processBlock (block.getChannelPointer ((size_t) ch), numSamples, ch);

    block.multiplyBy (juce::Decibels::decibelsToGain ((double) makeUpGainDb));
}
