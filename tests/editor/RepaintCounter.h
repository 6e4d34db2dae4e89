#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Counts the repaints that a component asks for: set on a visible component
// (which then owns it), it is told of every repaint() before the request
// goes on to the window. The component must not be painted while it is set.
struct RepaintCounter : public juce::CachedComponentImage
{
    static RepaintCounter& attachTo (juce::Component& component)
    {
        auto* counter = new RepaintCounter();
        component.setVisible (true);
        component.setCachedComponentImage (counter);
        counter->repaints = 0;  // setting it repaints once
        return *counter;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++repaints;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++repaints;
        return true;
    }
    void releaseResources() override {}

    int repaints = 0;
};
