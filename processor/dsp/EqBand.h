#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include "DSPContext.h"
#include "EqFilter.h"

#include <memory>

// One equaliser band of a chain ("LB", "LMB", "MHB" or "HB"). A frequency, a
// gain in dB and the band's Type become settings of up to three EqFilter
// sections of the band's filter type:
//   main       a peak at the band frequency whose Q follows the gain;
//   lift       on cuts only, a narrow lift of up to 1.2 inside the cut;
//   companion  for the two "Punch" types, a peak of the opposite sign at the
//              band frequency divided by the golden ratio.
// The band recomputes its sections at its own, slightly randomised interval
// so that the per-channel gain drift reaches the filters; every new setting
// glides.
class EqBand
{
public:
    enum Mode
    {
        punchx1 = 0,
        punchx2 = 1,
        peakOnly = 2
    };

    static constexpr double goldenRatio = 1.618033988749895;

    EqBand (int filterType, const juce::String& bandName);

    // Stores the spec, prepares the three sections, then update().
    void prepare (const juce::dsp::ProcessSpec& newSpec);

    // These only store; the new values reach the sections at the next update().
    // clang-format off
    void setFrequency (float hz) noexcept          { frequency = hz; }
    void setGain (float dB) noexcept               { gainDb = dB; }
    void setMode (int newMode) noexcept            { mode = newMode; }
    void setOff (bool shouldBeOff) noexcept        { off = shouldBeOff; }
    void setDualMono (bool shouldBeDualMono) noexcept { dualMono = shouldBeDualMono; }
    void setGainDrift (float first, float second) noexcept { drift0 = first; drift1 = second; }
    void setUpdateTiming (float jitter, float intervalMs) noexcept { updateJitter = jitter; updateInterval = intervalMs; }
    // clang-format on

    // Recomputes the three sections' settings, which start glides.
    void update() noexcept;

    // Timed update, then the sections in place.
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    // The timed update on its own: runs update() when at least
    // (1 + jitter) * interval ms have passed since the last one (an unsigned
    // 32-bit difference, so the counter's wrap-around does not stall it).
    // Returns true when it ran.
    bool runTimedUpdate() noexcept;

    // clang-format off
    int getType() const noexcept                { return type; }
    const juce::String& getName() const noexcept { return name; }
    int getMode() const noexcept                { return mode; }
    bool isOff() const noexcept                 { return off; }
    bool isDualMono() const noexcept            { return dualMono; }
    float getFrequency() const noexcept         { return frequency; }
    float getGain() const noexcept              { return gainDb; }
    juce::uint32 getLastUpdateTime() const noexcept { return lastUpdate; }

    const EqFilter& getMainSection() const noexcept      { return *mainSection; }
    const EqFilter& getLiftSection() const noexcept      { return *liftSection; }
    const EqFilter& getCompanionSection() const noexcept { return *companion; }
    // clang-format on

    // The Q that the main section takes for a gain and frequency.
    static float mainQ (int filterType, float gainDb, float frequencyHz, float sampleRate) noexcept;

    // The millisecond clock of the timed updates; tests may replace it.
    using Clock = juce::uint32 (*)();
    void setClock (Clock newClock) noexcept
    {
        clock = newClock != nullptr ? newClock : &juce::Time::getMillisecondCounter;
        sharedClock = nullptr;
    }

    // Takes the timed updates' milliseconds from a chain's shared clock
    // (which follows audio time in offline renders) instead.
    void setClock (const stk::DSPContext* chainClock) noexcept { sharedClock = chainClock; }

private:
    const int type;
    const juce::String name;

    std::unique_ptr<EqFilter> mainSection, liftSection, companion;

    int mode = peakOnly;
    bool dualMono = true;
    bool off = false;

    juce::dsp::ProcessSpec spec { 44100.0, 512, 1 };

    float frequency = 10.0f;
    float gainDb = -2.0f;
    float drift0 = 0.0f;
    float drift1 = -1.0f;   // -1: the second channel follows the first
    float updateJitter = 0.0f;
    float updateInterval = 46.97f;
    juce::uint32 lastUpdate = 0;

    Clock clock = &juce::Time::getMillisecondCounter;
    const stk::DSPContext* sharedClock = nullptr;

    juce::uint32 now() const noexcept { return sharedClock != nullptr ? sharedClock->getMilliseconds() : clock(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqBand)
};
