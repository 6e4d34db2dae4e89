/*
 * Drives the fade overlay by calling its timer callback by hand, so the tests need no message loop
 * and no waiting. A run goes through three timers in turn: the fade-in raises the level to 1.0,
 * the black timer runs the action and starts the fade-out, and the fade-out brings the level back
 * to 0. The helpers start a run, tick one timer until it stops itself, and paint the overlay to
 * read back how dark it is.
 */
#include "TransitionComponent.h"

#include <gtest/gtest.h>

namespace
{
// Starts a transition the way the owner does.
void start (TransitionComponent& overlay, std::function<void()> action)
{
    // The timer may start before the action is set: timer callbacks come from the message loop,
    // which cannot run between these two lines.
    overlay.startTimer (TransitionComponent::fadeInTimerId, TransitionComponent::fadeInPeriodMs);
    overlay.action = std::move (action);
}

// Paints the overlay into a clear image and reads one pixel near the middle. The caller must first
// give the overlay a size that covers (10, 10), or the pixel stays clear and the result is 0 at
// any level.
int fillAlpha (TransitionComponent& overlay)
{
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    {
        // The inner scope ends the Graphics before the pixel is read, so that its drawing has
        // reached the image.
        juce::Graphics g (image);
        overlay.paintEntireComponent (g, true);
    }
    const auto pixel = image.getPixelAt (10, 10);
    EXPECT_EQ (pixel.getRed(), 0);
    return pixel.getAlpha();
}

// Ticks timer id while it runs, at most limit times; returns the number of ticks.
int tickWhileRunning (TransitionComponent& overlay, int id, int limit = 100)
{
    // The count includes the tick that stops the timer, and is 0 if the timer was not running. The
    // limit keeps a timer that never stops from hanging the test.
    int ticks = 0;
    while (overlay.isTimerRunning (id) && ticks < limit)
    {
        overlay.timerCallback (id);
        ++ticks;
    }
    return ticks;
}
} // namespace

TEST (TransitionComponent, NeverTakesClicksAndIsNotOpaque)
{
    TransitionComponent overlay;
    // Both start as the opposite of what is expected, so a call that left them alone would fail.
    bool self = true, children = false;
    overlay.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
    EXPECT_FALSE (overlay.isOpaque());
    EXPECT_EQ (overlay.fadeLevel, 0.0f);
}

TEST (TransitionComponent, FillAlphaFollowsTheLevel)
{
    struct Case
    {
        float level;
        int alpha;
    };

    TransitionComponent overlay;
    overlay.setSize (20, 20);
    // Alpha is the level times 255, rounded: 0.5 gives 127.5, so 128, and 0.95 gives 242.25, so
    // 242. Levels outside 0 to 1 are limited to the ends.
    for (auto c : { Case { 0.0f, 0 }, { -0.1f, 0 }, { 0.5f, 128 }, { 0.95f, 242 }, { 1.0f, 255 }, { 1.3f, 255 } })
    {
        overlay.fadeLevel = c.level;
        EXPECT_EQ (fillAlpha (overlay), c.alpha) << c.level;
    }
}

TEST (TransitionComponent, FadesInRunsTheActionOnceAtBlackAndFadesOut)
{
    TransitionComponent overlay;
    overlay.setSize (20, 20);
    int runs = 0;
    float levelWhenRun = -1.0f;
    start (overlay, [&] { ++runs; levelWhenRun = overlay.fadeLevel; });

    // Ten steps of 0.1. The level must then be exactly 1.0, not the slightly different sum that
    // ten float additions can give.
    EXPECT_EQ (tickWhileRunning (overlay, TransitionComponent::fadeInTimerId), 10);
    EXPECT_EQ (overlay.fadeLevel, 1.0f);
    EXPECT_EQ (runs, 0);
    ASSERT_TRUE (overlay.isTimerRunning (TransitionComponent::blackTimerId));
    EXPECT_EQ (overlay.getTimerInterval (TransitionComponent::blackTimerId), 10);

    overlay.timerCallback (TransitionComponent::blackTimerId);
    EXPECT_EQ (runs, 1);
    EXPECT_EQ (levelWhenRun, 1.0f);
    EXPECT_FALSE (overlay.isTimerRunning (TransitionComponent::blackTimerId));
    ASSERT_TRUE (overlay.isTimerRunning (TransitionComponent::fadeOutTimerId));
    EXPECT_EQ (overlay.getTimerInterval (TransitionComponent::fadeOutTimerId), 20);

    EXPECT_EQ (tickWhileRunning (overlay, TransitionComponent::fadeOutTimerId), 10);
    EXPECT_EQ (overlay.fadeLevel, 0.0f);
    EXPECT_EQ (fillAlpha (overlay), 0);
    EXPECT_EQ (runs, 1);
    for (int id : { 0, 1, 2 })
        EXPECT_FALSE (overlay.isTimerRunning (id)) << id;
}

TEST (TransitionComponent, SecondStartWhileFadingOutRisesAgainAndRunsTheActionAgain)
{
    TransitionComponent overlay;
    overlay.setSize (20, 20);
    std::vector<int> runs;
    start (overlay, [&] { runs.push_back (1); });
    tickWhileRunning (overlay, TransitionComponent::fadeInTimerId);
    overlay.timerCallback (TransitionComponent::blackTimerId);
    for (int i = 0; i < 4; ++i)
        overlay.timerCallback (TransitionComponent::fadeOutTimerId);
    // Four fade-out steps of 0.1 down from 1.0.
    EXPECT_NEAR (overlay.fadeLevel, 0.6f, 1.0e-5f);

    // This start leaves the fade-out timer running, so the two fades pull against each other until
    // the fade-in reaches the top.
    start (overlay, [&] { runs.push_back (2); });

    // Both timers run: the fade-in every 10 ms, the fade-out every 20 ms.
    int steps = 0;
    // Levels by step: 0.7, then 0.8 back to 0.7, 0.8, 0.9 back to 0.8, 0.9, and 1.0 at the sixth.
    while (overlay.isTimerRunning (TransitionComponent::fadeInTimerId) && steps < 100)
    {
        ++steps;
        overlay.timerCallback (TransitionComponent::fadeInTimerId);
        if (steps % 2 == 0 && overlay.isTimerRunning (TransitionComponent::fadeOutTimerId))
            overlay.timerCallback (TransitionComponent::fadeOutTimerId);
    }
    // A net 0.05 per 10 ms from 0.6, with the last fade-in step reaching 1.0
    // ahead of its fade-out step: six ticks (seven if rounding falls short).
    EXPECT_GE (steps, 6);
    EXPECT_LE (steps, 7);

    overlay.timerCallback (TransitionComponent::blackTimerId);
    // The second action has replaced the first, which does not run again.
    ASSERT_EQ (runs, (std::vector<int> { 1, 2 }));

    tickWhileRunning (overlay, TransitionComponent::fadeOutTimerId);
    EXPECT_EQ (overlay.fadeLevel, 0.0f);
    EXPECT_EQ (runs.size(), 2u);
}

TEST (TransitionComponent, MissingActionStillFadesBack)
{
    TransitionComponent overlay;
    overlay.startTimer (TransitionComponent::fadeInTimerId, TransitionComponent::fadeInPeriodMs);
    tickWhileRunning (overlay, TransitionComponent::fadeInTimerId);
    // Calling an empty std::function throws, so the callback has to check for one. It must still
    // start the fade-out, or the level would stay at 1.0 and the last check would fail.
    EXPECT_NO_THROW (overlay.timerCallback (TransitionComponent::blackTimerId));
    tickWhileRunning (overlay, TransitionComponent::fadeOutTimerId);
    EXPECT_EQ (overlay.fadeLevel, 0.0f);
}
