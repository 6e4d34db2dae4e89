#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

#include "DSPContext.h"
#include "OnePoleLP.h"

// Output gains of the two shapers: -4 dB after the soft clip, +4 dB after the sine fold.
extern const float softClipOutputGain;
extern const float sineFoldOutputGain;

// One per-sample waveshaper unit. The amount is both the drive into the shaper
// and its wet proportion: x := shaper(a x) + (1 - a) x. Mode 0 is a three-step
// cubic soft clip, mode 1 a chain of sine folds whose DC offset is removed on
// channels 0 and 1 by a one-pole tracker. A unit whose amount is 0.0001 or less
// passes its input through untouched.
class Q_615
{
public:
    explicit Q_615 (stk::DSPContext* context);
    virtual ~Q_615() = default;

    void processSample (double& sample, int channel) noexcept { process (*this, sample, channel); }

    // The same as processSample on every sample of one channel's data, in
    // order, with the unit's settings looked at once per call instead of once
    // per sample. The results are identical: the shapers run over the block in
    // passes of two samples at a time, and the sine fold's DC tracker follows
    // in a pass of its own.
    void processBlock (double* data, int numSamples, int channel) noexcept;

    // processBlock on channels 0 and 1 together: the two DC trackers run in
    // one pass, side by side.
    void processPair (double* left, double* right, int numSamples) noexcept;

    // processBlock on every channel of the block, channels 0 and 1 as a pair.
    void processChannels (juce::dsp::AudioBlock<double> block) noexcept;

    // first.processPair (firstLeft, firstRight) and second.processPair
    // (secondLeft, secondRight) for two independent units, with all four DC
    // trackers in one pass where the processor allows.
    static void processTwoPairs (Q_615& first, double* firstLeft, double* firstRight,
                                 Q_615& second, double* secondLeft, double* secondRight, int numSamples) noexcept;

    // Above 0.0001 selects the full process with min(1, x); anything else
    // (NaN included) gives amount 0 and pass-through.
    void setAmount (float x) noexcept;

    // 1 = sine fold, 0 = soft clip; other values are ignored.
    void setMode (int newMode) noexcept;

    // Both DC trackers get exp(-2 pi fc / fs) for the context's current rate;
    // fc also becomes the class-wide last cutoff.
    void setCutoff (float frequencyHz) noexcept;

    // Both DC trackers back where they start: at the fold's output for
    // silence. For a unit whose input level jumps, such as the Hammer units
    // when their gains come back, the DC of the old level is stale.
    void resetDcTrackers() noexcept;

    // Recomputes both DC trackers from the class-wide last cutoff.
    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;

    float getAmount() const noexcept { return amount; }
    int getMode() const noexcept { return mode; }
    bool isActive() const noexcept { return process != &passThrough; }
    double getDcCoefficient (int channel) const noexcept { return dcTrackers[(size_t) (channel & 1)].getCoefficient(); }
    double getDcState (int channel) const noexcept { return dcTrackers[(size_t) (channel & 1)].getState(); }

    static float getLastCutoff() noexcept { return lastCutoff.load (std::memory_order_relaxed); }

    // The raw fold before DC removal and output gain, in single precision.
    static float foldCore (float s) noexcept;

private:
    using ProcessFn = void (*) (Q_615&, double&, int) noexcept;
    using ShaperFn = float (*) (Q_615&, float, int) noexcept;

    static void passThrough (Q_615&, double&, int) noexcept {}
    static void fullProcess (Q_615& unit, double& x, int channel) noexcept;
    static float softClipShaper (Q_615& unit, float s, int channel) noexcept;
    static float sineFoldShaper (Q_615& unit, float s, int channel) noexcept;

    float foldAndTrack (float s, int channel) noexcept;

    void softClipBlock (double* data, int numSamples) const noexcept;
    void foldBlock (double* data, int numSamples, int channel) noexcept;

    float amount = 0.5f;
    ProcessFn process = &passThrough;
    ShaperFn shaper = &softClipShaper;
    int mode = 0;
    std::array<OnePoleLP, 2> dcTrackers;

    // Shared by every unit of every instance: atomic so that two instances
    // preparing on different threads do not race.
    static std::atomic<float> lastCutoff;

    JUCE_DECLARE_NON_COPYABLE (Q_615)
};

std::unique_ptr<Q_615> makeQ_615 (stk::DSPContext* context);

// The pair the drive sections share: the soft clip runs over every channel
// first, then the sine fold runs sample by sample across the channels.
void processSoftClipThenSineFold (Q_615& softClip, Q_615& sineFold, juce::dsp::AudioBlock<double> block) noexcept;
