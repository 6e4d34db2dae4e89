#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A black overlay that hides its owner while the owner changes its layout:
// it fades to black, runs the owner's action at full black, and fades back to
// transparent. It never takes mouse clicks, so it can stay in place when idle.
//
// The owner starts a transition by adding the overlay as a visible child over
// the area to hide, starting timer fadeInTimerId at fadeInPeriodMs and setting
// action, all in one call on the message thread. Starting again while a
// transition runs continues from the current level.
class TransitionComponent : public juce::Component,
                            public juce::MultiTimer
{
public:
    enum TimerIds
    {
        fadeInTimerId = 0,
        blackTimerId = 1,
        fadeOutTimerId = 2
    };

    static constexpr int fadeInPeriodMs = 10;
    static constexpr int blackPeriodMs = 10;
    static constexpr int fadeOutPeriodMs = 20;
    static constexpr float fadeStep = 0.1f;

    TransitionComponent();

    // Run once per transition, at full black.
    std::function<void()> action;

    // Opacity of the black fill: 0 is transparent, 1 (or more) black.
    float fadeLevel = 0.0f;

    void paintOverChildren (juce::Graphics& g) override;
    void timerCallback (int timerID) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransitionComponent)
};
