#pragma once

#include "UnitPair.h"

// A soft clip followed by a sine fold and a make-up gain, driven by one value.
// Above 0 the value selects the preset's full amounts; from the range minimum
// up to 0 the amounts and the gain follow the value linearly.
class DrivePair : public UnitPair
{
public:
    explicit DrivePair (stk::DSPContext* context);

    // Prepares both units, sets their modes and the 15 Hz DC cutoff, turns
    // both off and stores the range minimum.
    void prepare (const juce::dsp::ProcessSpec& spec, float minimum);

    void setValue (float x) noexcept;
    void setPreset (int flag) noexcept { preset = (flag != 0) ? 1 : 0; }

    void process (juce::dsp::AudioBlock<double> block) noexcept;
    void process (juce::AudioBuffer<double>& buffer) noexcept { process (juce::dsp::AudioBlock<double> (buffer)); }

    float getValue() const noexcept { return value.load(); }
    float getGainDb() const noexcept { return makeUpGainDb; }
    float getRangeMinimum() const noexcept { return rangeMinimum; }
    int getPreset() const noexcept { return preset; }
    float getSineFoldAmount() const noexcept { return first->getAmount(); }
    float getSoftClipAmount() const noexcept { return second->getAmount(); }
    Q_615& getSineFoldUnit() noexcept { return *first; }
    Q_615& getSoftClipUnit() noexcept { return *second; }

private:
    // What a preset does with the value: its full amounts and gain above 0,
    // and, for t from 0 at the range minimum to 1 at 0, sine fold full x t,
    // soft clip base + slope x t and gain -(base + slope x t) dB.
    struct Preset
    {
        float sineFold, softClip, gainDb;
        float softClipBase, softClipSlope;
        float attenuationBaseDb, attenuationSlopeDb;
    };
    static constexpr Preset presets[2] = {
        { 0.045f, 0.57f, -4.2f, 0.2f, 0.37f, 1.8f, 4.2f - 1.8f },
        { 0.015f, 0.19f, -1.7f, 0.01f, 0.18f, 0.1f, 1.6f },
    };

    float makeUpGainDb = 0.0f;
    std::atomic<float> value { 0.0f };
    float rangeMinimum = -100.0f;
    std::uint8_t preset = 0;
};
