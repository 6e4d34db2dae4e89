#pragma once

#include "ArtKit.h"
#include "StripLayout.h"

// Every picture of the plug-in, one function each. Strips have their frames
// stacked from the top; rotary strips go from the minimum (frame 0) to the
// maximum (last frame).
namespace art
{
// Knobs: a dark cap with a white pointer over a faint scale ring.
juce::Image knobStrip (int width, int frameHeight, int frames);
// The Mix control: a slotted screw head that turns, with a scale dot.
juce::Image screwStrip (int width, int frameHeight, int frames);

// Arc sliders around the knobs.
enum class ArcColour
{
    blue,
    green,
    violet
};

enum class UnlitTrail
{
    dim,  // the trail in a dim version of its colour
    grey  // the trail in grey
};

enum class ArcSide
{
    left,
    right,
    below
};

struct ArcDefinition
{
    layout::Rotary slider; // the arc slider: its bounds, frame size and centre factor
    layout::Rotary knob;   // the knob the arc runs around
    ArcSide side;          // the arc's side of the knob; its scale faces away from it
    ArcColour colour;
    UnlitTrail unlit;
    int frames;
    // The arc's course: the slider's grab curve for a curve variant of the
    // hit shapes; otherwise (-1) a circle of `radius` around the knob that
    // never runs further than `maxHalfSweepDegrees` either side.
    int curveVariant = -1;
    float radius = 0.0f;
    float maxHalfSweepDegrees = 46.0f;
};

juce::Image arcStrip (const ArcDefinition& arc, bool lit);

// Band type selector: three bells of rising sharpness, frame k lights bell k.
juce::Image bandTypeStrip();
// Range scale of the response graph.
juce::Image rangeScale();

// Buttons (two frames, off then on, unless noted).
juce::Image closeButton();
juce::Image bypassButton();
juce::Image phaseButton();
juce::Image oversamplingButton();
juce::Image dualMonoButton();
juce::Image hammerButton();
juce::Image lowPassSymbol();
juce::Image highPassSymbol();
juce::Image lowShelfSymbol();
juce::Image highShelfSymbol();
juce::Image stepSymbol();
juce::Image bandLed (ArcColour colour);
juce::Image stateSwitchButton();
juce::Image stateCopyButton();     // four frames
juce::Image menuButton();
juce::Image saveButton();
juce::Image saveAsButton();
juce::Image arrowButton (bool pointsLeft);
juce::Image storeSizeButton (float brightness = 1.0f); // the darker variant at a lower brightness
juce::Image deltaButton();
juce::Image meterModeButton (bool input);
juce::Image hpfPositionButton();
juce::Image hpfPositionHold();     // one frame
juce::Image graphPanelTab();
juce::Image spectrumButton();

// Panels.
juce::Image faceplate();
juce::Image faceplateOnWideCanvas(); // the faceplate at the left of the open editor's width
juce::Image bandOverlay (const layout::Rotary& knob);
juce::Image logo();
} // namespace art
