/*
 * Tests the response graph by feeding it chosen magnitudes and then reading its path, its painted
 * pixels and its read-out text. The fixture's graph calls back into a vector that a test edits
 * between rebuilds, so a curve can be checked bin by bin against hand-computed coordinates. Timer
 * ticks, mouse events and button clicks are delivered by calling the handlers directly, which
 * keeps the tests free of a running message loop. The last tests put a real processor behind the
 * graph, to check the stored curve settings and a measured response.
 */
#include "IRGraph.h"
#include "Identifiers.h"
#include "PluginProcessor.h"
#include "RepaintCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
// 1000 x 500 gives the plot (70, 50, 850, 400).
constexpr int graphWidth = 1000, graphHeight = 500;
constexpr int numBins = 4096;

// Builds a plain single click with no modifiers. The mouse-down position equals the current one
// even when the event is passed to mouseDrag, so the graph itself has to remember whether the
// press began inside the plot.
juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {},
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1,
                             false);
}

// Collects the points in drawing order and drops curve and close elements. The response path opens
// with a start point of its own, so bin b is found at index b + 1.
std::vector<juce::Point<float>> pathPoints (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    juce::Path::Iterator it (path);
    while (it.next())
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.emplace_back (it.x1, it.y1);
    return points;
}

// Calls paint directly on a cleared image. JUCE draws children separately, so the toggles and the
// analyser add no pixels here, and the white or accent pixels that the tests count come from the
// graph's own drawing.
juce::Image paintGraph (IRGraph& graph)
{
    juce::Image image (juce::Image::ARGB, graph.getWidth(), graph.getHeight(), true);
    juce::Graphics g (image);
    graph.paint (g);
    return image;
}

// Compares red, green and blue only and ignores alpha. The tolerance leaves room for antialiasing
// and blending where a drawn shape meets the background.
bool isNear (juce::Colour a, juce::Colour b, int tolerance = 24)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, std::function<bool (juce::Colour)> matches)
{
    int count = 0;
    // Clipping to the image keeps every read in range and makes an area wholly outside it count
    // zero.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (matches (image.getPixelAt (x, y)))
                ++count;
    return count;
}

bool isWhite (juce::Colour c)
{
    // Each channel must be above 240, so dimmer grid lines and the faint edges of antialiased text
    // are not counted.
    return c.getRed() > 0xf0 && c.getGreen() > 0xf0 && c.getBlue() > 0xf0;
}

struct IRGraphFixture : public ::testing::Test
{
    std::vector<double> magnitudes = std::vector<double> (numBins, 1.0);
    int calls = 0;
    // The callback reads magnitudes and calls through this, so the graph stays declared after
    // both: it is then built last and destroyed first. The null processor means that no settings
    // are involved.
    IRGraph graph { nullptr, [this] { ++calls; return magnitudes; } };

    void SetUp() override { graph.setSize (graphWidth, graphHeight); }
};

//==============================================================================
TEST_F (IRGraphFixture, LayoutFollowsTheGraphSize)
{
    EXPECT_EQ (graph.plotArea, juce::Rectangle<int> (70, 50, 850, 400));
    EXPECT_EQ (graph.getInputToggle().getBounds(), juce::Rectangle<int> (860, 20, 44, 20));
    EXPECT_EQ (graph.getOutputToggle().getBounds(), juce::Rectangle<int> (902, 20, 60, 20));

    EXPECT_EQ (graph.getSpectrum().getParentComponent(), &graph);
    EXPECT_EQ (graph.getIndexOfChildComponent (&graph.getSpectrum()), 0);  // below the toggles
    // A second size shows that the plot scales with the graph: 7% and 10% for the left and top
    // margins, 85% of the width and 80% of the height. For 800 x 300 that gives 56, 30, 680 and
    // 240.
    graph.setSize (800, 300);
    EXPECT_EQ (graph.getSpectrum().getBounds(), graph.plotArea);
    EXPECT_EQ (graph.plotArea, juce::Rectangle<int> (56, 30, 680, 240));
}

// Level maps linearly onto the plot's height and frequency logarithmically onto its width. With
// the range from -3 to +3 dB, 1.5 dB lies a quarter of the way down: 50 + (3 - 1.5) / 6 * 400 =
// 150.
TEST_F (IRGraphFixture, CurveMapsBinsOntoTheLogAxisAndTheDbRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct BinCase
    {
        int bin;
        double magnitude;
        float expectedY;  // in the graph's coordinates
    };
    const BinCase cases[] = {
        { 0, 1.0, 250.0f },      // bin 0 and every bin below 10 Hz lie at the left edge
        { 1, 1.0, 250.0f },
        { 100, 0.0, 450.0f },    // nothing: the bottom edge
        { 150, -1.0, 450.0f },
        { 200, nan, 250.0f },    // not a number: 0 dB
        { 250, inf, 250.0f },
        { 300, 2.0, 50.0f },     // +6 dB is above the +3 dB top: clipped to it
        { 350, std::pow (10.0, 1.5 / 20.0), 150.0f },
    };
    for (const auto& c : cases)
        magnitudes[(size_t) c.bin] = c.magnitude;

    graph.updateResponseCurve();
    const auto points = pathPoints (graph.responsePath);
    // One point for each bin plus the start point, including the bins whose magnitude is unusable:
    // those are drawn at a substitute level and not left out, which keeps the indices aligned.
    ASSERT_EQ (points.size(), (size_t) numBins + 1);
    EXPECT_EQ (points.front(), juce::Point<float> (70.0f, 50.0f));  // the lone start point

    const double logSpan = std::log10 (22050.0) - 1.0;
    for (const auto& c : cases)
    {
        // Bins are 44100 / 8192, about 5.38 Hz, apart. Bin 1 therefore still falls below 10 Hz and
        // is held at the left edge, while bin 2 at about 10.77 Hz is the first to move right.
        const double f = c.bin * 44100.0 / (2.0 * numBins);
        const double x = 70.0 + 850.0 * (f < 10.0 ? 0.0 : (std::log10 (f) - 1.0) / logSpan);
        const auto p = points[(size_t) c.bin + 1];
        EXPECT_NEAR (p.x, x, 0.01) << "bin " << c.bin;
        EXPECT_NEAR (p.y, c.expectedY, 0.01) << "bin " << c.bin;
    }
    // The last bin is 4095, one step short of half the sample rate, so its point ends slightly
    // left of the plot's right edge at 920. The tolerance covers that gap.
    EXPECT_NEAR (points.back().x, 920.0f, 0.2f);

    // A wider range moves +6 dB inside the plot: about a quarter down from the top.
    graph.setDbRange (-12.0f, 12.0f);
    graph.updateResponseCurve();
    const double sixDb = 20.0 * std::log10 (2.0);
    // Index 301 is bin 300, whose magnitude of 2.0 was clipped before. Its level of about 6.02 dB
    // now gives y = 50 + 5.98 / 24 * 400, about 149.7.
    EXPECT_NEAR (pathPoints (graph.responsePath)[301].y, 50.0 + (12.0 - sixDb) / 24.0 * 400.0, 0.01);
}

TEST_F (IRGraphFixture, RebuildsOnTheTimerAndNotWithoutASize)
{
    // Drops any reads made during set-up, so that the count covers only this test.
    calls = 0;
    graph.timerCallback();
    EXPECT_EQ (calls, 1);

    // Without a width there is nothing to map onto, so the rebuild has to stop before it reads the
    // magnitudes: the count stays at 1.
    graph.setSize (0, 200);
    graph.updateResponseCurve();
    EXPECT_EQ (calls, 1);
    EXPECT_FALSE (graph.responsePath.isEmpty());  // the last curve stays

    graph.setSize (graphWidth, graphHeight);
    graph.setSampleRate (96000.0f);
    EXPECT_EQ (graph.getSampleRate(), 96000);
    // No explicit rebuild comes before this, so setSampleRate must have made one. Index 2 is bin
    // 1, which at 96 kHz lies at 96000 / 8192 = 11.72 Hz, now above the 10 Hz edge, and gives x of
    // about 85.9.
    EXPECT_NEAR (pathPoints (graph.responsePath)[2].x, 70.0f + 850.0f * (std::log10 (96000.0 / 8192.0) - 1.0) / (std::log10 (48000.0) - 1.0), 0.01f);

    // No usable axis: the curve is left as it was, without NaN coordinates.
    const auto before = graph.responsePath;
    graph.setSampleRate (0.0f);
    EXPECT_TRUE (graph.responsePath == before);
}

// The measurement mostly stands still: a tick that finds the magnitudes as
// they were keeps the curve and asks for no new picture; any change of the
// magnitudes or of the axes builds the curve again.
TEST_F (IRGraphFixture, SameMagnitudesKeepTheCurveAndThePicture)
{
    graph.timerCallback();
    paintGraph (graph);  // the picture under the analyser now exists
    auto& counter = RepaintCounter::attachTo (graph);
    const auto first = graph.responsePath;

    calls = 0;
    graph.timerCallback();
    EXPECT_EQ (calls, 1);  // still read at every tick
    EXPECT_EQ (counter.repaints, 0);
    EXPECT_TRUE (graph.responsePath == first);

    struct Change
    {
        const char* what;
        std::function<void()> apply;
    };
    // The changes build on each other, and each must alter the curve left by the one before. The
    // rate is written straight into the field, past setSampleRate, so the tick has to notice the
    // new value by itself.
    const Change changes[] = {
        { "a magnitude", [this] { magnitudes[1000] = 2.0; } },
        { "the range", [this] { graph.setDbRange (-12.0f, 12.0f); } },
        { "the size", [this] { graph.setSize (graphWidth / 2, graphHeight); } },
        { "the rate", [this] { graph.sampleRate = 96000.0f; } },
    };
    for (const auto& change : changes)
    {
        const auto before = graph.responsePath;
        // Reset before the change is applied, because the repaint may be asked for by the setter
        // or by the tick that follows. Either one counts.
        counter.repaints = 0;
        change.apply();
        graph.timerCallback();
        EXPECT_GT (counter.repaints, 0) << change.what;
        EXPECT_FALSE (graph.responsePath == before) << change.what;

        // A second tick with nothing changed must be quiet again, which shows that the rebuild
        // also updated what the next tick compares against.
        const auto built = graph.responsePath;
        counter.repaints = 0;
        graph.timerCallback();
        EXPECT_EQ (counter.repaints, 0) << change.what;
        EXPECT_TRUE (graph.responsePath == built) << change.what;
    }
}

// An empty vector means that there is no measurement yet. A press inside the plot is still
// recorded, but with no curve to follow, neither the dot nor any other accent-coloured pixel may
// appear.
TEST_F (IRGraphFixture, EmptyMagnitudesShowTheWaitingTextAndNoReadout)
{
    magnitudes.clear();
    graph.updateResponseCurve();
    EXPECT_EQ (graph.responsePath.getBounds().getWidth(), 0.0f);

    graph.mouseDown (mouseAt (graph, { 300.0f, 200.0f }));
    EXPECT_TRUE (graph.mouseIsDown);
    const auto image = paintGraph (graph);
    EXPECT_GT (countPixels (image, { 300, 230, 400, 40 }, isWhite), 50);  // the centred waiting text
    EXPECT_EQ (countPixels (image, image.getBounds(), [&] (juce::Colour c) { return isNear (c, graph.accentColour, 8); }), 0);
}

// The press decides whether the read-out is active, and the drag only moves it. Leaving the plot
// therefore keeps the read-out, held at the nearest end of the curve, until the button is
// released.
TEST_F (IRGraphFixture, ReadoutFollowsAPressThatBeganInsideThePlot)
{
    graph.updateResponseCurve();  // flat at 0 dB: the middle line of the plot

    graph.mouseDown (mouseAt (graph, { 20.0f, 20.0f }));  // outside
    EXPECT_FALSE (graph.mouseIsDown);
    EXPECT_EQ (countPixels (paintGraph (graph), { 0, 0, graphWidth, 50 }, isWhite), 0);

    graph.mouseDown (mouseAt (graph, { 500.0f, 300.0f }));
    EXPECT_TRUE (graph.mouseIsDown);
    EXPECT_EQ (graph.mousePosition, juce::Point<int> (500, 300));

    graph.mouseDrag (mouseAt (graph, { 5.0f, 250.0f }));  // out of the plot, left of the curve
    EXPECT_TRUE (graph.mouseIsDown);
    EXPECT_EQ (graph.mousePosition, juce::Point<int> (5, 250));

    const auto image = paintGraph (graph);
    // The pointer is at x = 5, left of the plot, so the dot sits on the curve's first point at
    // (70, 250). The pixel beside it is sampled.
    EXPECT_TRUE (isNear (image.getPixelAt (71, 250), graph.accentColour));   // dot on the curve's first point
    EXPECT_GT (countPixels (image, { 250, 0, 500, 50 }, isWhite), 50);       // read-out text at the top
    EXPECT_EQ (graph.getReadoutText (0.0f, 0.5f), "Freq: 10.0Hz | Amp: 0.0dB");

    graph.mouseUp (mouseAt (graph, { 5.0f, 250.0f }));
    EXPECT_FALSE (graph.mouseIsDown);
    EXPECT_EQ (countPixels (paintGraph (graph), { 250, 0, 500, 50 }, isWhite), 0);
}

// Both arguments are fractions of the plot, x from the left and y from the top. Half the width is
// the geometric mean of the axis ends, sqrt (10 * 22050) = 469.6 Hz, and y = 0.25 in a range of
// ±12 dB is 12 - 0.25 * 24 = 6 dB.
TEST_F (IRGraphFixture, ReadoutText)
{
    struct TextCase
    {
        float dbMin, dbMax, x, y;
        const char* text;
    };
    const TextCase cases[] = {
        { -3.0f, 3.0f, 0.0f, 0.0f, "Freq: 10.0Hz | Amp: 3.0dB" },
        { -3.0f, 3.0f, 1.0f, 1.0f, "Freq: 22050.0Hz | Amp: -3.0dB" },
        { -3.0f, 3.0f, 0.5f, 0.5f, "Freq: 469.6Hz | Amp: 0.0dB" },
        { -12.0f, 12.0f, 0.5f, 0.25f, "Freq: 469.6Hz | Amp: 6.0dB" },
    };
    for (const auto& c : cases)
    {
        graph.setDbRange (c.dbMin, c.dbMax);
        EXPECT_EQ (graph.getReadoutText (c.x, c.y), c.text);
    }
}

// Minor lines are the multiples 2 to 9 between two neighbouring decades. At 44.1 kHz the decades
// stop at 10 kHz, which leaves three gaps of eight lines, 24 in all, the last at 9 kHz.
TEST (IRGraphGrid, FrequencyLinesAndLabels)
{
    const auto at44 = IRGraph::makeFrequencyGrid (10.0f, 44100.0f);
    EXPECT_EQ (at44.decades, (std::vector<float> { 10.0f, 100.0f, 1000.0f, 10000.0f }));
    ASSERT_EQ (at44.minor.size(), 24u);
    EXPECT_FLOAT_EQ (at44.minor.front(), 20.0f);
    EXPECT_FLOAT_EQ (at44.minor.back(), 9000.0f);  // no 20 kHz line

    const auto at192 = IRGraph::makeFrequencyGrid (10.0f, 192000.0f);
    EXPECT_FLOAT_EQ (at192.decades.back(), 100000.0f);  // beyond half the rate: right of the plot
    EXPECT_FLOAT_EQ (at192.minor.back(), 90000.0f);

    EXPECT_EQ (IRGraph::frequencyLabel (10.0f), "10Hz");
    EXPECT_EQ (IRGraph::frequencyLabel (100.0f), "100Hz");
    EXPECT_EQ (IRGraph::frequencyLabel (1000.0f), "1kHz");
    EXPECT_EQ (IRGraph::frequencyLabel (10000.0f), "10kHz");
    EXPECT_EQ (IRGraph::frequencyLabel (100000.0f), "100kHz");
}

// The five marks divide the current range into quarters, so they must be worked out from the range
// at each call: a step is 1.5 dB for ±3 dB and 6 dB for ±12 dB.
TEST (IRGraphGrid, LevelMarksFollowTheRange)
{
    IRGraph graph (nullptr, {});
    const auto labels = [&]
    {
        juce::StringArray texts;
        for (auto d : graph.getResponseMarks())
            texts.add (IRGraph::levelLabel (d));
        return texts.joinIntoString (" ");
    };
    EXPECT_EQ (labels(), "-3dB -1.5dB 0dB 1.5dB 3dB");
    graph.setDbRange (-12.0f, 12.0f);
    EXPECT_EQ (labels(), "-12dB -6dB 0dB 6dB 12dB");
    EXPECT_EQ (IRGraph::levelLabel (IRGraph::getAnalyserMarks().back()), "-90dB");

    // Without magnitudes the graph still paints (no curve, the waiting text).
    graph.setSize (400, 200);
    graph.updateResponseCurve();
    juce::Image image (juce::Image::ARGB, 400, 200, true);
    juce::Graphics g (image);
    graph.paint (g);
    EXPECT_TRUE (graph.responsePath.isEmpty());
}

//==============================================================================
TEST (IRGraphSettings, TogglesComeFromTheSettingsAndAreStoredOnClick)
{
    // The processor is declared before every graph that points to it, so it outlives them.
    PluginProcessor processor;

    struct SettingCase
    {
        juce::var stored;
        bool on;
    };
    // Of these values only a stored 1 hides a curve. A missing setting, 0 and 2 all show it, so a
    // processor without the setting starts with both curves visible.
    const SettingCase cases[] = { { juce::var(), true }, { juce::var (0), true }, { juce::var (1), false },
                                  { juce::var (2), true } };
    for (const auto& c : cases)
    {
        processor.setExtraSetting (c.stored, ids::inplot, ids::extraTag);
        processor.setExtraSetting (c.stored, ids::outplot, ids::extraTag);
        // Built anew for each case and after the settings are stored, because the toggles take
        // their state during construction.
        IRGraph graph (&processor, {});
        EXPECT_EQ (graph.getInputToggle().getToggleState(), c.on) << c.stored.toString();
        EXPECT_EQ (graph.getOutputToggle().getToggleState(), c.on) << c.stored.toString();
        EXPECT_EQ (graph.isInputCurveHidden(), ! c.on);

        EXPECT_EQ (graph.getSpectrum().isInputHidden(), ! c.on);
        EXPECT_EQ (graph.getSpectrum().isOutputHidden(), ! c.on);
    }

    processor.setExtraSetting (juce::var(), ids::inplot, ids::extraTag);
    processor.setExtraSetting (juce::var(), ids::outplot, ids::extraTag);
    IRGraph graph (&processor, {});
    auto& analyser = graph.getSpectrum();

    // Cleared before each click, so a true value afterwards can only come from that click.
    processor.hostNudge = false;
    graph.getInputToggle().setToggleState (false, juce::dontSendNotification);
    // The toggle's state is set silently first and the handler is then called by hand. The handler
    // so runs exactly once, and its effects can be checked at once.
    graph.buttonClicked (&graph.getInputToggle());
    EXPECT_EQ ((int) processor.getExtraSetting (ids::inplot, ids::extraTag), 1);
    EXPECT_EQ ((int) processor.readExtraSettingFromDefaultPreset (ids::inplot, ids::extraTag), 1);
    EXPECT_TRUE (processor.hostNudge);
    EXPECT_TRUE (analyser.isInputHidden());
    EXPECT_FALSE (analyser.isOutputHidden());

    processor.hostNudge = false;
    graph.getOutputToggle().setToggleState (false, juce::dontSendNotification);
    graph.buttonClicked (&graph.getOutputToggle());
    graph.getOutputToggle().setToggleState (true, juce::dontSendNotification);
    graph.buttonClicked (&graph.getOutputToggle());
    // Off and then on again stores 2 and does not remove the setting, in the processor as well as
    // in the default preset.
    EXPECT_EQ ((int) processor.getExtraSetting (ids::outplot, ids::extraTag), 2);
    EXPECT_EQ ((int) processor.readExtraSettingFromDefaultPreset (ids::outplot, ids::extraTag), 2);
    EXPECT_TRUE (processor.hostNudge);
    EXPECT_FALSE (analyser.isOutputHidden());

    // A button that is not one of the toggles changes nothing.
    processor.hostNudge = false;
    juce::ToggleButton other;
    graph.buttonClicked (&other);
    EXPECT_FALSE (processor.hostNudge);
}

TEST (IRGraphSettings, DrawsTheProcessorsMeasuredResponse)
{
    PluginProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto& ir = processor.irProcessor;
    // The callback holds a reference into the processor and measures on each call. Until the
    // measurement is ready it returns an empty vector, which the graph takes as nothing to draw.
    IRGraph graph (&processor, [&ir]
                   {
                       if (! ir.isReady())
                           return std::vector<double>();
                       ir.measure();
                       return ir.getMagnitudes();
                   });
    graph.setSize (graphWidth, graphHeight);
    graph.setSampleRate ((float) processor.getSampleRate());
    graph.timerCallback();

    const auto points = pathPoints (graph.responsePath);
    ASSERT_EQ (points.size(), (size_t) IRProcessor::fftSize / 2 + 1);
    for (const auto& p : points)
    {
        // The small margin is needed because JUCE's contains leaves out the right and bottom
        // edges, and a bin clipped to the bottom of the range lies exactly on one.
        ASSERT_TRUE (graph.plotArea.toFloat().expanded (0.01f).contains (p)) << p.toString();
    }
    EXPECT_GT (graph.responsePath.getBounds().getWidth(), 800.0f);
    processor.releaseResources();
}
} // namespace
