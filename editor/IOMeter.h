#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Two level readouts in dB with one decimal, output above and input below.
// They show either the peak-hold levels or the meter's own RMS readings,
// which rise at once, hold for a second after their latest rise and then fall
// smoothly. A readout turns red while its side's peak level is at or above
// 0 dB, in both modes.
//
// The four level functions are given by the owner (the processor's meter
// getters); they are called on the message thread, every 50 ms.
class IOMeter : public juce::Component,
                public juce::MultiTimer
{
public:
    using LevelFunction = std::function<float()>;

    enum TimerIds
    {
        refreshTimerId = 0,
        inputHoldTimerId = 1,
        outputHoldTimerId = 2
    };

    enum DisplayModes
    {
        showPeak = 0,
        showRms = 1
    };

    static constexpr int refreshPeriodMs = 50;
    static constexpr int holdTimeMs = 1000;
    static constexpr float minDb = -60.0f;
    static constexpr float maxDb = 12.0f;
    static constexpr float rmsOffsetDb = 3.0f;    // added to the RMS level before it is shown
    static constexpr int riseSkipSteps = 300;     // more than a ramp: a rise lands at once
    static constexpr int fallSkipSteps = 20;      // per tick, of a ramp of 220 steps

    IOMeter (LevelFunction inputLevel, LevelFunction inputPeakLevel,
             LevelFunction outputLevel, LevelFunction outputPeakLevel);
    ~IOMeter() override;

    void paint (juce::Graphics& g) override;
    void timerCallback (int timerID) override;

    // What a readout shows and in which colour.
    juce::String getOutputText() const;
    juce::String getInputText() const;
    juce::Colour getOutputColour() const noexcept { return colourFor (outputPeakDb); }
    juce::Colour getInputColour() const noexcept { return colourFor (inputPeakDb); }

private:
    LevelFunction inputLevel, inputPeakLevel, outputLevel, outputPeakLevel;

public:
    float inputRmsDb = -100.0f, outputRmsDb = -100.0f;
    juce::SmoothedValue<float> inputRmsShown, outputRmsShown;
    bool inputReleased = true, outputReleased = true;
    float inputPeakDb = minDb, outputPeakDb = minDb;
    int displayMode = showPeak;

private:
    struct Side
    {
        LevelFunction& rms;
        LevelFunction& peak;
        float& rmsDb;
        juce::SmoothedValue<float>& shown;
        bool& released;
        float& peakDb;
        int holdTimerId;
    };

    void updateSide (const Side& side);
    // Repaints the meter when a readout's text or colour changed since the
    // last repaint it asked for.
    void repaintIfChanged();

    struct Readouts
    {
        juce::String outputText, inputText;
        juce::Colour outputColour, inputColour;

        bool operator== (const Readouts& o) const noexcept
        {
            return outputText == o.outputText && inputText == o.inputText && outputColour == o.outputColour
                && inputColour == o.inputColour;
        }
    };
    Readouts lastReadouts;
    bool readoutsShown = false;
    float shownOutputValue = 0.0f, shownInputValue = 0.0f;  // the numbers behind lastReadouts
    juce::String textFor (float peakDb, const juce::SmoothedValue<float>& shown) const;
    static juce::Colour colourFor (float peakDb) noexcept;
    static float read (const LevelFunction& level) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IOMeter)
};
