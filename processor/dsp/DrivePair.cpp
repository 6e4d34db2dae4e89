#include "DrivePair.h"

DrivePair::DrivePair (stk::DSPContext* ctx)
    : UnitPair (ctx, 1, 0, 15.0f)
{
}

void DrivePair::prepare (const juce::dsp::ProcessSpec& spec, float minimum)
{
    jassert (minimum < 0.0f);

    prepareUnits (spec);
    rangeMinimum = minimum;
}

void DrivePair::setValue (float x) noexcept
{
    value.store (x);

    const auto& p = presets[preset];
    const float lo = rangeMinimum;
    const float t = (x - lo) / (0.0f - lo);

    if (x > 0.0f)
    {
        first->setAmount (p.sineFold);
        second->setAmount (p.softClip);
        makeUpGainDb = p.gainDb;
    }
    else
    {
        first->setAmount (p.sineFold * t);
        second->setAmount (p.softClipBase + p.softClipSlope * t);
        makeUpGainDb = -(p.attenuationBaseDb + p.attenuationSlopeDb * t);
    }
}

void DrivePair::process (juce::dsp::AudioBlock<double> block) noexcept
{
    processSoftClipThenSineFold (getSoftClipUnit(), getSineFoldUnit(), block);

    block.multiplyBy (juce::Decibels::decibelsToGain ((double) makeUpGainDb));
}
