#pragma once

#include <juce_graphics/juce_graphics.h>

// Where the control strip puts its controls, on its 480 x 1378 design grid
// (which is also the faceplate's pixel grid). The faceplate's holes and
// labels, the arcs around the knobs and the overlays are drawn from these
// numbers so that every picture lines up with the others once placed. They
// mirror the control strip's own placement table.
namespace layout
{
struct Box
{
    float x, y, w, h;
};

// A rotary control drawn from a strip: the slider's bounds, its frame size
// and the vertical-centre factor of its look. The picture is drawn with the
// slider's width, the frame's aspect ratio and its centre at
// (x + w / 2, y + k * h / 2).
struct Rotary
{
    Box bounds;
    int frameWidth, frameHeight;
    float k;

    juce::Point<float> centre() const { return { bounds.x + bounds.w * 0.5f, bounds.y + k * bounds.h * 0.5f }; }
    juce::Rectangle<float> picture() const
    {
        const float h = bounds.w * (float) frameHeight / (float) frameWidth;
        const auto c = centre();
        return { c.x - bounds.w * 0.5f, c.y - h * 0.5f, bounds.w, h };
    }
    // Half the smaller side of a frame: the knob's reference radius.
    float half() const { return 0.5f * (float) juce::jmin (frameWidth, frameHeight); }
};

// Big band frequency knobs.
constexpr Rotary hbFreq { { 175, 187, 129, 160 }, 129, 129, 0.8f };
constexpr Rotary hmbFreq { { 168, 398, 143, 176 }, 143, 142, 0.8f };
constexpr Rotary lmbFreq { { 162, 623, 155, 192 }, 155, 156, 0.8f };
constexpr Rotary lbFreq { { 151, 861, 177, 219 }, 177, 178, 0.8f };
// Shelf frequency knobs.
constexpr Rotary lsFreq { { 106, 1179, 105, 140 }, 105, 105, 0.75f };
constexpr Rotary hsFreq { { 269, 1179, 104, 140 }, 104, 105, 0.75f };
// Voicing and output knobs.
constexpr Rotary voicing { { 35, 405, 100, 125 }, 100, 74, 0.8f };
constexpr Rotary mainOut { { 35, 543, 100, 125 }, 100, 74, 0.8f };
// Mix screw and tremor arc.
constexpr Rotary mix { { 408, 68, 70, 70 }, 70, 34, 0.5f };
constexpr Rotary tremor { { 128, 1041, 214, 135 }, 214, 109, 0.8f };

// Knob anatomy, as fractions of the knob's reference radius. The knob strip
// draws the body and a faint scale ring; the faceplate draws the hole and
// the coloured ring around it; the overlays light that ring.
constexpr float bodyRadius = 0.70f;
constexpr float scaleInner = 0.775f;
constexpr float scaleOuter = 0.83f;
constexpr float faintRing = 0.855f;
constexpr float holeRadius = 0.89f;
constexpr float ringOuter = 0.965f;

// Sweep of every knob: 135 degrees either side of straight up.
constexpr float knobSweep = juce::MathConstants<float>::pi * 0.75f;

// Switches and other buttons whose surroundings the faceplate prints.
constexpr Box hbSwitch { 174, 130, 120, 54 };
constexpr Box hmbSwitch { 168, 341, 120, 54 };
constexpr Box lmbSwitch { 165, 564, 120, 54 };
constexpr Box lbSwitch { 178, 803, 120, 54 };
constexpr Box lsSwitch { 43, 1132, 160, 38 };
constexpr Box hsSwitch { 279, 1133, 160, 38 };
constexpr Box meterOut { 50, 667, 69, 53 };
constexpr Box meterIn { 50, 731, 69, 53 };
constexpr Box ioMeter { 50, 685, 70, 105 };

// Where the band switch's LED sits inside its 120 x 54 picture.
constexpr float ledX = 21.0f;
constexpr float ledY = 19.0f;
constexpr float ledRadius = 7.5f;

// Preset bar and bottom row.
constexpr Box presetBar { 0, 5, 400, 38 };
constexpr float presetComboX = 90, presetComboW = 220;
constexpr float bottomRowY = 1334;
} // namespace layout
