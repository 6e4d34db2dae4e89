#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// Shared drawing kit of the artwork tool: colours, fonts, soft shadows and
// glows, film-strip assembly and PNG output. Every picture is lit from the
// top left.
namespace art
{
namespace colours
{
    const juce::Colour panelTop { 0xff25272b };
    const juce::Colour panelBottom { 0xff1b1c1f };
    const juce::Colour recess { 0xff0c0d0f };
    const juce::Colour print { 0xffc9cdd4 };       // printed labels
    const juce::Colour printDim { 0xff81868f };
    const juce::Colour keyTop { 0xff4b4e55 };
    const juce::Colour keyBottom { 0xff303237 };
    const juce::Colour iconGrey { 0xffb9bdc5 };
    const juce::Colour iconDark { 0xff2c2103 };
    const juce::Colour yellowTop { 0xffffd866 };
    const juce::Colour yellowBottom { 0xfff0a81c };
    const juce::Colour redTop { 0xffff6a5c };
    const juce::Colour redBottom { 0xffd42f27 };
    const juce::Colour blue { 0xff3f94ff };
    const juce::Colour blueLight { 0xffa6d1ff };
    const juce::Colour green { 0xff34d37c };
    const juce::Colour greenLight { 0xffa9f5c9 };
    const juce::Colour violet { 0xffa274ff };
    const juce::Colour violetLight { 0xffdac8ff };
    const juce::Colour red { 0xffff3b30 };
    const juce::Colour neutralRing { 0xff9aa0aa };
    const juce::Colour dimSymbol { 0xff676b73 };
    const juce::Colour glowWhite { 0xfff6f8fb };
} // namespace colours

// The three embedded faces, loaded from resources/fonts.
struct Fonts
{
    juce::Typeface::Ptr medium, regular, semiBoldItalic;
};

bool loadFonts (const juce::File& fontFolder);
const Fonts& fonts();

// A font of one of the faces; tracking is extra letter spacing as a fraction
// of the height.
juce::Font font (juce::Typeface::Ptr face, float height, float tracking = 0.0f);

// Soft shadow of a shape: the path filled into a mask, blurred and drawn in
// the colour at the offset. The area is the size of the image drawn into.
void shadow (juce::Graphics& g, juce::Rectangle<int> area, const juce::Path& shape,
             juce::Colour colour, int blurRadius, juce::Point<float> offset);

// Glow around a stroked or filled shape: same as shadow without offset.
void glow (juce::Graphics& g, juce::Rectangle<int> area, const juce::Path& shape,
           juce::Colour colour, int blurRadius);

// The path of an arc of a circle, angles in radians clockwise from 12 o'clock.
juce::Path arcPath (juce::Point<float> centre, float radius, float fromAngle, float toAngle);

// The point on a circle at an angle clockwise from 12 o'clock.
juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle);

// A stroked outline of a path.
juce::Path stroked (const juce::Path& p, float width,
                    juce::PathStrokeType::EndCapStyle caps = juce::PathStrokeType::rounded,
                    juce::PathStrokeType::JointStyle joints = juce::PathStrokeType::curved);

// A screw head: metal disc with a slot at the given angle.
void screwHead (juce::Graphics& g, juce::Rectangle<int> area, juce::Point<float> centre,
                float radius, float slotAngle, float brightness = 1.0f);

// One frame of a strip, painted into a Graphics whose origin is the frame's
// top left corner; the index runs from 0 (top) to frames - 1.
using FramePainter = std::function<void (juce::Graphics&, int index)>;

// A vertical film strip of frames of width x frameHeight, frame 0 on top.
juce::Image makeStrip (int width, int frameHeight, int frames, const FramePainter& paint,
                       bool opaque = false);

// A single picture.
juce::Image makePicture (int width, int height, const std::function<void (juce::Graphics&)>& paint,
                         bool opaque = false);

bool writePng (const juce::Image& image, const juce::File& file);

} // namespace art
