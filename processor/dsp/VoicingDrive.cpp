/*
 * Runs a block through the pair and then the cascade, between two reciprocal gains.
 */
#include "VoicingDrive.h"

VoicingDrive::VoicingDrive (stk::DSPContext* ctx)
    : DriveSection (ctx, 1)
{
}

void VoicingDrive::setParameter (int kind, float x) noexcept
{
    if (kind == 0)
        drivePair.setValue (x);
    else if (kind == 2)
        cascade.setAmount (x);
}

void VoicingDrive::setCutoff (float frequencyHz) noexcept
{
    drivePair.setCutoff (frequencyHz);
    cascade.setCutoff (frequencyHz);
}

void VoicingDrive::process (juce::dsp::AudioBlock<double> block) noexcept
{
    // With offsetDb at 0 this is -18 dB, about 0.126; the last line's +18 dB, about 7.94, undoes
    // it.
    block.multiplyBy (juce::Decibels::decibelsToGain ((double) offsetDb - 18.0));
    drivePair.process (block);
    cascade.process (block);
    block.multiplyBy (juce::Decibels::decibelsToGain (18.0 - (double) offsetDb));
}
