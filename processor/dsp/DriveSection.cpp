/*
 * Hands one context to both drives; the preset reaches the pair in prepareDrives, after the pair's
 * own prepare.
 */
#include "DriveSection.h"

DriveSection::DriveSection (stk::DSPContext* ctx, int pairPreset)
    : drivePair (ctx), cascade (ctx), preset (pairPreset)
{
}

void DriveSection::prepareDrives (const juce::dsp::ProcessSpec& spec, float minimum)
{
    drivePair.prepare (spec, minimum);
    drivePair.setPreset (preset);
    cascade.prepare (spec);
}
