#pragma once

#include "CascadeDrive.h"
#include "DrivePair.h"

// A drive pair with a fixed preset and a cascade after it: the common body of
// the voicing drive and the colour stage.
class DriveSection
{
public:
    DrivePair& getDrivePair() noexcept { return drivePair; }
    CascadeDrive& getCascadeDrive() noexcept { return cascade; }

protected:
    DriveSection (stk::DSPContext* context, int pairPreset);
    ~DriveSection() = default;

    // The pair is prepared with the range minimum and given the preset; the
    // cascade is prepared.
    void prepareDrives (const juce::dsp::ProcessSpec& spec, float minimum);

    DrivePair drivePair;
    CascadeDrive cascade;

private:
    const int preset;

    JUCE_DECLARE_NON_COPYABLE (DriveSection)
};
