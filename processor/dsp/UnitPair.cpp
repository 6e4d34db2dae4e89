/*
 * Owns two units and hands preparation, tracker resets and the cutoff to both, so that they stay
 * in step; processing is left to derived classes.
 */
#include "UnitPair.h"

UnitPair::UnitPair (stk::DSPContext* ctx, int modeOfFirst, int modeOfSecond, float preparedCutoffHz)
    : context (ctx),
      first (makeQ_615 (ctx)),
      second (makeQ_615 (ctx)),
      firstMode (modeOfFirst),
      secondMode (modeOfSecond),
      preparedCutoff (preparedCutoffHz),
      dcCutoff (preparedCutoffHz)
{
}

void UnitPair::prepareUnits (const juce::dsp::ProcessSpec& spec)
{
    first->prepare (spec);
    second->prepare (spec);
    first->setMode (firstMode);
    second->setMode (secondMode);
    // Goes back to the constructor's cutoff, so a setCutoff() made before preparing must be
    // repeated.
    setCutoff (preparedCutoff);
    first->setAmount (0.0f);
    second->setAmount (0.0f);
}

void UnitPair::resetDcTrackers() noexcept
{
    first->resetDcTrackers();
    second->resetDcTrackers();
}

void UnitPair::setCutoff (float frequencyHz) noexcept
{
    dcCutoff = frequencyHz;
    first->setCutoff (frequencyHz);
    second->setCutoff (frequencyHz);
}
