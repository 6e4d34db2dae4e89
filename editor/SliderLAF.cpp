/*
 * Paints rotary sliders from embedded film strips and runs the small value box that fades in on
 * hover. A style number picks the strip, its frame count and some layout factors; loadStyleImage
 * cuts the strip into frames, and drawRotarySlider maps the slider's position to one of them.
 * Set-up is deferred: setGeometry and setShowTextBox raise needsAttach, and the next draw
 * registers the listeners, applies the text-box style and hides the box. From then on mouse events
 * start and stop three timers, whose callback moves the box's alpha.
 */
#include "SliderLAF.h"

#include "ImageStrip.h"

#include <BinaryData.h>

#include <cmath>

namespace LAFs
{
namespace
{
struct Strip
{
    const char* data = nullptr;
    int size = 0;
};

struct StyleStrips
{
    Strip litStrip;
    Strip unlitStrip; // same as the lit one for single-strip styles
    // Zero marks a style without a picture: loadStyleImage then loads nothing and leaves
    // frameCount as it was.
    int frames = 0;
};

constexpr int frameCountOfBigKnob = 161;

// The strips of each style; style 0 and every unlisted number have none.
StyleStrips stripsOf (int style)
{
    using namespace BinaryData;
    // Both members get the same data, so setActive on a single-strip style loads the same picture
    // again.
    auto one = [] (const char* data, int size, int frames) { return StyleStrips { { data, size }, { data, size }, frames }; };
    auto two = [] (const char* litData, int litSize, const char* unlitData, int unlitSize, int frames)
    { return StyleStrips { { litData, litSize }, { unlitData, unlitSize }, frames }; };

    switch (style)
    {
        case 1: return one (KB1_png, KB1_pngSize, frameCountOfBigKnob);
        case 2: return one (KB2_png, KB2_pngSize, frameCountOfBigKnob);
        case 3: return one (KB3_png, KB3_pngSize, frameCountOfBigKnob);
        case 4: return one (KB4_png, KB4_pngSize, frameCountOfBigKnob);
        case 5: return two (SL1L_png, SL1L_pngSize, SL1D_png, SL1D_pngSize, 92);
        case 6: return two (SL2L_png, SL2L_pngSize, SL2D_png, SL2D_pngSize, 82);
        case 7: return two (SL3L_png, SL3L_pngSize, SL3D_png, SL3D_pngSize, 72);
        case 8: return two (SL4L_png, SL4L_pngSize, SL4D_png, SL4D_pngSize, 72);
        case 9: return one (KS1_png, KS1_pngSize, 121);
        case 10: return two (SL5L_png, SL5L_pngSize, SL5D_png, SL5D_pngSize, 92);
        case 11: return two (SL6L_png, SL6L_pngSize, SL6D_png, SL6D_pngSize, 72);
        case 12: return two (SL7L_png, SL7L_pngSize, SL7D_png, SL7D_pngSize, 91);
        case 13: return one (KS2_png, KS2_pngSize, 121);
        // With three frames the index is round(2 * position): 0 gives frame 0, 0.5 gives frame 1
        // and 1 gives frame 2.
        case 14: return one (PCT_mode_png, PCT_mode_pngSize, 3);
        case 15: return one (KM1_png, KM1_pngSize, 131);
        case 16: return two (SL8L_png, SL8L_pngSize, SL8D_png, SL8D_pngSize, 54);
        case 17: return one (KM2_png, KM2_pngSize, 131);
        case 18: return two (SL9L_png, SL9L_pngSize, SL9D_png, SL9D_pngSize, 54);
        case 19: return one (KNB_SCRW_png, KNB_SCRW_pngSize, 140);
        case 20: return one (Q_zoom_png, Q_zoom_pngSize, 1);
        default: return {};
    }
}

// Look of the text box and of its editor.
const juce::Colour textColour { 0xffffffff };
const juce::Colour editingTextColour { 0xffffffff };
const juce::Colour backgroundColour { 0xa6000000 };
const juce::Colour editingBackgroundColour { 0xff000000 };
const juce::Colour outlineColour { 0x00000000 };
// A fraction of the parent's height, so the text scales with the window: a parent 500 pixels high
// gives 11-pixel text.
constexpr float textHeightOfParent = 0.022f;
constexpr float textHorizontalScale = 0.8f;
constexpr float editorFontFactor = 0.95f;
constexpr float editorHorizontalScale = 0.95f;

// Text-box size: height of the slider's own box (a fraction of the slider's
// height) and, in the layout, width and height as fractions of the parent.
constexpr float textBoxStyleHeight = 0.01f;
constexpr float textBoxWidthOfParent = 0.2f;
constexpr float textBoxHeightOfParent = 0.025f;

// Fading: alpha steps and the alpha below which the box cannot be clicked.
constexpr float fadeInStep = 0.2f;
constexpr float fadeOutStep = 0.1f;
constexpr float clickableAlpha = 0.01f;

// A component keeps its alpha in 8 bits, so the value read back is off by up
// to half a 255th. Fading moves in tenths: snapping each new level to the
// nearest tenth keeps the fades exactly five and ten ticks long.
float nextFadeLevel (float alpha, float step)
{
    // For example, 0.7 is read back as roughly 0.698 or 0.702; a fade-out step gives about 0.6
    // either way, which is snapped to 0.6. The clamp lets callers test for the ends with >= 1 and
    // <= 0.
    return juce::jlimit (0.0f, 1.0f, std::round ((alpha + step) * 10.0f) / 10.0f);
}

// Fine adjustment while dragging with the mouse.
constexpr double fineSensitivity = 0.01;
constexpr int fineThreshold = 0;
constexpr double fineOffset = 0.1;
} // namespace

// Multiplies the picture's vertical centre, so a factor below 1 moves the picture up and leaves
// room below it: a centre at 45 with 0.8 becomes 36.
float SliderLAF::centreFactorOf (int style)
{
    switch (style)
    {
        case 1: case 2: case 3: case 4: case 9: case 12: case 13: return 0.8f;
        case 15: case 17: return 0.75f;
        case 19: return 0.5f;
        default: return 1.0f;
    }
}

// The distance from the slider's bottom edge up to the middle of the text box, as a fraction of
// the parent's height. A larger factor puts the box higher.
float SliderLAF::textOffsetFactorOf (int style)
{
    switch (style)
    {
        case 5: case 6: case 7: case 8: case 10: case 11: return 0.015f;
        case 12: return 0.02f;
        default: return 0.0125f;
    }
}

// Only the pictures are prepared here. No slider is known yet; the first draw brings it.
SliderLAF::SliderLAF (int styleToUse)
    : style (styleToUse)
{
    loadStyleImage();
}

SliderLAF::~SliderLAF()
{
    stopTimer (fadeInTimerId);
    stopTimer (fadeOutTimerId);
    stopTimer (leaveCheckTimerId);
    // The slider keeps plain pointers to its listeners, so a slider that outlives this object must
    // lose them here.
    detach();
    frames.clear();
}

void SliderLAF::loadStyleImage()
{
    juce::Image strip;
    const auto strips = stripsOf (style);
    if (strips.frames > 0)
    {
        const auto& chosen = lit ? strips.litStrip : strips.unlitStrip;
        strip = loadEmbeddedImage (chosen.data, chosen.size);
        frameCount = strips.frames;
    }
    // For a style without a strip the image passed on is a null one, which is why the drawing code
    // checks both the frame index and the frame's validity.
    frames = cutFrames (strip, frameCount);
}

void SliderLAF::setActive (bool shouldBeLit)
{
    lit = shouldBeLit;
    loadStyleImage();
    // Before the first draw no slider is attached; the new frames are then simply used when it
    // comes.
    if (auto* slider = attachedSlider.getComponent())
        slider->repaint();
}

void SliderLAF::setShowTextBox (bool shouldShow)
{
    showTextBox = shouldShow;
    needsAttach = true;
    // An attached slider changes at once. Otherwise the raised flag makes the next draw apply the
    // style.
    if (auto* slider = attachedSlider.getComponent())
        applyTextBoxStyle (*slider);
}

void SliderLAF::applyTextBoxStyle (juce::Slider& slider)
{
    // The size passed here does not place the box, as getSliderLayout works out its bounds from
    // the parent. With a height of 90, for instance, the box height here is 0.9, cut to 0.
    if (showTextBox)
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, (int) width, (int) (height * textBoxStyleHeight));
    else
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 1, 1);
}

void SliderLAF::setGeometry (float newWidth, float newHeight, float newDrawWidth, float newDrawHeight,
                             float newCentreX, float newCentreY)
{
    width = newWidth;
    height = newHeight;
    // The defaults are derived from the width and height just stored, so those must be set first.
    // A slider of 100 by 80 with zeros for the rest gets its centre at (50, 40) and a draw size of
    // 100 by 80.
    centreX = newCentreX > 0.0f ? newCentreX : width / 2.0f;
    centreY = newCentreY > 0.0f ? newCentreY : height / 2.0f;
    drawWidth = newDrawWidth > 0.0f ? newDrawWidth : width;
    drawHeight = newDrawHeight > 0.0f ? newDrawHeight : height;
    needsAttach = true;
}

void SliderLAF::attachTo (juce::Slider& slider)
{
    attachedSlider = &slider;
    // Already registered with this slider: returning here keeps a repeated attach, as after each
    // setGeometry, from dropping and adding the listeners again.
    if (registeredSlider.getComponent() == &slider)
        return;

    detach();
    // Set a second time because detach has just cleared it.
    attachedSlider = &slider;
    slider.addListener (this);
    // The true asks for events of child components too, so hovering over the text box counts as
    // hovering over the control.
    slider.addMouseListener (this, true);
    slider.addKeyListener (this);
    registeredSlider = &slider;
}

void SliderLAF::detach()
{
    // Null when the slider was deleted first; there is then nothing to unregister from.
    if (auto* slider = registeredSlider.getComponent())
    {
        slider->removeListener (this);
        slider->removeMouseListener (this);
        slider->removeKeyListener (this);
    }
    registeredSlider = nullptr;
    attachedSlider = nullptr;
}

void SliderLAF::drawRotarySlider (juce::Graphics& g, int, int, int, int, float sliderPosProportional, float, float,
                                  juce::Slider& slider)
{
    if (needsAttach)
    {
        getSliderLayout (slider);
        attachTo (slider);
        // Must come before the hiding below: a changed style makes the slider build a new label,
        // which reaches textBox through createSliderTextBox.
        applyTextBoxStyle (slider);
        if (showTextBox)
        {
            // A fade left running from before would go on changing the alpha that is reset here.
            stopTimer (fadeInTimerId);
            stopTimer (fadeOutTimerId);
            stopTimer (leaveCheckTimerId);
            // Hidden until hovered, and like any faded-out box not clickable.
            if (auto* box = textBox.getComponent())
            {
                box->setAlpha (0.0f);
                box->setEditable (false, false, false);
            }
        }
        needsAttach = false;
    }

    // All four are zero until setGeometry has been called; the draw area then stays empty.
    if (centreX > 0.0f || centreY > 0.0f || drawWidth > 0.0f || drawHeight > 0.0f)
    {
        const float w = drawWidth;
        float h = 0.0f;
        if (! frames.isEmpty() && frames.getReference (0).isValid())
        {
            const auto& first = frames.getReference (0);
            // The height follows the frame's proportions. A 100 by 120 frame drawn 50 wide is 60
            // high; with centreY 45 and a factor of 0.8 its top lies at 36 - 30 = 6.
            h = w * ((float) first.getHeight() / (float) first.getWidth());
        }
        drawArea = { centreX - w / 2.0f, centreY * centreFactorOf (style) - h / 2.0f, w, h };
    }

    // Positions 0 to 1 cover the first to the last frame: with 161 frames, 0.5 gives round(160 *
    // 0.5) = 80.
    const int index = (int) std::roundf ((float) (frameCount - 1) * sliderPosProportional);
    if (juce::isPositiveAndBelow (index, frames.size()))
    {
        const auto& frame = frames.getReference (index);
        if (frame.isValid())
            g.drawImage (frame, drawArea, juce::RectanglePlacement::stretchToFit);
    }
}

// The slider calls this whenever it builds its value box and owns the label returned. Only a weak
// pointer is kept, so the fades act on the newest label and notice when it has gone.
juce::Label* SliderLAF::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    textBox = label;
    label->setJustificationType (juce::Justification::centred);

    // Without a parent there is nothing to scale from: keep the last height.
    if (auto* parent = slider.getParentComponent(); parent != nullptr && parent->getHeight() > 0)
        textFont.setHeight ((float) parent->getHeight() * textHeightOfParent);
    textFont.setHorizontalScale (textHorizontalScale);
    label->setFont (textFont);

    label->setColour (juce::Label::textColourId, textColour);
    label->setColour (juce::Label::textWhenEditingColourId, editingTextColour);
    label->setColour (juce::Label::backgroundColourId, backgroundColour);
    label->setColour (juce::Label::backgroundWhenEditingColourId, editingBackgroundColour);
    label->setColour (juce::Label::outlineColourId, outlineColour);
    return label;
}

// Example: a 90 by 90 slider of style 1 in a 400 by 600 parent gets a box 80 by 15. Its x is 45 -
// 40 = 5 and its y is 82 (90 - 7.5, cut) - 7 = 75, so the box lies over the lower part of the
// slider's area.
juce::Slider::SliderLayout SliderLAF::getSliderLayout (juce::Slider& slider)
{
    // Without a parent both stay 0 and the text box gets an empty size.
    int parentWidth = 0, parentHeight = 0;
    if (auto* parent = slider.getParentComponent())
    {
        parentWidth = parent->getWidth();
        parentHeight = parent->getHeight();
    }

    juce::Slider::SliderLayout layout;
    layout.sliderBounds = { 0, 0, (int) width, (int) height };

    const int boxWidth = (int) ((float) parentWidth * textBoxWidthOfParent);
    const int boxHeight = (int) ((float) parentHeight * textBoxHeightOfParent);
    const int boxX = (int) (width * 0.5f) - boxWidth / 2;
    const int boxY = (int) (height - (float) parentHeight * textOffsetFactorOf (style)) - boxHeight / 2;
    layout.textBoxBounds = { boxX, boxY, boxWidth, boxHeight };

    slider.repaint();
    return layout;
}

// Fills nothing. It is used as a hook that runs when the editor paints, to give the editor the
// box's centring and a slightly smaller, wider font.
void SliderLAF::fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor& editor)
{
    if (editor.getJustificationType() != juce::Justification::centred)
        editor.setJustification (juce::Justification::centred);

    auto font = textFont;
    font.setHeight (juce::jlimit (0.1f, 10000.0f, textFont.getHeight() * editorFontFactor));
    font.setHorizontalScale (editorHorizontalScale);

    // Applying a font repaints the editor: only do so when it changes, or
    // every paint would schedule the next one.
    if (editor.getFont() != font)
        editor.applyFontToAllText (font);
}

// Left empty so that the base class's outline is not drawn.
void SliderLAF::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&)
{
}

// Stopping the other two timers first keeps a pending leave check or a fade-out from working
// against the new fade-in.
void SliderLAF::restartFadeIn()
{
    stopTimer (fadeOutTimerId);
    stopTimer (leaveCheckTimerId);
    startTimer (fadeInTimerId, fadeInPeriodMs);
}

void SliderLAF::mouseEnter (const juce::MouseEvent&)
{
    restartFadeIn();
}

void SliderLAF::mouseMove (const juce::MouseEvent&)
{
    // A running fade-in is left alone, since restarting its timer on every move would delay its
    // ticks. When the box is already opaque, one tick clamps 1.2 to 1 and stops the timer again.
    if (! isTimerRunning (fadeInTimerId))
        restartFadeIn();
}

void SliderLAF::mouseExit (const juce::MouseEvent&)
{
    // Does not fade at once: an exit is also reported when the pointer passes from the knob to its
    // text box. The leave check looks at where the pointer really is.
    startTimer (leaveCheckTimerId, leaveCheckPeriodMs);
}

void SliderLAF::mouseDown (const juce::MouseEvent& event)
{
    auto* slider = attachedSlider.getComponent();
    if (slider == nullptr)
        return;

    // Dragging swaps to fine (velocity) mode: with Ctrl for the left button,
    // always for the right one.
    if (event.mods.isLeftButtonDown())
        slider->setVelocityModeParameters (fineSensitivity, fineThreshold, fineOffset, true,
                                           juce::ModifierKeys::ctrlModifier);
    else if (event.mods.isRightButtonDown())
        slider->setVelocityModeParameters (fineSensitivity, fineThreshold, fineOffset, true,
                                           juce::ModifierKeys::rightButtonModifier);
}

void SliderLAF::mouseUp (const juce::MouseEvent&)
{
}

void SliderLAF::mouseDrag (const juce::MouseEvent&)
{
}

void SliderLAF::mouseDoubleClick (const juce::MouseEvent&)
{
}

void SliderLAF::timerCallback (int timerID)
{
    // Both are weak pointers and either component may have been deleted since the last tick.
    auto* slider = attachedSlider.getComponent();
    auto* box = textBox.getComponent();
    if (slider == nullptr || box == nullptr || ! showTextBox)
        return;

    // A faded-out box must not catch clicks meant for the knob.
    if (box->getAlpha() >= clickableAlpha)
        box->setEditable (true, false, false);
    else
        box->setEditable (false, false, false);

    if (timerID == fadeInTimerId)
    {
        const float alpha = nextFadeLevel (box->getAlpha(), fadeInStep);
        box->setAlpha (alpha);
        if (alpha >= 1.0f)
            stopTimer (fadeInTimerId);
    }
    else if (timerID == leaveCheckTimerId)
    {
        // A box being edited stays visible after the pointer has left; the check repeats until the
        // editing ends.
        if (! slider->isMouseOver() && ! box->isMouseOver() && ! box->isBeingEdited())
        {
            // Without this stop, each later check would restart the fade-out timer.
            stopTimer (leaveCheckTimerId);
            startTimer (fadeOutTimerId, fadeOutPeriodMs);
        }
    }
    else if (timerID == fadeOutTimerId)
    {
        const float alpha = nextFadeLevel (box->getAlpha(), -fadeOutStep);
        box->setAlpha (alpha);
        if (alpha <= 0.0f)
        {
            stopTimer (fadeOutTimerId);
            // The true discards text that was typed but not confirmed, so an editor opened during
            // the fade-out does not change the value.
            box->hideEditor (true);
        }
    }
}

bool SliderLAF::keyPressed (const juce::KeyPress&, juce::Component*)
{
    // Refreshes JUCE's record of the modifier keys (Ctrl swaps the drag mode).
    juce::ModifierKeys::getCurrentModifiersRealtime();
    // Reports the key as not handled, so that it travels on to whatever else listens for it.
    return false;
}

void SliderLAF::labelTextChanged (juce::Label*)
{
}

void SliderLAF::editorShown (juce::Label*, juce::TextEditor&)
{
}

void SliderLAF::editorHidden (juce::Label*, juce::TextEditor&)
{
}

// Nothing to do: the slider repaints itself when its value changes, and that draw picks the new
// frame.
void SliderLAF::sliderValueChanged (juce::Slider*)
{
}
} // namespace LAFs
