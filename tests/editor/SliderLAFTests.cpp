/*
 * Tests LAFs::SliderLAF, which draws a rotary slider from a strip of frames, fades the slider's
 * text box in and out, and sets the slider's drag response. Most tests build a LookAndSlider, draw
 * once into an offscreen image, then read the look's state or compare pixels with a frame drawn
 * separately. Mouse and timer callbacks are called by hand, so no test waits for real time or
 * needs a pointer over a window. Drawing comes first wherever a test reads the draw area or the
 * text box. Expected strips and frame counts come from one table of styles.
 */
#include "ImageCompare.h"
#include "ImageStrip.h"
#include "SliderLAF.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace
{
using testart::samePixels;
using testart::isBlank;
// One row per style: the embedded strip or strips it draws from, and the number of frames each is
// cut into.
struct StyleCase
{
    int style;
    const char* litData;
    int litSize;
    const char* unlitData; // null for single-strip styles
    int unlitSize;
    // A count, not the highest index: 161 frames are numbered 0 to 160. A lit and an unlit strip
    // of one style share it, so a frame index stays valid when the look switches between them.
    int frames;
};

// Covers styles 1 to 20 without gaps. StylesWithoutAStripDrawNothing uses the numbers on either
// side, 0 and 21, so a new style needs a row here and a change there.
const StyleCase styleCases[] = {
    { 1, BinaryData::KB1_png, BinaryData::KB1_pngSize, nullptr, 0, 161 },
    { 2, BinaryData::KB2_png, BinaryData::KB2_pngSize, nullptr, 0, 161 },
    { 3, BinaryData::KB3_png, BinaryData::KB3_pngSize, nullptr, 0, 161 },
    { 4, BinaryData::KB4_png, BinaryData::KB4_pngSize, nullptr, 0, 161 },
    { 5, BinaryData::SL1L_png, BinaryData::SL1L_pngSize, BinaryData::SL1D_png, BinaryData::SL1D_pngSize, 92 },
    { 6, BinaryData::SL2L_png, BinaryData::SL2L_pngSize, BinaryData::SL2D_png, BinaryData::SL2D_pngSize, 82 },
    { 7, BinaryData::SL3L_png, BinaryData::SL3L_pngSize, BinaryData::SL3D_png, BinaryData::SL3D_pngSize, 72 },
    { 8, BinaryData::SL4L_png, BinaryData::SL4L_pngSize, BinaryData::SL4D_png, BinaryData::SL4D_pngSize, 72 },
    { 9, BinaryData::KS1_png, BinaryData::KS1_pngSize, nullptr, 0, 121 },
    { 10, BinaryData::SL5L_png, BinaryData::SL5L_pngSize, BinaryData::SL5D_png, BinaryData::SL5D_pngSize, 92 },
    { 11, BinaryData::SL6L_png, BinaryData::SL6L_pngSize, BinaryData::SL6D_png, BinaryData::SL6D_pngSize, 72 },
    { 12, BinaryData::SL7L_png, BinaryData::SL7L_pngSize, BinaryData::SL7D_png, BinaryData::SL7D_pngSize, 91 },
    { 13, BinaryData::KS2_png, BinaryData::KS2_pngSize, nullptr, 0, 121 },
    { 14, BinaryData::PCT_mode_png, BinaryData::PCT_mode_pngSize, nullptr, 0, 3 },
    { 15, BinaryData::KM1_png, BinaryData::KM1_pngSize, nullptr, 0, 131 },
    { 16, BinaryData::SL8L_png, BinaryData::SL8L_pngSize, BinaryData::SL8D_png, BinaryData::SL8D_pngSize, 54 },
    { 17, BinaryData::KM2_png, BinaryData::KM2_pngSize, nullptr, 0, 131 },
    { 18, BinaryData::SL9L_png, BinaryData::SL9L_pngSize, BinaryData::SL9D_png, BinaryData::SL9D_pngSize, 54 },
    { 19, BinaryData::KNB_SCRW_png, BinaryData::KNB_SCRW_pngSize, nullptr, 0, 140 },
    { 20, BinaryData::Q_zoom_png, BinaryData::Q_zoom_pngSize, nullptr, 0, 1 },
};

// Whether two images show the same pixels of the same strip.
bool sharePixels (const juce::Image& a, const juce::Image& b)
{
    // Bounds are compared as well as addresses, because two cuts of different size can begin at
    // the same pixel. Null images are turned away before BitmapData looks at their pixels.
    if (a.isNull() || b.isNull() || a.getBounds() != b.getBounds())
        return false;
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);
    // Compares addresses, not colours: equal only when both images view the same memory at the
    // same offset. Two separately decoded copies of one picture would fail, so this also checks
    // that the strip is shared between loads.
    return pa.data == pb.data;
}

// Builds an event that can be handed straight to a handler. The position also serves as the press
// position, so even a drag event reports no distance from its press; a receiver has to remember
// where its own mouseDown happened.
juce::MouseEvent mouseEvent (juce::Component& component, juce::ModifierKeys mods, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1,
                             false);
}

// A rotary slider in a parent the size of the control strip, drawn by a look
// and placed with the default geometry (the picture fills the slider's width).
struct LookAndSlider
{
    explicit LookAndSlider (int style, int width = 100, int height = 120) : look (style)
    {
        // The look sizes the text box and its font from the parent, so the numbers in
        // TextBoxLayoutAndLook depend on this size. For example, the font height there is 1378 *
        // 0.022, about 30.3.
        parent.setSize (480, 1378);
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setRange (0.0, 1.0);
        slider.setLookAndFeel (&look);
        parent.addAndMakeVisible (slider);
        slider.setBounds (10, 10, width, height);
        look.setGeometry ((float) width, (float) height, 0, 0, 0, 0);
    }

    // The slider lets go of the look before any member is destroyed. Members then go in reverse
    // order of declaration: slider, parent, look.
    ~LookAndSlider() { slider.setLookAndFeel (nullptr); }

    // What the look draws for a position proportion, in an image of the
    // slider's size.
    juce::Image draw (float proportion)
    {
        // The image starts cleared to transparent, so isBlank() on the result tells whether the
        // look drew anything.
        juce::Image image (juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
        juce::Graphics g (image);
        look.drawRotarySlider (g, 0, 0, slider.getWidth(), slider.getHeight(), proportion, 0.0f, 1.0f, slider);
        return image;
    }

    // Frame index drawn into the look's picture area.
    juce::Image expected (int index)
    {
        // Takes both the frame and the area from the look in its present state: after setActive
        // (false) this is an unlit frame. A match with draw() therefore proves the choice of
        // frame, not its placement, which PictureKeepsTheFrameAspectAndTheStyleCentreFactor
        // checks.
        juce::Image image (juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
        juce::Graphics g (image);
        g.drawImage (look.getFrames()[index], look.getDrawArea(), juce::RectanglePlacement::stretchToFit);
        return image;
    }

    // Calls the callback whether or not that timer is running, so a test can also send a tick
    // after a fade has finished.
    void tick (int timerId, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            look.timerCallback (timerId);
    }

    // Ticks the timer while it runs, twenty times at the most; returns how
    // many ticks it took to stop.
    int tickWhileRunning (int timerId)
    {
        // The limit turns a timer that never stops into a failed count of 20 instead of a hang. A
        // timer that is not running gives 0.
        int ticks = 0;
        for (; look.isTimerRunning (timerId) && ticks < 20; ++ticks)
            look.timerCallback (timerId);
        return ticks;
    }

    // Declared first so that it outlives the parent and the slider.
    LAFs::SliderLAF look;
    juce::Component parent;
    juce::Slider slider;
};
} // namespace

TEST (SliderLAF, EachStyleCutsItsStripsIntoItsFrameCount)
{
    for (const auto& c : styleCases)
    {
        SCOPED_TRACE (c.style);
        LAFs::SliderLAF look (c.style);
        const auto litFrames = cutFrames (loadEmbeddedImage (c.litData, c.litSize), c.frames);
        EXPECT_EQ (look.getFrameCount(), c.frames);
        ASSERT_EQ (look.getFrames().size(), c.frames);
        // The first and last frames together pin the cut: a wrong frame height or count would move
        // at least one of them.
        EXPECT_TRUE (sharePixels (look.getFrames()[0], litFrames[0]));
        EXPECT_TRUE (sharePixels (look.getFrames()[c.frames - 1], litFrames[c.frames - 1]));

        look.setActive (false);
        // A style with a single strip has no unlit picture, so it is expected to keep its lit
        // frames when inactive.
        const auto* data = c.unlitData != nullptr ? c.unlitData : c.litData;
        const int size = c.unlitData != nullptr ? c.unlitSize : c.litSize;
        const auto unlitFrames = cutFrames (loadEmbeddedImage (data, size), c.frames);
        ASSERT_EQ (look.getFrames().size(), c.frames);
        EXPECT_TRUE (sharePixels (look.getFrames()[c.frames - 1], unlitFrames[c.frames - 1]));
    }
}

TEST (SliderLAF, PositionChoosesTheFrame)
{
    struct Case
    {
        int style;
        float proportion;
        int frame;
    };
    // The frame is the proportion times the last index, rounded to nearest. For style 1, 0.503 *
    // 160 = 80.48 gives 80 and 0.504 * 160 = 80.64 gives 81. For the three frames of style 14,
    // halves round up: 0.25 * 2 = 0.5 gives 1 and 0.75 * 2 = 1.5 gives 2.
    const Case cases[] = {
        { 1, 0.0f, 0 }, { 1, 1.0f, 160 }, { 1, 0.5f, 80 }, { 1, 0.503f, 80 }, { 1, 0.504f, 81 },
        { 14, 0.0f, 0 }, { 14, 0.25f, 1 }, { 14, 0.75f, 2 }, { 14, 1.0f, 2 }, { 19, 1.0f, 139 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.style) + " at " + juce::String (c.proportion));
        LookAndSlider ls (c.style);
        const auto drawn = ls.draw (c.proportion);
        EXPECT_FALSE (isBlank (drawn));
        EXPECT_TRUE (samePixels (drawn, ls.expected (c.frame)));
        // Also requires a difference from the frame before; otherwise a strip of identical frames
        // would pass with any index.
        if (c.frame > 0)
        {
            EXPECT_FALSE (samePixels (drawn, ls.expected (c.frame - 1)));
        }
    }
}

TEST (SliderLAF, StylesWithoutAStripDrawNothing)
{
    for (const int style : { 0, 21, -1 })
    {
        SCOPED_TRACE (style);
        LookAndSlider ls (style);
        // An unknown style still reports 100 frames and holds 100 entries, but nothing is drawn
        // from them and the draw area has no height.
        EXPECT_EQ (ls.look.getFrameCount(), 100);
        EXPECT_EQ (ls.look.getFrames().size(), 100);
        for (const float p : { 0.0f, 0.5f, 1.0f })
            EXPECT_TRUE (isBlank (ls.draw (p)));
        EXPECT_FLOAT_EQ (ls.look.getDrawArea().getHeight(), 0.0f);
    }
}

TEST (SliderLAF, UnlitStripDrawsTheSameFrameAndSwitchingKeepsTheFrameCount)
{
    LookAndSlider ls (5, 124, 140);
    const auto litPicture = ls.draw (0.7f);
    // 91 is the last index of 92 frames: 91 * 0.7 = 63.7, which rounds to 64.
    const int frame = (int) std::roundf (91.0f * 0.7f);
    const auto unlit = cutFrames (loadEmbeddedImage (BinaryData::SL1D_png, BinaryData::SL1D_pngSize), 92);

    ls.look.setActive (false);
    const auto unlitPicture = ls.draw (0.7f);
    EXPECT_FALSE (samePixels (litPicture, unlitPicture));
    EXPECT_TRUE (sharePixels (ls.look.getFrames()[frame], unlit[frame]));
    EXPECT_TRUE (samePixels (unlitPicture, ls.expected (frame)));

    // Each pass ends inactive, as it began. A switch that added frames instead of replacing them
    // would push the count past 92.
    for (int i = 0; i < 5; ++i)
    {
        ls.look.setActive (true);
        ls.look.setActive (false);
    }
    EXPECT_EQ (ls.look.getFrames().size(), 92);
    ls.look.setActive (true);
    // Back to lit, the picture must equal the one drawn before any switching, pixel for pixel.
    EXPECT_TRUE (samePixels (ls.draw (0.7f), litPicture));
}

TEST (SliderLAF, PictureKeepsTheFrameAspectAndTheStyleCentreFactor)
{
    struct Case
    {
        int style;
        float w, h, dw, cx, cy;
        juce::Rectangle<float> expected;
    };
    // A zero dw gives the slider's width, and a zero cx or cy gives half the slider's size. The
    // vertical centre is then scaled by style: 100 * 0.8 = 80 for style 1, 35 * 0.5 = 17.5 for
    // style 19, 70 * 0.75 = 52.5 for style 15, and unscaled for style 14. The horizontal centre is
    // not scaled: for style 15, 60 - 105 / 2 = 7.5.
    const Case cases[] = {
        { 1, 177, 219, 177, 0, 100, { 0.0f, 80.0f - 89.0f, 177.0f, 178.0f } },
        { 14, 120, 50, 0, 0, 0, { 0.0f, 25.0f - 21.0f, 120.0f, 42.0f } },
        { 19, 70, 70, 70, 35, 0, { 0.0f, 17.5f - 17.0f, 70.0f, 34.0f } },
        { 15, 105, 140, 0, 60, 0, { 7.5f, 70.0f * 0.75f - 52.5f, 105.0f, 105.0f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style);
        LookAndSlider ls (c.style, (int) c.w, (int) c.h);
        // Replaces the default geometry that the constructor set; the draw that follows comes
        // before the area is read.
        ls.look.setGeometry (c.w, c.h, c.dw, 0, c.cx, c.cy);
        ls.draw (0.0f);
        const auto area = ls.look.getDrawArea();
        EXPECT_NEAR (area.getX(), c.expected.getX(), 1.0e-3);
        EXPECT_NEAR (area.getY(), c.expected.getY(), 1.0e-3);
        EXPECT_NEAR (area.getWidth(), c.expected.getWidth(), 1.0e-3);
        EXPECT_NEAR (area.getHeight(), c.expected.getHeight(), 1.0e-3);
    }
}

TEST (SliderLAF, TextBoxLayoutAndLook)
{
    LookAndSlider ls (5, 124, 140);
    ls.draw (0.0f);

    EXPECT_EQ (ls.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE (ls.slider.isTextBoxEditable());
    auto* box = ls.look.getTextBox();
    ASSERT_NE (box, nullptr);
    EXPECT_FALSE (box->isEditableOnSingleClick()); // invisible, so not clickable yet
    EXPECT_EQ (box->getParentComponent(), &ls.slider);
    EXPECT_EQ (box->getAlpha(), 0.0f);
    EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);
    EXPECT_NEAR (box->getFont().getHeight(), 1378.0f * 0.022f, 1.0e-3);
    EXPECT_NEAR (box->getFont().getHorizontalScale(), 0.8f, 1.0e-6);
    EXPECT_EQ (box->findColour (juce::Label::backgroundColourId).getARGB(), 0xa6000000u);
    EXPECT_EQ (box->findColour (juce::Label::textColourId).getARGB(), 0xffffffffu);

    // Parent 480 x 1378: box 96 x 34, centred under the slider, 1378 * 0.015 above its bottom.
    const auto layout = ls.look.getSliderLayout (ls.slider);
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, 0, 124, 140));
    // Worked through: 140 - 20.67 = 119.33, cut to 119, less half the box height gives a top of
    // 102. The left edge is 62 - 48 = 14.
    EXPECT_EQ (layout.textBoxBounds, juce::Rectangle<int> (62 - 48, (int) (140 - 1378 * 0.015f) - 17, 96, 34));

    // Changing the text box style makes juce::Slider delete and rebuild its label, so box must not
    // be used from here on; the lines below ask getTextBox() again.
    ls.look.setShowTextBox (false);
    EXPECT_EQ (ls.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (ls.look.getTextBox(), nullptr);
    ls.look.setShowTextBox (true);
    EXPECT_EQ (ls.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    ASSERT_NE (ls.look.getTextBox(), nullptr);
    ls.draw (0.0f);
    EXPECT_EQ (ls.look.getTextBox()->getAlpha(), 0.0f);
}

TEST (SliderLAF, TextBoxFadesInOnHoverAndOutAfterLeaving)
{
    LookAndSlider ls (1, 177, 219);
    ls.draw (0.5f);
    auto* box = ls.look.getTextBox();
    ASSERT_NE (box, nullptr);
    ASSERT_EQ (box->getAlpha(), 0.0f);

    ls.look.mouseEnter (mouseEvent (ls.slider, {}, { 50, 50 }));
    EXPECT_TRUE (ls.look.isTimerRunning (LAFs::SliderLAF::fadeInTimerId));
    EXPECT_EQ (ls.look.getTimerInterval (LAFs::SliderLAF::fadeInTimerId), 25);
    // The fade-in stops itself on its fifth tick, 125 ms at this interval; the fade-out below
    // takes ten ticks of 50 ms, half a second.
    EXPECT_EQ (ls.tickWhileRunning (LAFs::SliderLAF::fadeInTimerId), 5);
    EXPECT_EQ (box->getAlpha(), 1.0f);

    // Leaving: the leave check hands over to the fade-out, which takes ten ticks.
    ls.look.mouseExit (mouseEvent (ls.slider, {}, { 500, 500 }));
    EXPECT_TRUE (ls.look.isTimerRunning (LAFs::SliderLAF::leaveCheckTimerId));
    ls.tick (LAFs::SliderLAF::leaveCheckTimerId);
    EXPECT_FALSE (ls.look.isTimerRunning (LAFs::SliderLAF::leaveCheckTimerId));
    EXPECT_TRUE (ls.look.isTimerRunning (LAFs::SliderLAF::fadeOutTimerId));
    EXPECT_EQ (ls.look.getTimerInterval (LAFs::SliderLAF::fadeOutTimerId), 50);
    EXPECT_EQ (ls.tickWhileRunning (LAFs::SliderLAF::fadeOutTimerId), 10);
    EXPECT_EQ (box->getAlpha(), 0.0f);

    // Coming back during a fade-out stops it and fades in again.
    ls.look.mouseExit (mouseEvent (ls.slider, {}, { 500, 500 }));
    ls.tick (LAFs::SliderLAF::leaveCheckTimerId);
    // A move is enough to bring the box back; no new mouseEnter is needed.
    ls.look.mouseMove (mouseEvent (ls.slider, {}, { 50, 50 }));
    EXPECT_FALSE (ls.look.isTimerRunning (LAFs::SliderLAF::fadeOutTimerId));
    EXPECT_TRUE (ls.look.isTimerRunning (LAFs::SliderLAF::fadeInTimerId));
}

TEST (SliderLAF, TextBoxBeingEditedStaysAndAFadedBoxIsNotClickable)
{
    LookAndSlider ls (9, 100, 125);
    ls.draw (0.0f);
    auto* box = ls.look.getTextBox();
    ASSERT_NE (box, nullptr);

    // Faded out: a tick leaves it not editable at all.
    ls.tick (LAFs::SliderLAF::leaveCheckTimerId);
    EXPECT_FALSE (box->isEditableOnSingleClick());
    EXPECT_FALSE (box->isEditableOnDoubleClick());

    ls.look.mouseEnter (mouseEvent (ls.slider, {}, { 50, 50 }));
    ls.tick (LAFs::SliderLAF::fadeInTimerId, 5);
    // A sixth tick, sent to a box that has already faded in. From then on a single click opens the
    // editor, and losing focus keeps the typed text.
    ls.tick (LAFs::SliderLAF::fadeInTimerId);
    EXPECT_TRUE (box->isEditableOnSingleClick());
    EXPECT_FALSE (box->isEditableOnDoubleClick());
    EXPECT_FALSE (box->doesLossOfFocusDiscardChanges());

    box->showEditor();
    ASSERT_TRUE (box->isBeingEdited());
    ls.look.mouseExit (mouseEvent (ls.slider, {}, { 500, 500 }));
    // While the editor is open, the leave check keeps running instead of handing over to the
    // fade-out, however many ticks pass.
    ls.tick (LAFs::SliderLAF::leaveCheckTimerId, 3);
    EXPECT_TRUE (ls.look.isTimerRunning (LAFs::SliderLAF::leaveCheckTimerId));
    EXPECT_FALSE (ls.look.isTimerRunning (LAFs::SliderLAF::fadeOutTimerId));
    EXPECT_EQ (box->getAlpha(), 1.0f);

    // Editor styling: centred, the box's font at 0.95 of its height.
    if (auto* editor = box->getCurrentTextEditor())
    {
        juce::Image image (juce::Image::ARGB, 50, 20, true);
        juce::Graphics g (image);
        // The editor's font and justification are read after this call, which must itself paint
        // nothing: the image has to stay transparent.
        ls.look.fillTextEditorBackground (g, 50, 20, *editor);
        EXPECT_EQ (editor->getJustificationType(), juce::Justification::centred);
        EXPECT_NEAR (editor->getFont().getHeight(), ls.look.getTextFont().getHeight() * 0.95f, 1.0e-3);
        EXPECT_TRUE (isBlank (image));
    }

    // Once editing ends the box fades out and the editor is closed.
    box->hideEditor (false);
    ls.tick (LAFs::SliderLAF::leaveCheckTimerId);
    EXPECT_TRUE (ls.look.isTimerRunning (LAFs::SliderLAF::fadeOutTimerId));
}

TEST (SliderLAF, RightDragOrCtrlLeftDragIsFine)
{
    struct Case
    {
        juce::ModifierKeys mods;
        bool fine;
    };
    const Case cases[] = {
        { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), false },
        { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier), true },
        { juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mods.getRawFlags());
        LookAndSlider ls (1, 177, 219);
        ls.draw (0.0f);
        ls.slider.setValue (0.5, juce::dontSendNotification);

        const auto down = mouseEvent (ls.slider, c.mods, { 80, 100 });
        // Calling a handler directly does not reach the slider's mouse listeners, so the look is
        // given the press separately. It comes after the slider, the order JUCE uses for a
        // component and its listeners, and before the drag that depends on the settings.
        ls.slider.mouseDown (down);
        ls.look.mouseDown (down);
        EXPECT_NEAR (ls.slider.getVelocitySensitivity(), 0.01, 1.0e-12);
        EXPECT_EQ (ls.slider.getVelocityThreshold(), 0);
        EXPECT_NEAR (ls.slider.getVelocityOffset(), 0.1, 1.0e-12);
        EXPECT_TRUE (ls.slider.getVelocityModeIsSwappable());

        ls.slider.mouseDrag (mouseEvent (ls.slider, c.mods, { 80, 80 }));
        ls.slider.mouseUp (mouseEvent (ls.slider, c.mods, { 80, 80 }));
        // The main mouse source is shared by the whole process, and a velocity drag can switch it
        // to unbounded movement. Turning that off keeps one case from affecting the next.
        juce::Desktop::getInstance().getMainMouseSource().enableUnboundedMouseMovement (false);
        const double moved = ls.slider.getValue() - 0.5;
        if (c.fine)
            EXPECT_LT (std::abs (moved), 0.01);
        else
            EXPECT_NEAR (moved, 20.0 / 250.0, 1.0e-3);
    }
}

TEST (SliderLAF, MiddleButtonLeavesTheDragSettingsAlone)
{
    LookAndSlider ls (1);
    ls.draw (0.0f);
    ls.look.mouseDown (mouseEvent (ls.slider, juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier), {}));
    // 1.0 is the sensitivity a new juce::Slider starts with; a left or right press would have made
    // it 0.01.
    EXPECT_NEAR (ls.slider.getVelocitySensitivity(), 1.0, 1.0e-12);
}

TEST (SliderLAF, KeysAreNeverConsumed)
{
    LookAndSlider ls (1);
    // Returning false lets JUCE offer the key to other listeners and to parent components.
    EXPECT_FALSE (ls.look.keyPressed (juce::KeyPress ('a'), &ls.slider));
}

TEST (SliderLAF, LookMayGoBeforeItsSlider)
{
    auto look = std::make_unique<LAFs::SliderLAF> (2);
    juce::Component parent;
    parent.setSize (480, 1378);
    juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxBelow);
    slider.setLookAndFeel (look.get());
    parent.addAndMakeVisible (slider);
    slider.setBounds (0, 0, 155, 192);
    look->setGeometry (155, 192, 0, 0, 0, 0);
    {
        juce::Image image (juce::Image::ARGB, 155, 192, true);
        juce::Graphics g (image);
        // Painting through the slider, not through the look directly, is what attaches the look
        // here, as the check of getAttachedSlider() below shows.
        slider.paintEntireComponent (g, false);
        EXPECT_FALSE (isBlank (image));
    }
    EXPECT_EQ (look->getAttachedSlider(), &slider);
    // Starts a fade-in, so the look is destroyed with a fade under way.
    look->mouseEnter (mouseEvent (slider, {}, { 10, 10 }));

    // The slider must drop the look before the look is destroyed, since JUCE does not allow a
    // LookAndFeel to be deleted while a component still uses it.
    slider.setLookAndFeel (nullptr);
    look.reset();
    // Changing the value and painting again would call into the destroyed look if it were still
    // registered with the slider. Reaching the end without a crash is the result being tested.
    slider.setValue (0.3);
    juce::Image image (juce::Image::ARGB, 155, 192, true);
    juce::Graphics g (image);
    slider.paintEntireComponent (g, false);
    SUCCEED();
}
