/*
 * Runs the fade as a chain of three timers on one counter, fadeLevel: each phase stops its own
 * timer and starts the next, and each tick repaints. From 0, steps of 0.1 reach black on the tenth
 * tick.
 */
#include "TransitionComponent.h"

TransitionComponent::TransitionComponent()
{
    setOpaque (false);
    setInterceptsMouseClicks (false, true);
}

void TransitionComponent::paintOverChildren (juce::Graphics& g)
{
    if (fadeLevel > 0.0f)
        g.fillAll (juce::Colour (0xff000000).withAlpha (juce::jmin (1.0f, fadeLevel)));
}

void TransitionComponent::timerCallback (int timerID)
{
    switch (timerID)
    {
        case fadeInTimerId:
            fadeLevel += fadeStep;
            if (fadeLevel >= 1.0f)
            {
                stopTimer (fadeInTimerId);
                startTimer (blackTimerId, blackPeriodMs);
                fadeLevel = 1.0f;
            }
            break;

        case blackTimerId:
            // Stopping this timer before the call keeps the action to one run per transition.
            stopTimer (blackTimerId);
            startTimer (fadeOutTimerId, fadeOutPeriodMs);
            // An owner that forgot to set the action just gets a plain fade.
            if (action)
                action();
            break;

        case fadeOutTimerId:
            fadeLevel -= fadeStep;
            if (fadeLevel <= 0.0f)
            {
                stopTimer (fadeOutTimerId);
                fadeLevel = 0.0f;
            }
            break;

        default:
            break;
    }

    repaint();
}
