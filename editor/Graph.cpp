#include "Graph.h"

Graph::Graph (MagnitudeFunction magnitudeSource)
    : magnitudeFunction (std::move (magnitudeSource))
{
    setInterceptsMouseClicks (true, true);
}

void Graph::setSampleRate (float newSampleRate)
{
    sampleRate = newSampleRate;
    updateResponseCurve();
}

void Graph::mouseDown (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    if (p.x >= plotArea.getX() && p.y >= plotArea.getY() && p.x < plotArea.getRight() && p.y < plotArea.getBottom())
    {
        mouseIsDown = true;
        mousePosition = p;
        repaint();
    }
}

void Graph::mouseDrag (const juce::MouseEvent& event)
{
    if (mouseIsDown)
    {
        mousePosition = event.getPosition();
        repaint();
    }
}

void Graph::mouseUp (const juce::MouseEvent&)
{
    mouseIsDown = false;
    repaint();
}
