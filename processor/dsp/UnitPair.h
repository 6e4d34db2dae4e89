#pragma once

#include "Q_615.h"

// Two Q_615 units in fixed shaper modes that share one DC cutoff: the common
// body of the drive pair, the shaper pair and the cascade. Preparing sets the
// modes and the section's own DC cutoff and turns both units off.
class UnitPair
{
public:
    void setCutoff (float frequencyHz) noexcept;
    float getCutoff() const noexcept { return dcCutoff; }
    void resetDcTrackers() noexcept;

protected:
    UnitPair (stk::DSPContext* context, int firstMode, int secondMode, float preparedCutoffHz);
    ~UnitPair() = default;

    void prepareUnits (const juce::dsp::ProcessSpec& spec);

    stk::DSPContext* context;
    std::unique_ptr<Q_615> first, second;

private:
    const int firstMode, secondMode;
    const float preparedCutoff;
    float dcCutoff;

    JUCE_DECLARE_NON_COPYABLE (UnitPair)
};
