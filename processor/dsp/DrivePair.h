#pragma once

#include "Q_615.h"

// A soft clip followed by a sine fold and a make-up gain, driven by one value.
// Above 0 the value selects the preset's full amounts; from the range minimum
// up to 0 the amounts and the gain follow the value linearly.
class DrivePair
{
public:
    explicit DrivePair (stk::DSPContext* context);

    // Prepares both units, sets their modes and the 15 Hz DC cutoff, turns
    // both off and stores the range minimum.
    void prepare (const juce::dsp::ProcessSpec& spec, float minimum);

    void setValue (float x) noexcept;
    void setPreset (int flag) noexcept { preset = (flag != 0) ? 1 : 0; }
    void setCutoff (float frequencyHz) noexcept;

    void process (juce::dsp::AudioBlock<double> block) noexcept;
    void process (juce::AudioBuffer<double>& buffer) noexcept { process (juce::dsp::AudioBlock<double> (buffer)); }

    float getValue() const noexcept { return value.load(); }
    float getGainDb() const noexcept { return makeUpGainDb; }
    float getRangeMinimum() const noexcept { return rangeMinimum; }
    float getCutoff() const noexcept { return dcCutoff; }
    int getPreset() const noexcept { return preset; }
    float getSineFoldAmount() const noexcept { return sineFold->getAmount(); }
    float getSoftClipAmount() const noexcept { return softClip->getAmount(); }
    Q_615& getSineFoldUnit() noexcept { return *sineFold; }
    Q_615& getSoftClipUnit() noexcept { return *softClip; }

private:
    stk::DSPContext* context;
    std::unique_ptr<Q_615> sineFold, softClip;
    float makeUpGainDb = 0.0f;
    const float sineFoldAmountPreset1 = 0.015f, softClipAmountPreset1 = 0.19f;
    const float sineFoldAmountPreset0 = 0.045f, softClipAmountPreset0 = 0.57f;
    float dcCutoff = 15.0f;
    std::atomic<float> value { 0.0f };
    float rangeMinimum = -100.0f;
    std::uint8_t preset = 0;

    JUCE_DECLARE_NON_COPYABLE (DrivePair)
};
