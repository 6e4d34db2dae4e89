/*
 * Checks a look that draws toggle buttons from embedded picture strips: a button is painted into
 * an image and compared with the frames of its strip, channel by channel. LookAndButton ties one
 * look to one button, and the free functions cut strips, paint and compare. Painting also attaches
 * the look to a button, so the timer tests paint before they hand the look a mouse release. Timer
 * ticks are given by calling timerCallback by hand, except in one test that waits for the real
 * timer.
 */
#include "ButtonLAF.h"
#include "ImageCompare.h"
#include "ImageStrip.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace
{
using testart::isBlank;
// One row of the table below: a style number, the embedded strip it draws from and the number of
// frames in that strip. size is the byte count of data, not a picture size.
struct StyleCase
{
    int style;
    const char* data;
    int size;
    int frames;
};

// Covers styles 1 to 5 and 8 to 28; the numbers 0, 6, 7 and 29 are tested further down as styles
// that draw nothing. Style 17 is the one strip with four frames, which make two pairs of off and
// on. A style without a row here is passed over by the test that draws each style.
const StyleCase styleCases[] = {
    { 1, BinaryData::ICON_Close_BTN_png, BinaryData::ICON_Close_BTN_pngSize, 2 },
    { 2, BinaryData::ICON_bypass_png, BinaryData::ICON_bypass_pngSize, 2 },
    { 3, BinaryData::ICON_phase_png, BinaryData::ICON_phase_pngSize, 2 },
    { 4, BinaryData::ICON_os_png, BinaryData::ICON_os_pngSize, 2 },
    { 5, BinaryData::ICON_dual_mono_png, BinaryData::ICON_dual_mono_pngSize, 2 },
    { 8, BinaryData::PCT_flt_hicut_png, BinaryData::PCT_flt_hicut_pngSize, 2 },
    { 9, BinaryData::PCT_flt_locut_png, BinaryData::PCT_flt_locut_pngSize, 2 },
    { 10, BinaryData::PCT_shelf_low_png, BinaryData::PCT_shelf_low_pngSize, 2 },
    { 11, BinaryData::PCT_shelf_high_png, BinaryData::PCT_shelf_high_pngSize, 2 },
    { 12, BinaryData::PCT_step_png, BinaryData::PCT_step_pngSize, 2 },
    { 13, BinaryData::LED_green_png, BinaryData::LED_green_pngSize, 2 },
    { 14, BinaryData::LED_blue_png, BinaryData::LED_blue_pngSize, 2 },
    { 15, BinaryData::ICON_Punch_png, BinaryData::ICON_Punch_pngSize, 2 },
    { 16, BinaryData::ICON_state_switch_png, BinaryData::ICON_state_switch_pngSize, 2 },
    { 17, BinaryData::ICON_state_copy_png, BinaryData::ICON_state_copy_pngSize, 4 },
    { 18, BinaryData::ICON_menu_png, BinaryData::ICON_menu_pngSize, 2 },
    { 19, BinaryData::ICON_08_save_png, BinaryData::ICON_08_save_pngSize, 2 },
    { 20, BinaryData::ICON_12_save_as_png, BinaryData::ICON_12_save_as_pngSize, 2 },
    { 21, BinaryData::ICON_arrow_LEFT_png, BinaryData::ICON_arrow_LEFT_pngSize, 2 },
    { 22, BinaryData::ICON_arrow_RIGHT_png, BinaryData::ICON_arrow_RIGHT_pngSize, 2 },
    { 23, BinaryData::S_button_png, BinaryData::S_button_pngSize, 2 },
    { 24, BinaryData::BTN_meter_mode_IN_png, BinaryData::BTN_meter_mode_IN_pngSize, 2 },
    { 25, BinaryData::BTN_meter_mode_OUT_png, BinaryData::BTN_meter_mode_OUT_pngSize, 2 },
    { 26, BinaryData::PCT_hpf_hammer_mode_png, BinaryData::PCT_hpf_hammer_mode_pngSize, 2 },
    { 27, BinaryData::Q_button_png, BinaryData::Q_button_pngSize, 2 },
    { 28, BinaryData::ICONX_freq_spec_png, BinaryData::ICONX_freq_spec_pngSize, 2 },
};

juce::Array<juce::Image> framesOf (const char* data, int size, int count)
{
    // Cuts the strip straight from the embedded bytes, so the expected pictures are obtained
    // without asking the look for them.
    return cutFrames (loadEmbeddedImage (data, size), count);
}

// The button painted by its look into an image of its own size.
juce::Image paint (juce::Button& button)
{
    // The image starts out transparent, so a look that draws nothing leaves it blank.
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (image);
    // Passing false keeps the button's own alpha in force. The call runs the button's normal
    // painting, which ends in its look and so attaches the look to the button; some tests call
    // paint for that effect alone.
    button.paintEntireComponent (g, false);
    return image;
}

// Largest difference of any channel of any pixel; -1 when the sizes differ.
int maxDifference (const juce::Image& a, const juce::Image& b)
{
    // The -1 fails a check for 0 as well as a check for more than 0, so callers need not compare
    // the sizes first.
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return -1;
    int worst = 0;
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            // getPixelColour reads RGB and ARGB images alike and undoes the premultiplied alpha.
            // Alpha counts like the other channels: a pixel that is off by 3 in red and by 7 in
            // alpha raises worst to at least 7.
            const auto ca = pa.getPixelColour (x, y), cb = pb.getPixelColour (x, y);
            worst = juce::jmax (worst, std::abs (ca.getAlpha() - cb.getAlpha()), std::abs (ca.getRed() - cb.getRed()),
                                juce::jmax (std::abs (ca.getGreen() - cb.getGreen()),
                                            std::abs (ca.getBlue() - cb.getBlue())));
        }
    return worst;
}

// A frame as an ARGB image of its own (the frames of opaque strips are RGB).
juce::Image asArgb (const juce::Image& frame)
{
    return frame.convertedToFormat (juce::Image::ARGB);
}

// A single-click release at the component's origin, without modifier keys and with the press at
// the same instant. Tests pass it straight to the look's mouseUp; the button does not receive it,
// so its toggle state stays as the test has set it.
juce::MouseEvent mouseUpOn (juce::Component& component)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, {}, now, 1, false);
}

// Counts what a button reports to its listeners.
struct ButtonEvents : juce::Button::Listener
{
    void buttonClicked (juce::Button*) override { ++clicks; }
    void buttonStateChanged (juce::Button*) override { ++stateChanges; }
    int clicks = 0, stateChanges = 0;
};

// A toggle button drawn by a look, sized like one frame of its strip and
// placed with the default geometry.
struct LookAndButton
{
    // Button and geometry get the same size, and the four zeros leave the drawn size and the
    // centre to the look, so the picture fills the whole button. For an exact comparison with a
    // frame the size must be that of the frame, because any other size stretches the picture.
    LookAndButton (int style, bool blink, bool momentary, int width = 45, int height = 38)
        : look (style, blink, momentary)
    {
        button.setClickingTogglesState (true);
        button.setLookAndFeel (&look);
        button.setBounds (0, 0, width, height);
        look.setGeometry ((float) width, (float) height, 0, 0, 0, 0);
    }

    // JUCE wants a look taken off its components before it is destroyed, and can assert in debug
    // builds if one still refers to it.
    ~LookAndButton() { button.setLookAndFeel (nullptr); }

    // Declared before button, so it exists before the button is given its address and is destroyed
    // after the button.
    LAFs::ButtonLAF look;
    juce::ToggleButton button;
};
} // namespace

TEST (ButtonLAF, EachStyleDrawsFrameZeroWhenOffAndFrameOneWhenOn)
{
    for (const auto& c : styleCases)
    {
        // Puts the style number into each failure message, which would otherwise look the same for
        // all rows.
        SCOPED_TRACE (c.style);
        const auto frames = framesOf (c.data, c.size, c.frames);
        // ASSERT ends the test here if the strip was cut wrongly, because the button size and both
        // comparisons below depend on frames[0] and frames[1].
        ASSERT_EQ (frames.size(), c.frames);
        LookAndButton lb (c.style, false, false, frames[0].getWidth(), frames[0].getHeight());
        EXPECT_EQ (lb.look.getFrameCount(), c.frames);
        EXPECT_EQ (lb.look.getFrames().size(), c.frames);

        lb.button.setToggleState (false, juce::dontSendNotification);
        EXPECT_EQ (maxDifference (paint (lb.button), asArgb (frames[0])), 0);
        lb.button.setToggleState (true, juce::dontSendNotification);
        EXPECT_EQ (maxDifference (paint (lb.button), asArgb (frames[1])), 0);
    }
}

TEST (ButtonLAF, StylesWithoutAPictureDrawNothingButStillToggle)
{
    // These numbers lie in the gap of styleCases and on both sides of it, one of them negative, so
    // the look must accept styles it has no picture for.
    for (const int style : { 0, 6, 7, 29, -3 })
    {
        SCOPED_TRACE (style);
        LookAndButton lb (style, false, false);
        EXPECT_TRUE (lb.look.getOnImage().isNull());
        EXPECT_TRUE (lb.look.getOffImage().isNull());
        EXPECT_TRUE (isBlank (paint (lb.button)));

        // triggerClick only posts a message, so the message loop has to run before the toggle
        // state can change. Toggling is the button's own work and needs no picture.
        lb.button.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_TRUE (lb.button.getToggleState());
        EXPECT_TRUE (isBlank (paint (lb.button)));
    }
}

TEST (ButtonLAF, HoverAndPressDoNotChangeThePicture)
{
    // drawToggleButton is called directly below, because its last two arguments, highlighted and
    // down, normally follow from the mouse. The button is never switched on here, so it is the off
    // picture that is compared.
    LookAndButton lb (3, false, false);
    juce::Image plain (juce::Image::ARGB, 45, 38, true), pressed (juce::Image::ARGB, 45, 38, true);
    {
        juce::Graphics g (plain);
        lb.look.drawToggleButton (g, lb.button, false, false);
    }
    {
        juce::Graphics g (pressed);
        lb.look.drawToggleButton (g, lb.button, true, true);
    }
    EXPECT_EQ (maxDifference (plain, pressed), 0);
}

TEST (ButtonLAF, GeometryPlacesThePicture)
{
    // w and h are the whole area, dw and dh the drawn size, cx and cy the centre of the picture. A
    // dw of zero or less stands for the full w by h; a centre coordinate of 0, like the cx of -1,
    // stands for the middle of the area.
    struct Case
    {
        float w, h, dw, dh, cx, cy;
        juce::Rectangle<float> expected;
    };
    // The expected corner is the centre minus half the drawn size: in the second case 30 - 25 = 5
    // and 25 - 10 = 15. In the last case dw = -5 gives the full 100 by 60 and cx = -1 becomes 50,
    // so x is 0. cy = 70 is kept although the picture then reaches outside the area: y is 70 - 30
    // = 40.
    const Case cases[] = {
        { 100, 60, 0, 0, 0, 0, { 0, 0, 100, 60 } },
        { 100, 60, 50, 20, 30, 25, { 5, 15, 50, 20 } },
        { 100, 60, 0, 40, 0, 0, { 0, 0, 100, 60 } },   // no width: the height is ignored too
        { 100, 60, 40, 0, 0, 0, { 30, 30, 40, 0 } },   // a width decides for both sides
        { 100, 60, -5, 10, -1, 70, { 0, 40, 100, 60 } },
    };
    for (const auto& c : cases)
    {
        LookAndButton lb (2, false, false, 100, 60);
        lb.look.setGeometry (c.w, c.h, c.dw, c.dh, c.cx, c.cy);
        paint (lb.button);
        EXPECT_EQ (lb.look.getDrawArea(), c.expected);
    }
}

TEST (ButtonLAF, APictureIsStretchedToItsArea)
{
    const auto frames = framesOf (BinaryData::ICON_bypass_png, BinaryData::ICON_bypass_pngSize, 2);
    LookAndButton lb (2, false, false, 90, 40);
    lb.look.setGeometry (90, 40, 0, 0, 0, 0);

    juce::Image expected (juce::Image::ARGB, 90, 40, true);
    {
        juce::Graphics g (expected);
        // stretchToFit fills the rectangle without keeping the proportions. The match is exact, so
        // the look must also resample like a plain drawImage at the default quality.
        g.drawImage (frames[0], { 0.0f, 0.0f, 90.0f, 40.0f }, juce::RectanglePlacement::stretchToFit);
    }
    EXPECT_EQ (maxDifference (paint (lb.button), expected), 0);
}

// One look may serve several buttons but is attached to one of them. Drawing a further button does
// not move the attachment; the next setGeometry opens the choice again, which the second round
// shows by drawing the buttons in the opposite order.
TEST (ButtonLAF, TheFirstButtonDrawnAfterSetGeometryIsAttached)
{
    LAFs::ButtonLAF look (12, false, false);
    juce::ToggleButton first, second;
    for (auto* b : { &first, &second })
    {
        b->setLookAndFeel (&look);
        b->setBounds (0, 0, 45, 45);
    }
    look.setGeometry (45, 45, 0, 0, 0, 0);
    EXPECT_EQ (look.getAttachedButton(), nullptr);

    paint (first);
    paint (second);
    EXPECT_EQ (look.getAttachedButton(), &first);

    look.setGeometry (45, 45, 0, 0, 0, 0);
    paint (second);
    paint (first);
    EXPECT_EQ (look.getAttachedButton(), &second);

    first.setLookAndFeel (nullptr);
    second.setLookAndFeel (nullptr);
}

TEST (ButtonLAF, CopyButtonRecutsToThePairOfItsTarget)
{
    const auto frames = framesOf (BinaryData::ICON_state_copy_png, BinaryData::ICON_state_copy_pngSize, 4);
    LookAndButton lb (17, false, true, 56, 38);

    // Paints both toggle states and compares them with the given pair. The look keeps all four
    // frames whichever pair is chosen; a recut only changes which two serve as the off and on
    // images.
    auto check = [&] (int offFrame, int onFrame)
    {
        EXPECT_EQ (lb.look.getFrames().size(), 4);
        lb.button.setToggleState (false, juce::dontSendNotification);
        EXPECT_EQ (maxDifference (paint (lb.button), frames[offFrame]), 0);
        lb.button.setToggleState (true, juce::dontSendNotification);
        EXPECT_EQ (maxDifference (paint (lb.button), frames[onFrame]), 0);
    };

    check (0, 1);
    lb.look.recutFrames (true);
    check (2, 3);
    // The same target twice must keep frames 2 and 3, so a recut selects by its argument and does
    // not flip to the other pair.
    lb.look.recutFrames (true);
    check (2, 3);
    lb.look.recutFrames (false);
    check (0, 1);
}

TEST (ButtonLAF, RecutDoesNothingForOtherStyles)
{
    LookAndButton lb (16, false, false, 80, 38);
    // These copies share their pixels with the look's images, and == on juce::Image tests for that
    // sharing, not for equal pixel values. The checks below therefore demand the very same images,
    // not new ones that look alike.
    const auto off = lb.look.getOffImage(), on = lb.look.getOnImage();
    lb.look.recutFrames (true);
    EXPECT_EQ (lb.look.getFrames().size(), 2);
    EXPECT_TRUE (lb.look.getOffImage() == off);
    EXPECT_TRUE (lb.look.getOnImage() == on);
}

TEST (ButtonLAF, HoldOverlayIsDrawnOverBothStatesOfStyle26)
{
    const auto frames = framesOf (BinaryData::PCT_hpf_hammer_mode_png, BinaryData::PCT_hpf_hammer_mode_pngSize, 2);
    const auto hold = loadEmbeddedImage (BinaryData::PCT_hpf_hammer_mode_hold_png,
                                         BinaryData::PCT_hpf_hammer_mode_hold_pngSize);
    LookAndButton lb (26, false, false, 56, 84);

    for (const bool on : { false, true })
    {
        SCOPED_TRACE (on);
        lb.button.setToggleState (on, juce::dontSendNotification);
        // On the second pass this also has to take away the overlay that the first pass left
        // switched on.
        lb.look.setHoldOverlay (false);
        EXPECT_EQ (maxDifference (paint (lb.button), frames[on ? 1 : 0]), 0);

        lb.look.setHoldOverlay (true);
        juce::Image expected (juce::Image::ARGB, 56, 84, true);
        {
            juce::Graphics g (expected);
            g.drawImageAt (frames[on ? 1 : 0], 0, 0);
            g.drawImageAt (hold, 0, 0);
        }
        const auto drawn = paint (lb.button);
        EXPECT_EQ (maxDifference (drawn, expected), 0);
        // Guards the comparison above: if the hold picture had no visible pixels, expected would
        // equal the bare frame and the match would prove nothing.
        EXPECT_GT (maxDifference (drawn, frames[on ? 1 : 0]), 0);
    }
}

TEST (ButtonLAF, HoldOverlayIsIgnoredByOtherStyles)
{
    const auto frames = framesOf (BinaryData::ICON_Punch_png, BinaryData::ICON_Punch_pngSize, 2);
    LookAndButton lb (15, false, false);
    // The button is still off, so the plain frame 0 is expected although the overlay is switched
    // on.
    lb.look.setHoldOverlay (true);
    EXPECT_EQ (maxDifference (paint (lb.button), frames[0]), 0);
}

TEST (ButtonLAF, MomentaryButtonSwitchesItselfOffWithoutNotifying)
{
    for (const int delay : { 300, 100 })
    {
        SCOPED_TRACE (delay);
        LookAndButton lb (18, false, true, 46, 38);
        // A delay equal to the default is not set, so that pass checks the interval the look
        // starts with, while another value checks the setter.
        if (delay != LAFs::ButtonLAF::defaultMomentaryDelayMs)
            lb.look.setMomentaryDelayMs (delay);
        paint (lb.button); // attaches the look to the button
        ButtonEvents events;
        lb.button.addListener (&events);

        lb.button.setToggleState (true, juce::dontSendNotification); // as the click did
        // The release only starts the timer. The button stays on until the timer callback switches
        // it off.
        lb.look.mouseUp (mouseUpOn (lb.button));
        ASSERT_TRUE (lb.look.isTimerRunning (LAFs::ButtonLAF::momentaryTimerId));
        EXPECT_EQ (lb.look.getTimerInterval (LAFs::ButtonLAF::momentaryTimerId), delay);
        EXPECT_FALSE (lb.look.isTimerRunning (LAFs::ButtonLAF::blinkTimerId));
        EXPECT_TRUE (lb.button.getToggleState());

        // Called by hand, so no waiting is needed. JUCE timers repeat, so the callback must also
        // stop its own timer or it would fire again after each delay.
        lb.look.timerCallback (LAFs::ButtonLAF::momentaryTimerId);
        EXPECT_FALSE (lb.button.getToggleState());
        EXPECT_FALSE (lb.look.isTimerRunning (LAFs::ButtonLAF::momentaryTimerId));
        // Both counters at 0 show that the switch-off sends no notification; a listener could
        // otherwise take it for another click.
        EXPECT_EQ (events.clicks, 0);
        EXPECT_EQ (events.stateChanges, 0);
        // events is destroyed before lb, so the button has to let go of it first.
        lb.button.removeListener (&events);
    }
}

TEST (ButtonLAF, MomentaryButtonIsOffAfterItsDelay)
{
    LookAndButton lb (19, false, true, 56, 38);
    lb.look.setMomentaryDelayMs (100);
    paint (lb.button);
    lb.button.setToggleState (true, juce::dontSendNotification);
    // Taken before the release, so the time measured includes the whole wait of the timer.
    const auto start = juce::Time::getMillisecondCounter();
    lb.look.mouseUp (mouseUpOn (lb.button));

    // The real timer switches it off, and not at once: it is first seen off
    // no sooner than half the delay. (Nothing is checked after a pump of a
    // set length: a slow machine stretches the pump past the delay.)
    EXPECT_TRUE (lb.button.getToggleState());
    // Timer callbacks arrive through the message loop, so it has to be pumped for the switch-off
    // to happen. The limit of 2000 ms turns a timer that never fires into a failure instead of a
    // hang, and the unsigned difference stays right when the counter wraps.
    while (lb.button.getToggleState() && juce::Time::getMillisecondCounter() - start < 2000)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    EXPECT_FALSE (lb.button.getToggleState());
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 50u);
}

TEST (ButtonLAF, ButtonsWithoutTheFlagsStartNoTimer)
{
    LookAndButton lb (2, false, false);
    // Attaches the look first, so that the missing timers follow from the two false flags and not
    // from a look without a button.
    paint (lb.button);
    lb.look.mouseUp (mouseUpOn (lb.button));
    EXPECT_FALSE (lb.look.isTimerRunning (LAFs::ButtonLAF::momentaryTimerId));
    EXPECT_FALSE (lb.look.isTimerRunning (LAFs::ButtonLAF::blinkTimerId));
}

TEST (ButtonLAF, BlinkAlternatesTheOnPictureWhileTheButtonIsOn)
{
    LookAndButton lb (20, true, false, 56, 38);
    // Refers to the look's own frames, because the == checks below ask for shared pixels, which
    // frames cut separately need not have.
    const auto& frames = lb.look.getFrames();
    paint (lb.button);

    lb.button.setToggleState (true, juce::dontSendNotification);
    lb.look.mouseUp (mouseUpOn (lb.button));
    ASSERT_TRUE (lb.look.isTimerRunning (LAFs::ButtonLAF::blinkTimerId));
    EXPECT_EQ (lb.look.getTimerInterval (LAFs::ButtonLAF::blinkTimerId), LAFs::ButtonLAF::blinkPeriodMs);
    EXPECT_TRUE (lb.look.getOnImage() == frames[1]);

    // The first tick shows the off picture as the on picture, then they alternate.
    lb.look.timerCallback (LAFs::ButtonLAF::blinkTimerId);
    EXPECT_TRUE (lb.look.getOnImage() == frames[0]);
    // The button is still on; what changed is the picture that stands for on, so painting it gives
    // frame 0.
    EXPECT_EQ (maxDifference (paint (lb.button), frames[0]), 0);
    lb.look.timerCallback (LAFs::ButtonLAF::blinkTimerId);
    EXPECT_TRUE (lb.look.getOnImage() == frames[1]);
    lb.look.timerCallback (LAFs::ButtonLAF::blinkTimerId);
    EXPECT_TRUE (lb.look.getOnImage() == frames[0]);

    // A later release starts the phase again.
    lb.look.mouseUp (mouseUpOn (lb.button));
    // The last tick left frames[0] in place, so a phase that simply carried on would give
    // frames[1] here.
    lb.look.timerCallback (LAFs::ButtonLAF::blinkTimerId);
    EXPECT_TRUE (lb.look.getOnImage() == frames[0]);
}

TEST (ButtonLAF, BlinkStopsOnceTheButtonIsOffAndRestoresTheOnPicture)
{
    // Save-as: momentary and blinking. After the switch-off the blink timer
    // puts the on picture back and stops, so the next click shows it again.
    LookAndButton lb (20, true, true, 56, 38);
    const auto& frames = lb.look.getFrames();
    paint (lb.button);

    lb.button.setToggleState (true, juce::dontSendNotification);
    lb.look.mouseUp (mouseUpOn (lb.button));
    EXPECT_TRUE (lb.look.isTimerRunning (LAFs::ButtonLAF::momentaryTimerId));
    EXPECT_TRUE (lb.look.isTimerRunning (LAFs::ButtonLAF::blinkTimerId));

    // This callback has to come first: the blink callback ends the blinking only if it finds the
    // button off, and with the button still on it would swap to frames[0].
    lb.look.timerCallback (LAFs::ButtonLAF::momentaryTimerId);
    EXPECT_FALSE (lb.button.getToggleState());
    lb.look.timerCallback (LAFs::ButtonLAF::blinkTimerId);
    EXPECT_FALSE (lb.look.isTimerRunning (LAFs::ButtonLAF::blinkTimerId));
    EXPECT_TRUE (lb.look.getOnImage() == frames[1]);

    // The next click, 500 to 1000 ms later, shows the on picture.
    lb.button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (maxDifference (paint (lb.button), frames[1]), 0);
}

TEST (ButtonLAF, BlinkRestoresTheSelectedPairOfTheCopyButton)
{
    LookAndButton lb (17, true, false, 56, 38);
    paint (lb.button);
    // Chooses frames 2 and 3 before the release. The blink must then go back to frames[3]; a fixed
    // return to frame 1 would show the picture of the other target.
    lb.look.recutFrames (true);
    const auto& frames = lb.look.getFrames();
    lb.look.mouseUp (mouseUpOn (lb.button)); // the button is off
    lb.look.timerCallback (LAFs::ButtonLAF::blinkTimerId);
    EXPECT_FALSE (lb.look.isTimerRunning (LAFs::ButtonLAF::blinkTimerId));
    EXPECT_TRUE (lb.look.getOnImage() == frames[3]);
}

TEST (ButtonLAF, TimersAreSafeOnceTheButtonIsGone)
{
    // The look outlives the button here: the release comes with both flags set, and then the
    // button is detached and destroyed before either callback has run.
    LAFs::ButtonLAF look (20, true, true);
    {
        juce::ToggleButton button;
        button.setLookAndFeel (&look);
        button.setBounds (0, 0, 56, 38);
        look.setGeometry (56, 38, 0, 0, 0, 0);
        paint (button);
        button.setToggleState (true, juce::dontSendNotification);
        look.mouseUp (mouseUpOn (button));
        button.setLookAndFeel (nullptr);
    }
    EXPECT_EQ (look.getAttachedButton(), nullptr);
    // With no button left there is nothing to switch or redraw, but each callback still has to
    // leave its timer stopped.
    look.timerCallback (LAFs::ButtonLAF::momentaryTimerId);
    look.timerCallback (LAFs::ButtonLAF::blinkTimerId);
    EXPECT_FALSE (look.isTimerRunning (LAFs::ButtonLAF::momentaryTimerId));
    EXPECT_FALSE (look.isTimerRunning (LAFs::ButtonLAF::blinkTimerId));
}

TEST (ButtonLAF, ALookDestroyedBeforeItsButtonsLeavesThemWorking)
{
    juce::ToggleButton first, second;
    first.setClickingTogglesState (true);
    {
        // Held in an inner scope, so the look is destroyed while both buttons live on.
        auto look = std::make_unique<LAFs::ButtonLAF> (12, true, true);
        for (auto* b : { &first, &second })
        {
            b->setLookAndFeel (look.get());
            b->setBounds (0, 0, 45, 45);
        }
        look->setGeometry (45, 45, 0, 0, 0, 0);
        paint (first);
        // A second setGeometry lets the attachment move from first to second, so the look has been
        // attached to both buttons by the time it is destroyed.
        look->setGeometry (45, 45, 0, 0, 0, 0);
        paint (second);
        EXPECT_EQ (look->getAttachedButton(), &second);
        look->mouseUp (mouseUpOn (first));
        for (auto* b : { &first, &second })
            b->setLookAndFeel (nullptr);
    }

    // Neither button calls the destroyed look any more.
    ButtonEvents events;
    first.addListener (&events);
    // This change to on reports the first of the two clicks. The second comes from triggerClick,
    // which switches the button off again once the message loop runs. The button named second has
    // no listener and adds nothing to the count.
    first.setToggleState (true, juce::sendNotificationSync);
    second.setToggleState (true, juce::sendNotificationSync);
    first.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (events.clicks, 2);
    EXPECT_FALSE (first.getToggleState());
    first.removeListener (&events);
}
