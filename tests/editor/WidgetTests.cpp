/*
 * Tests the slider, the toggle button and the level meter by setting their fields and calling
 * their hit tests, paint methods and timer callbacks directly. Slider and button are checked for
 * which pixels they claim and for leaving the drawing to the look-and-feel. The slider also takes
 * over a pending interval at its next snap. The meter reads its four level functions at each
 * refresh tick, and the tests fire its hold timers by hand, so peak hold and fall are checked tick
 * by tick rather than by the clock.
 */
#include "IOMeter.h"
#include "MSlider.h"
#include "MToggleButton.h"
#include "PluginProcessor.h"
#include "RepaintCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// A pixel in the component's own coordinates and whether the hit test should claim it.
struct PointCase
{
    int x, y;
    bool hits;
};

//==============================================================================
TEST (MSlider, DefaultsAndNameMatchTheControl)
{
    MSlider slider ("ov_q738_eq1gain_sldr");
    EXPECT_EQ (slider.getName(), "ov_q738_eq1gain_sldr");
    EXPECT_EQ (slider.hitShape, MSlider::wholeBounds);
    // Hit areas are fractions of the bounds, so this default covers the whole control at any size.
    EXPECT_EQ (slider.hitRect, juce::Rectangle<float> (0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ (slider.extraRectFractions, juce::Rectangle<float> (0.1f, 0.8f, 0.8f, 0.2f));
    // A negative value means that no interval is pending.
    EXPECT_FLOAT_EQ (slider.pendingInterval, -1.0f);

    slider.setSize (40, 30);
    // The two opposite corner pixels and the middle. (39, 29) is the last pixel of a 40 x 30
    // control.
    for (auto p : { juce::Point<int> (0, 0), juce::Point<int> (39, 29), juce::Point<int> (20, 15) })
        EXPECT_TRUE (slider.hitTest (p.x, p.y));

    slider.hitShape = 3;  // not a shape: the whole bounds
    EXPECT_TRUE (slider.hitTest (0, 0));
}

TEST (MSlider, RectangleShapeIsHalfOpen)
{
    MSlider slider ("s");
    slider.setSize (100, 50);
    slider.hitShape = MSlider::rectangle;
    // On 100 x 50 this is x from 10 to 80 and y from 10 to 40. The left and top edges belong to
    // it, the right and bottom ones do not: 79 hits and 80 misses.
    slider.hitRect = { 0.1f, 0.2f, 0.7f, 0.6f };

    const PointCase cases[] = { { 10, 10, true }, { 79, 39, true }, { 9, 10, false },
                                { 80, 20, false }, { 50, 40, false }, { 50, 9, false } };
    for (const auto& c : cases)
        EXPECT_EQ (slider.hitTest (c.x, c.y), c.hits) << c.x << ", " << c.y;
}

TEST (MSlider, CircleRadiusUsesWholeHalves)
{
    // 101 x 51: the whole halves are 50 and 25, so the radius is 25, not 25.5;
    // the centre itself is not rounded (50.5, 25.5).
    MSlider slider ("s");
    slider.setSize (101, 51);
    slider.hitShape = MSlider::circle;
    // The centre is given in half sizes, so 1.0 is the middle of the control and 2.0 would be its
    // far edge.
    slider.circleCentreX = 1.0f;
    slider.circleCentreY = 1.0f;
    slider.circleRadius = 1.0f;
    // Emptied so that a hit can come from the circle alone.
    slider.extraRectFractions = {};

    EXPECT_TRUE (slider.hitTest (68, 8));   // 24.7 px from the centre
    EXPECT_FALSE (slider.hitTest (68, 7));  // 25.5 px: outside 25, inside 25.5
    EXPECT_FALSE (slider.hitTest (20, 25)); // 30.5 px: the smaller half decides
}

TEST (MSlider, CircleFallsBackToTheExtraRectangle)
{
    MSlider slider ("s");
    slider.setSize (100, 60);
    slider.hitShape = MSlider::circle;
    slider.circleCentreX = 1.0f;
    slider.circleCentreY = 0.5f;  // (50, 15)
    slider.circleRadius = 0.2f;   // 30 x 0.2 = 6 px

    // The circle includes its edge: (56, 15) is exactly 6 px from the centre and hits, (57, 15) is
    // 7 px away and misses. The other points test the default extra rectangle, x 10 to 90 and y 48
    // to 60, which is half-open, so 89 hits and 90 misses.
    const PointCase cases[] = { { 50, 15, true }, { 56, 15, true }, { 57, 15, false },
                                { 10, 48, true }, { 89, 59, true }, { 9, 50, false }, { 90, 50, false },
                                { 50, 47, false } };
    for (const auto& c : cases)
        EXPECT_EQ (slider.hitTest (c.x, c.y), c.hits) << c.x << ", " << c.y;

    // The hit test leaves the rectangle it worked out, in pixels, in this field.
    EXPECT_EQ (slider.extraRect, juce::Rectangle<float> (10.0f, 48.0f, 80.0f, 12.0f));

    // The extra rectangle follows the size at the next hit test.
    slider.setSize (200, 60);
    // Called for its effect on extraRect; the result does not matter here.
    slider.hitTest (0, 0);
    EXPECT_EQ (slider.extraRect, juce::Rectangle<float> (20.0f, 48.0f, 160.0f, 12.0f));
}

TEST (MSlider, CurveBandIsTwentyPixelsWideAtEverySize)
{
    // Variant 0 passes (0.4125, 0.4125) of the bounds at its middle, where the
    // curve runs nearly vertically.
    for (const int size : { 200, 400 })
    {
        MSlider slider ("s");
        slider.setSize (size, size);
        slider.hitShape = MSlider::curveBand;
        slider.curveVariant = 0;
        // The point on the curve in pixels, 165 for size 400. The offsets below stay the same at
        // both sizes, which is what shows that the band does not grow with the control.
        const auto mid = juce::roundToInt (0.4125 * size);

        EXPECT_TRUE (slider.hitTest (mid, mid)) << size;
        // Half of twenty pixels is 10 to each side. Testing at 8 and 13 leaves room for the
        // curve's slight slant and for rounding the point to whole pixels.
        EXPECT_TRUE (slider.hitTest (mid + 8, mid)) << size;
        EXPECT_TRUE (slider.hitTest (mid - 8, mid)) << size;
        EXPECT_FALSE (slider.hitTest (mid + 13, mid)) << size;
        EXPECT_FALSE (slider.hitTest (mid - 13, mid)) << size;

        // Far from the curve, only the extra rectangle hits.
        EXPECT_FALSE (slider.hitTest (size / 20, size / 2)) << size;
        // The middle of the bottom row, inside the default extra rectangle, which takes the lowest
        // fifth of the height.
        EXPECT_TRUE (slider.hitTest (size / 2, size - 1)) << size;
    }
}

TEST (MSlider, CurveVariantsFollowTheirCurves)
{
    // The start points of the three curves, nudged inside the bounds.
    struct Case
    {
        int variant;
        float fx, fy;
    };
    // On 200 x 200 these are the pixels (160, 12), (40, 12) and (20, 32).
    const Case cases[] = { { 0, 0.8f, 0.06f }, { 1, 0.2f, 0.06f }, { 2, 0.1f, 0.16f } };

    for (const auto& c : cases)
    {
        MSlider slider ("s");
        slider.setSize (200, 200);
        slider.hitShape = MSlider::curveBand;
        // With the extra rectangle emptied, a hit can come from the curve band alone.
        slider.extraRectFractions = {};
        const auto x = juce::roundToInt (c.fx * 200.0f), y = juce::roundToInt (c.fy * 200.0f);

        // The same slider goes through all three variants with its size unchanged, so a band kept
        // from the previous variant would give wrong hits. Each point must hit with its own
        // variant and miss with the other two.
        for (int v = 0; v < 3; ++v)
        {
            slider.curveVariant = v;
            EXPECT_EQ (slider.hitTest (x, y), v == c.variant) << "point of " << c.variant << ", variant " << v;
        }
    }
}

TEST (MSlider, CurveShapeWithoutCurveHitsOnlyTheExtraRectangle)
{
    // The variants with a curve are 0 to 2; these are the values just outside that range at either
    // end.
    for (const int variant : { 3, -1 })
    {
        MSlider slider ("s");
        slider.setSize (120, 80);
        slider.hitShape = MSlider::curveBand;
        slider.curveVariant = variant;
        EXPECT_TRUE (slider.getCurveBand().isEmpty());

        for (int y = 0; y < 80; y += 3)
            for (int x = 0; x < 120; x += 3)
            {
                // The default fractions on 120 x 80: x from 12 to 108 and y from 64 to 80.
                const bool inExtra = x >= 12 && x < 108 && y >= 64 && y < 80;
                // ASSERT ends the test at the first wrong pixel. The grid has 40 x 27 points for
                // each variant, and EXPECT would report each wrong one.
                ASSERT_EQ (slider.hitTest (x, y), inExtra) << variant << ": " << x << ", " << y;
            }
    }
}

TEST (MSlider, PendingIntervalIsAppliedAtTheNextSnap)
{
    MSlider slider ("s");
    slider.setRange (-12.0, 12.0, 0.1);
    // Set so that the test can see that a new interval keeps the skew as well as the ends of the
    // range.
    slider.setSkewFactor (0.5);
    slider.setValue (3.0);

    // None pending: the range is kept, the attempted value passes unchanged.
    EXPECT_DOUBLE_EQ (slider.snapValue (1.234, juce::Slider::absoluteDrag), 1.234);
    EXPECT_DOUBLE_EQ (slider.getInterval(), 0.1);

    slider.pendingInterval = 2.0f;
    EXPECT_DOUBLE_EQ (slider.getInterval(), 0.1);  // not before a gesture
    // This call takes over the pending interval, yet still returns the attempted value as it was.
    // The drag mode makes no difference: notDragging applies it too.
    EXPECT_DOUBLE_EQ (slider.snapValue (1.234, juce::Slider::notDragging), 1.234);
    EXPECT_DOUBLE_EQ (slider.getInterval(), 2.0);
    EXPECT_DOUBLE_EQ (slider.getMinimum(), -12.0);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 12.0);
    EXPECT_DOUBLE_EQ (slider.getSkewFactor(), 0.5);
    EXPECT_FLOAT_EQ (slider.pendingInterval, 2.0f);  // stays set

    // A value set afterwards lands on the new steps.
    slider.setValue (slider.snapValue (5.1, juce::Slider::absoluteDrag));
    // Steps count from the minimum: 5.1 is 17.1 above -12, or 8.55 steps of 2, which rounds to 9
    // steps and so to 6.
    EXPECT_DOUBLE_EQ (slider.getValue(), 6.0);
}

TEST (MSlider, PendingIntervalEqualToTheCurrentOneChangesNothing)
{
    // A range with its own snapping, like the one a parameter attachment
    // gives: re-setting the range would replace it.
    MSlider slider ("s");
    // Linear conversions both ways, and a snap function that rounds to whole numbers and takes no
    // notice of the interval. That makes it easy to tell from JUCE's own snapping to interval
    // steps.
    juce::NormalisableRange<double> range (
        0.0, 10.0, [] (double s, double e, double p) { return s + p * (e - s); },
        [] (double s, double e, double v) { return (v - s) / (e - s); },
        [] (double, double, double v) { return std::round (v); });
    range.interval = 0.5;
    slider.setNormalisableRange (range);

    // The first equals the current interval and the negative ones mean none pending, so none of
    // them may touch the range.
    for (const float pending : { 0.5f, -1.0f, -3.0f })
    {
        slider.pendingInterval = pending;
        slider.snapValue (4.0, juce::Slider::absoluteDrag);
        // The range's own function takes 4.3 to 4.0. If the range had been set again with plain
        // steps of 0.5, the result would be 4.5.
        EXPECT_DOUBLE_EQ (slider.getNormalisableRange().snapToLegalValue (4.3), 4.0) << pending;
        EXPECT_DOUBLE_EQ (slider.getInterval(), 0.5) << pending;
    }
}

TEST (MSlider, ScrollingAppliesThePendingInterval)
{
    MSlider slider ("s");
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setSize (60, 60);
    // Starts with a fine step of 0.01, so that the pending step of 1 is clearly a different one.
    slider.setRange (0.0, 10.0, 0.01);
    slider.setValue (5.0);
    slider.pendingInterval = 1.0f;

    // The braces set the remaining fields to zero or false, so the wheel is neither reversed nor
    // inertial.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    // Built by hand at the middle of the 60 x 60 slider, with empty modifiers, so no button or key
    // counts as held.
    const juce::MouseEvent event (source, { 30.0f, 30.0f }, {}, juce::MouseInputSource::defaultPressure,
                                  0.0f, 0.0f, 0.0f, 0.0f, &slider, &slider, juce::Time::getCurrentTime(),
                                  { 30.0f, 30.0f }, juce::Time::getCurrentTime(), 0, false);
    slider.mouseWheelMove (event, wheel);

    EXPECT_DOUBLE_EQ (slider.getInterval(), 1.0);
    // How far the wheel moves the value is left open. It only has to land on a whole number, which
    // is a step of the new interval counted from 0.
    EXPECT_DOUBLE_EQ (slider.getValue(), std::round (slider.getValue()));
}

TEST (MSlider, PaintsThroughTheLookAndFeel)
{
    // Counts the calls and keeps the arguments without drawing anything, so whatever appears in
    // the image comes from the slider itself.
    struct SpyLook : juce::LookAndFeel_V4
    {
        void drawRotarySlider (juce::Graphics&, int, int, int, int, float pos, float start, float end,
                               juce::Slider&) override
        {
            ++rotary;
            proportion = pos;
            angles = { start, end };
        }
        void drawLinearSlider (juce::Graphics&, int, int, int, int, float, float, float,
                               juce::Slider::SliderStyle, juce::Slider&) override
        {
            ++linear;
        }
        int rotary = 0, linear = 0;
        // Outside the range 0 to 1 of a real position, so a call that never came is noticed.
        float proportion = -1.0f;
        // Start angle in x and end angle in y, so both can be compared at once.
        juce::Point<float> angles;
    } look;

    MSlider slider ("s");
    slider.setLookAndFeel (&look);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setRotaryParameters (1.0f, 5.0f, true);
    slider.setRange (0.0, 4.0);
    slider.setValue (1.0);
    slider.setSize (50, 50);

    juce::Image image (juce::Image::ARGB, 50, 50, true);
    {
        juce::Graphics g (image);
        slider.paint (g);
    }
    EXPECT_EQ (look.rotary, 1);
    // Value 1 in the range 0 to 4 is a quarter of the way.
    EXPECT_FLOAT_EQ (look.proportion, 0.25f);
    EXPECT_EQ (look.angles, juce::Point<float> (1.0f, 5.0f));

    // The bar style is painted over the same image, which is still clear because the look draws
    // nothing.
    slider.setSliderStyle (juce::Slider::LinearBar);
    {
        juce::Graphics g (image);
        slider.paint (g);
    }
    EXPECT_EQ (look.linear, 1);

    // Nothing but the look draws: no outline around the bar.
    for (int i = 0; i < 50; ++i)
    {
        // The top row and the left column are enough to show an outline, which would run along all
        // four sides.
        ASSERT_EQ (image.getPixelAt (i, 0).getAlpha(), 0);
        ASSERT_EQ (image.getPixelAt (0, i).getAlpha(), 0);
    }

    slider.setSliderStyle (juce::Slider::IncDecButtons);
    {
        juce::Graphics g (image);
        slider.paint (g);
    }
    // With the button style neither drawing method is called, so both counts stay at 1.
    EXPECT_EQ (look.rotary, 1);
    EXPECT_EQ (look.linear, 1);
    // The look is detached before the locals are destroyed, as JUCE expects a look-and-feel not to
    // go away while a component still uses it.
    slider.setLookAndFeel (nullptr);
}

//==============================================================================
TEST (MToggleButton, HitAreaIsHalfOpenFractionsOfTheBounds)
{
    MToggleButton button;
    button.setSize (40, 80);
    EXPECT_EQ (button.hitArea, juce::Rectangle<float> (0.0f, 0.0f, 1.0f, 1.0f));
    // The first and the last pixel of the 40 x 80 button: the default area covers all of it.
    EXPECT_TRUE (button.hitTest (0, 0));
    EXPECT_TRUE (button.hitTest (39, 79));

    button.hitArea = { 0.25f, 0.5f, 0.5f, 0.25f };  // pixels 10..30 x 40..60
    const PointCase cases[] = { { 10, 40, true }, { 29, 59, true }, { 9, 40, false },
                                { 30, 50, false }, { 20, 60, false }, { 20, 39, false } };
    for (const auto& c : cases)
        EXPECT_EQ (button.hitTest (c.x, c.y), c.hits) << c.x << ", " << c.y;
}

TEST (MToggleButton, PaintsThroughTheLookAndFeel)
{
    struct SpyLook : juce::LookAndFeel_V4
    {
        void drawToggleButton (juce::Graphics&, juce::ToggleButton& b, bool highlighted, bool down) override
        {
            ++calls;
            lastHighlighted = highlighted;
            lastDown = down;
            lastToggle = b.getToggleState();
        }
        int calls = 0;
        // The start values are the opposite of what the test expects, so they must have been
        // overwritten by a call to pass.
        bool lastHighlighted = true, lastDown = true, lastToggle = false;
    } look;

    MToggleButton button;
    button.setLookAndFeel (&look);
    button.setSize (20, 20);
    // Sets the state without telling listeners; the painting must pass it on to the look through
    // the button.
    button.setToggleState (true, juce::dontSendNotification);

    juce::Image image (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (image);
    button.paintEntireComponent (g, false);

    EXPECT_EQ (look.calls, 1);
    EXPECT_FALSE (look.lastHighlighted);
    EXPECT_FALSE (look.lastDown);
    EXPECT_TRUE (look.lastToggle);
    // Detaches the look before the locals are destroyed, as in the slider test.
    button.setLookAndFeel (nullptr);
}

//==============================================================================
// A meter over four adjustable levels.
struct MeterRig
{
    // Well under the meter's floor of -60 dB, so a side that a test leaves alone reads as silence.
    float inRms = -100.0f, inPeak = -100.0f, outRms = -100.0f, outPeak = -100.0f;

    std::unique_ptr<IOMeter> make()
    {
        // The functions capture this, so the rig must outlive the meter and must not be moved.
        // Tests change the fields after make, and the next tick reads the new values.
        return std::make_unique<IOMeter> ([this] { return inRms; }, [this] { return inPeak; },
                                          [this] { return outRms; }, [this] { return outPeak; });
    }
};

// Runs the refresh callback directly, without time passing. A hold timer therefore does not run
// out during these ticks; a test that wants it to end calls its callback itself.
void tick (IOMeter& meter, int times = 1)
{
    for (int i = 0; i < times; ++i)
        meter.timerCallback (IOMeter::refreshTimerId);
}

TEST (IOMeter, StartsReleasedAtTheFloorWithItsRefreshTimer)
{
    MeterRig rig;
    auto meter = rig.make();
    EXPECT_TRUE (meter->isTimerRunning (IOMeter::refreshTimerId));
    EXPECT_EQ (meter->getTimerInterval (IOMeter::refreshTimerId), 50);
    EXPECT_FALSE (meter->isTimerRunning (IOMeter::inputHoldTimerId));
    EXPECT_FALSE (meter->isTimerRunning (IOMeter::outputHoldTimerId));
    EXPECT_TRUE (meter->inputReleased);
    EXPECT_TRUE (meter->outputReleased);
    // The stored level starts below the scale, while the shown one starts at the floor of the
    // scale.
    EXPECT_FLOAT_EQ (meter->inputRmsDb, -100.0f);
    EXPECT_FLOAT_EQ (meter->inputRmsShown.getCurrentValue(), -60.0f);
    EXPECT_FLOAT_EQ (meter->outputRmsShown.getTargetValue(), -60.0f);
    EXPECT_EQ (meter->getOutputText(), "-60.0");
    EXPECT_EQ (meter->getInputText(), "-60.0");
}

TEST (IOMeter, ReadingsAreLimitedAndColouredByThePeak)
{
    struct Case
    {
        float level;
        const char* peakText;
        const char* rmsText;  // level + 3 dB, limited
        bool red;
    };
    // Limits are -60 and 12 dB. For the RMS text 3 dB are added first: -12.34 becomes -9.34 and
    // shows as -9.3, while 20 becomes 23 and shows as 12.0. Red starts at a peak of exactly 0 dB,
    // so -0.1 is still white. A reading that is not a number counts as silence.
    const Case cases[] = {
        { 20.0f, "12.0", "12.0", true },      { -100.0f, "-60.0", "-60.0", false },
        { 0.0f, "0.0", "3.0", true },         { -0.1f, "-0.1", "2.9", false },
        { -12.34f, "-12.3", "-9.3", false },  { std::nanf (""), "-60.0", "-60.0", false },
    };

    for (const auto& c : cases)
    {
        // A new meter for each case: the RMS reading holds its highest value, so the 12.0 of the
        // first case would still stand in the second.
        MeterRig rig;
        rig.inRms = rig.inPeak = rig.outRms = rig.outPeak = c.level;
        auto meter = rig.make();
        tick (*meter);

        // Switching the mode needs no further tick, as the texts are made when asked for. The
        // colour follows the peak in both modes.
        for (const int mode : { IOMeter::showPeak, IOMeter::showRms })
        {
            meter->displayMode = mode;
            const auto expected = mode == IOMeter::showPeak ? c.peakText : c.rmsText;
            EXPECT_EQ (meter->getOutputText(), expected) << c.level << " mode " << mode;
            EXPECT_EQ (meter->getInputText(), expected) << c.level << " mode " << mode;
            EXPECT_EQ (meter->getOutputColour(), c.red ? juce::Colour (0xffff0000) : juce::Colours::white);
            EXPECT_EQ (meter->getInputColour(), c.red ? juce::Colour (0xffff0000) : juce::Colours::white);
        }
    }
}

TEST (IOMeter, SidesAreIndependent)
{
    MeterRig rig;
    rig.outPeak = 1.0f;
    rig.inPeak = -20.0f;
    rig.outRms = -9.0f;
    rig.inRms = -30.0f;
    auto meter = rig.make();
    tick (*meter);

    EXPECT_EQ (meter->getOutputText(), "1.0");
    EXPECT_EQ (meter->getInputText(), "-20.0");
    EXPECT_EQ (meter->getOutputColour(), juce::Colour (0xffff0000));
    EXPECT_EQ (meter->getInputColour(), juce::Colours::white);
    // The first reading lies above the floor of -60, so it shows at once, with 3 dB added: -9
    // gives -6 and -30 gives -27.
    EXPECT_FLOAT_EQ (meter->outputRmsShown.getCurrentValue(), -6.0f);
    EXPECT_FLOAT_EQ (meter->inputRmsShown.getCurrentValue(), -27.0f);

    // Ends both holds, which the first rise started, so that both sides are free to fall.
    meter->timerCallback (IOMeter::inputHoldTimerId);
    meter->timerCallback (IOMeter::outputHoldTimerId);

    // Only the output rises again: only its hold restarts.
    rig.outRms = -5.0f;
    rig.inRms = -40.0f;
    tick (*meter);
    EXPECT_FALSE (meter->outputReleased);
    EXPECT_TRUE (meter->isTimerRunning (IOMeter::outputHoldTimerId));
    EXPECT_TRUE (meter->inputReleased);
    EXPECT_FALSE (meter->isTimerRunning (IOMeter::inputHoldTimerId));
    EXPECT_FLOAT_EQ (meter->outputRmsShown.getCurrentValue(), -2.0f);
    // The input's new target is -37, which is 10 dB lower, so this tick takes it about 0.9 dB
    // down, to roughly -27.9.
    EXPECT_LT (meter->inputRmsShown.getCurrentValue(), -27.0f);
}

TEST (IOMeter, RmsRisesAtOnceHoldsThenFallsInElevenTicks)
{
    MeterRig rig;
    auto meter = rig.make();
    meter->displayMode = IOMeter::showRms;

    rig.inRms = -13.0f;  // shown -10
    tick (*meter);
    EXPECT_FLOAT_EQ (meter->inputRmsShown.getCurrentValue(), -10.0f);
    EXPECT_EQ (meter->getInputText(), "-10.0");
    EXPECT_FALSE (meter->inputReleased);
    EXPECT_TRUE (meter->isTimerRunning (IOMeter::inputHoldTimerId));
    EXPECT_EQ (meter->getTimerInterval (IOMeter::inputHoldTimerId), 1000);

    // Steady 6 dB lower: held for as long as the hold runs.
    rig.inRms = -19.0f;
    // Nineteen ticks of 50 ms stand for 950 ms, just under the 1000 ms of the hold.
    tick (*meter, 19);
    EXPECT_FLOAT_EQ (meter->inputRmsShown.getCurrentValue(), -10.0f);
    // The measured level follows at once even during the hold; only the shown one waits.
    EXPECT_FLOAT_EQ (meter->inputRmsDb, -16.0f);

    meter->timerCallback (IOMeter::inputHoldTimerId);
    EXPECT_TRUE (meter->inputReleased);
    EXPECT_FALSE (meter->isTimerRunning (IOMeter::inputHoldTimerId));

    // Each tick falls by 6/11 dB, about 0.545, so the first gives -10.545. The steps are equal
    // because an unchanged target lets the ramp run on. A ramp restarted at each tick would slow
    // down and miss these values.
    for (int i = 1; i <= 10; ++i)
    {
        tick (*meter);
        EXPECT_NEAR (meter->inputRmsShown.getCurrentValue(), -10.0f - 6.0f * (float) i / 11.0f, 1.0e-4f) << i;
        EXPECT_GT (meter->inputRmsShown.getCurrentValue(), -16.0f) << i;
    }
    // The eleventh tick lands exactly on the target.
    tick (*meter);
    EXPECT_FLOAT_EQ (meter->inputRmsShown.getCurrentValue(), -16.0f);
    EXPECT_EQ (meter->getInputText(), "-16.0");

    // A new rise shows at once and holds again.
    rig.inRms = -15.0f;
    tick (*meter);
    EXPECT_FLOAT_EQ (meter->inputRmsShown.getCurrentValue(), -12.0f);
    EXPECT_FALSE (meter->inputReleased);
    EXPECT_TRUE (meter->isTimerRunning (IOMeter::inputHoldTimerId));
}

TEST (IOMeter, FallingTargetMovesTwentyOfTwoHundredTwentyStepsPerTick)
{
    MeterRig rig;
    rig.outRms = 3.0f;  // shown 6
    auto meter = rig.make();
    tick (*meter);
    // Without ending the hold, the lower level set next would not start to fall.
    meter->timerCallback (IOMeter::outputHoldTimerId);

    rig.outRms = -25.0f;  // shown -22: 28 dB below
    tick (*meter);
    const auto afterFirst = meter->outputRmsShown.getCurrentValue();
    // 28 dB x 20 / 220 is about 2.55, so the first tick goes from 6 to about 3.45.
    EXPECT_NEAR (afterFirst, 6.0f - 28.0f * 20.0f / 220.0f, 1.0e-4f);

    rig.outRms = -45.0f;  // a new target restarts the ramp from where it is
    tick (*meter);
    // From 3.45 to -42 is 45.45 dB, of which one tick covers an eleventh, about 4.13, ending near
    // -0.68.
    EXPECT_NEAR (meter->outputRmsShown.getCurrentValue(), afterFirst + (-42.0f - afterFirst) * 20.0f / 220.0f,
                 1.0e-4f);
}

TEST (IOMeter, PaintsBothReadoutsWithoutBackground)
{
    MeterRig rig;
    rig.outPeak = 3.0f;    // red, top
    rig.inPeak = -20.0f;   // white, bottom
    auto meter = rig.make();
    meter->setSize (120, 100);
    tick (*meter);

    juce::Image image (juce::Image::ARGB, 120, 100, true);
    {
        juce::Graphics g (image);
        meter->paintEntireComponent (g, false);
    }

    // Sorts the drawn pixels: red ones in the top band, near-white ones in the bottom band, and
    // whatever else was drawn, which must be none.
    int red = 0, white = 0, elsewhere = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 120; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Leaves out empty pixels and the faint edges of the letters, whose colour is not a
            // reliable sign.
            if (c.getAlpha() < 128)
                continue;
            // The output readout lies in rows 8 to 37 and the input readout in rows 68 to 97.
            const bool top = y >= 8 && y < 38, bottom = y >= 68 && y < 98;
            if (top && c.getRed() > 200 && c.getGreen() < 60)
                ++red;
            else if (bottom && c.getRed() > 200 && c.getGreen() > 200)
                ++white;
            else
                ++elsewhere;
        }
    EXPECT_GT (red, 20);
    EXPECT_GT (white, 20);
    EXPECT_EQ (elsewhere, 0);
    // The middle lies between the two bands, so it stays clear unless a background is painted.
    EXPECT_EQ (image.getPixelAt (60, 50).getAlpha(), 0);
}

// The meter has no background: a repaint draws the strip behind it again.
// A tick whose readouts come out as they were asks for none.
TEST (IOMeter, RepaintsOnlyWhenAReadoutChanges)
{
    MeterRig rig;
    rig.inPeak = -20.0f;
    rig.outPeak = -6.0f;
    auto meter = rig.make();
    meter->setSize (120, 100);
    auto& counter = RepaintCounter::attachTo (*meter);

    // One reading and whether its tick must ask for a repaint. The steps share one meter, so each
    // is compared with what the step before it left shown and their order matters.
    struct Step
    {
        const char* what;
        float inPeak, outPeak;
        int mode;
        bool repaints;
    };
    const Step steps[] = {
        { "first readings", -20.0f, -6.0f, IOMeter::showPeak, true },
        { "the same readings", -20.0f, -6.0f, IOMeter::showPeak, false },
        { "a change below the decimal shown", -20.04f, -5.96f, IOMeter::showPeak, false },
        { "a new input text", -19.9f, -5.96f, IOMeter::showPeak, true },
        { "a new output text", -19.9f, -5.0f, IOMeter::showPeak, true },
        { "the output in the red", -19.9f, 0.0f, IOMeter::showPeak, true },
        { "held in the red", -19.9f, 0.0f, IOMeter::showPeak, false },
        { "RMS readouts", -19.9f, 0.0f, IOMeter::showRms, true },
        { "RMS readouts at rest", -19.9f, 0.0f, IOMeter::showRms, false },
    };
    for (const auto& step : steps)
    {
        rig.inPeak = step.inPeak;
        rig.outPeak = step.outPeak;
        meter->displayMode = step.mode;
        // Taken after the mode is set, so the difference covers the tick alone.
        const int before = counter.repaints;
        tick (*meter);
        // Checks only that there was a repaint or none, not how many: one tick may ask for
        // several.
        EXPECT_EQ (counter.repaints > before, step.repaints) << step.what;
    }

    // A falling RMS readout changes at every tick until it settles.
    rig.inRms = -10.0f;
    // The meter is still in RMS mode from the last step, so this rise to -7 shows and starts a
    // hold, which the next line ends.
    tick (*meter);
    meter->timerCallback (IOMeter::inputHoldTimerId);
    rig.inRms = -40.0f;
    // The target is -37, so each tick falls by 30/11, about 2.7 dB, far more than the one decimal
    // shown. Five ticks stay well within the eleven that the fall takes.
    for (int i = 0; i < 5; ++i)
    {
        const int before = counter.repaints;
        tick (*meter);
        EXPECT_GT (counter.repaints, before) << "tick " << i << " of the fall";
    }
}

TEST (IOMeter, MissingFunctionsReadAsSilence)
{
    // Calling an empty std::function throws, so the meter must check each of the four before it
    // reads a level.
    IOMeter meter ({}, {}, {}, {});
    tick (meter);
    meter.displayMode = IOMeter::showRms;
    EXPECT_EQ (meter.getOutputText(), "-60.0");
    EXPECT_EQ (meter.getInputText(), "-60.0");
}

TEST (IOMeter, ShowsTheProcessorsMeters)
{
    // Declared before the meter, whose functions refer to it, so it is destroyed after it. Index 0
    // gives the input levels and 1 the output levels.
    PluginProcessor processor;
    IOMeter meter ([&] { return processor.getFastLevel (0); }, [&] { return processor.getPeakLevel (0); },
                   [&] { return processor.getFastLevel (1); }, [&] { return processor.getPeakLevel (1); });

    // Left at full scale, right at a quarter: 0 and -12.04 dB, mean -6.02 dB.
    juce::AudioBuffer<double> block (2, 256);
    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        block.setSample (0, i, 1.0);
        block.setSample (1, i, 0.25);
    }
    // The processor must measure the block before the tick, as the meter takes its levels over
    // only when it refreshes.
    processor.updateInputMeters (block);
    tick (meter);

    EXPECT_EQ (meter.getInputText(), "-6.0");
    EXPECT_EQ (meter.getInputColour(), juce::Colours::white);
    meter.displayMode = IOMeter::showRms;
    EXPECT_EQ (meter.getInputText(), "-3.0");    // constant levels: RMS = peak, + 3 dB
    EXPECT_EQ (meter.getOutputText(), "-57.0");  // the meters start at -60 dB

    // Raises the right channel from 0.25 to 1.0. Both channels are then at 0 dB and so is their
    // mean, which is where red begins.
    block.applyGain (1, 0, block.getNumSamples(), 4.0);
    processor.updateInputMeters (block);
    tick (meter);
    EXPECT_EQ (meter.getInputColour(), juce::Colour (0xffff0000));
}
} // namespace
