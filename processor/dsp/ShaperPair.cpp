/*
 * Soft-clips a block, folds it and applies a fixed gain; the fold is the base's first unit
 * although it runs second.
 */
#include "ShaperPair.h"

ShaperPair::ShaperPair (stk::DSPContext* ctx)
    : UnitPair (ctx, 1, 0, 20.0f)
{
}

void ShaperPair::setAmounts (float a, float b) noexcept
{
    getSineFoldUnit().setAmount (b);
    getSoftClipUnit().setAmount (a);
}

void ShaperPair::process (juce::dsp::AudioBlock<double> block) noexcept
{
    processSoftClipThenSineFold (getSoftClipUnit(), getSineFoldUnit(), block);

    block.multiplyBy (getGain());
}
