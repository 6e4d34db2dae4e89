#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The system's own message boxes, as a test sees them: each is a window of
// its own on the desktop, so these need a display.
namespace systemboxes
{
inline juce::Array<juce::AlertWindow*> openBoxes()
{
    juce::Array<juce::AlertWindow*> open;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)); box != nullptr && box->isVisible())
            open.add (box);
    return open;
}

inline void closeBoxes()
{
    for (auto* box : openBoxes())
        box->exitModalState (0);
}

// Watches the boxes from the message loop, a nested one included: it notes
// the most that were open at once and, once `closeAfterMs` have passed,
// closes them, so that a caller that waits for its box comes back. Whatever
// is still open goes with it.
class Watch : private juce::Timer
{
public:
    explicit Watch (int closeAfterMs)
        : closeAt (juce::Time::getMillisecondCounterHiRes() + closeAfterMs)
    {
        startTimer (5);
    }

    ~Watch() override
    {
        stopTimer();
        closeBoxes();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    }

    int mostOpen() const { return juce::jmax (most, openBoxes().size()); }

private:
    void timerCallback() override
    {
        most = juce::jmax (most, openBoxes().size());
        if (juce::Time::getMillisecondCounterHiRes() >= closeAt)
            closeBoxes();
    }

    double closeAt;
    int most = 0;
};

// Lets the message loop run until a box is open, for at most two seconds.
inline juce::Array<juce::AlertWindow*> waitForBoxes()
{
    for (int waited = 0; openBoxes().isEmpty() && waited < 2000; waited += 10)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return openBoxes();
}
} // namespace systemboxes
