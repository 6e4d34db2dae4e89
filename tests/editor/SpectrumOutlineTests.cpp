// The analyser fills a cut-down outline of each curve; these tests hold it to
// the picture of the full curve, pixel for pixel.

#include "IRGraph.h"
#include "Identifiers.h"
#include "ImageCompare.h"
#include "PluginProcessor.h"
#include "SpectAnalyserComponent.h"
#include "SpectrumEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
constexpr int blockLength = 512;
constexpr float floorDb = -90.0f;

using Signal = std::function<float (int sample, juce::Random&)>;

struct SpectrumCase
{
    const char* name;
    int sampleRate;
    Signal signal;
};

float sine (int sample, double frequency, int rate)
{
    return (float) std::sin (juce::MathConstants<double>::twoPi * frequency * sample / rate);
}

// Real spectra: from silence to a signal well above the top edge, at rates
// where the high bins crowd more and more points into each column.
const std::vector<SpectrumCase>& spectrumCases()
{
    static const std::vector<SpectrumCase> cases {
        { "silence", 44100, [] (int, juce::Random&) { return 0.0f; } },
        { "sine", 44100, [] (int i, juce::Random&) { return sine (i, 1000.0, 44100); } },
        { "tone and noise", 48000,
          [] (int i, juce::Random& r) { return 0.3f * sine (i, 440.0, 48000) + 0.05f * (r.nextFloat() - 0.5f); } },
        { "white noise", 96000, [] (int, juce::Random& r) { return 0.2f * (r.nextFloat() - 0.5f); } },
        { "loud noise", 192000, [] (int, juce::Random& r) { return 4.0f * (r.nextFloat() - 0.5f); } },
        { "chord", 44100,
          [] (int i, juce::Random& r)
          {
              return 0.2f * sine (i, 55.0, 44100) + 0.2f * sine (i, 3000.0, 44100) + 0.1f * sine (i, 15000.0, 44100)
                     + 0.001f * (r.nextFloat() - 0.5f);
          } },
    };
    return cases;
}

// The engine's newest path after some blocks of the signal, built for bounds
// of the given size.
juce::Path curveFor (const SpectrumCase& c, int width, int height)
{
    SpectrumEngine engine (nullptr);
    juce::Random random (7);
    juce::AudioBuffer<float> block (1, blockLength);
    std::vector<float> frame;
    const int size = engine.getFftSize();
    for (int b = 0, sample = 0; b < 12; ++b)
    {
        for (int i = 0; i < blockLength; ++i)
            block.setSample (0, i, c.signal (sample++, random));
        engine.appendToWindow (block);
        engine.computeFrame (floorDb);
        while (engine.pullFrame (frame))
            engine.buildPath (frame, { 0.0f, 0.0f, (float) width, (float) height }, size, (float) c.sampleRate / (float) size,
                              floorDb, c.sampleRate);
    }
    engine.takeNewestPath();
    return engine.getCurrentPath();
}

// Whole-number x with long vertical runs, each with repeated levels and
// extremes anywhere in the run, some beyond the top and bottom edges.
juce::Path crowdedCurve (int width, int height, juce::Random& random)
{
    juce::Path path;
    path.startNewSubPath (0.0f, (float) height * random.nextFloat());
    for (int x = width / 4; x < width; x += 1 + random.nextInt (3))
    {
        const int runLength = 1 + random.nextInt (12);
        for (int k = 0; k < runLength; ++k)
        {
            const float y = random.nextInt (5) == 0 ? (float) height * 0.5f
                                                    : (float) height * (1.4f * random.nextFloat() - 0.2f);
            path.lineTo ((float) x, y);
        }
    }
    return path;
}

// The outline as paint used to fill it: the whole curve moved by the offset,
// closed along the bottom below the component.
juce::Path fullOutline (const juce::Path& curve, juce::AffineTransform offset, float width, float height)
{
    auto path = curve;
    path.applyTransform (offset);
    path.lineTo (width, 2.0f * height);
    path.lineTo (0.0f, 2.0f * height);
    path.closeSubPath();
    return path;
}

juce::AffineTransform offsetFor (int width, int height)
{
    return juce::AffineTransform::translation ((float) (int) (0.005f * (float) width),
                                               (float) (int) (0.005f * (float) height));
}

// The plot's own fill behind the curves, with some variation so that blending
// differences show.
juce::Image backdrop (int width, int height, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale),
                       juce::roundToInt ((float) height * scale), true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0a0a0a), 0.0f, 0.0f, juce::Colour (0xff304050),
                                             (float) image.getWidth(), (float) image.getHeight(), false));
    g.fillAll();
    return image;
}

juce::Image fill (juce::Image image, float scale, const std::vector<std::pair<juce::Path, juce::Colour>>& shapes)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    for (const auto& [path, colour] : shapes)
    {
        if (path.isEmpty())
            continue;
        g.setColour (colour);
        g.fillPath (path);
    }
    return image;
}

int numberOfPoints (const juce::Path& path)
{
    int n = 0;
    for (juce::Path::Iterator it (path); it.next();)
        n += it.elementType == juce::Path::Iterator::lineTo || it.elementType == juce::Path::Iterator::startNewSubPath;
    return n;
}

struct Size
{
    int width, height;
};

// The editor's plot at its design size, and a wide flat one.
constexpr Size sizes[] = { { 488, 551 }, { 820, 240 } };
constexpr float scales[] = { 1.0f, 2.0f };

//==============================================================================
TEST (SpectrumOutline, FillsTheSamePixelsAsTheWholeCurveForRealSpectra)
{
    for (const auto& c : spectrumCases())
    {
        for (const auto size : sizes)
        {
            const auto curve = curveFor (c, size.width, size.height);
            const auto offset = offsetFor (size.width, size.height);
            juce::Path outline;
            SpectAnalyserComponent::buildOutline (curve, offset, (float) size.width, (float) size.height, outline);
            const auto full = fullOutline (curve, offset, (float) size.width, (float) size.height);
            EXPECT_EQ (outline.getBounds(), full.getBounds()) << c.name;

            for (const auto scale : scales)
            {
                const auto colour = SpectAnalyserComponent::outputColour();
                const auto expected = fill (backdrop (size.width, size.height, scale), scale, { { full, colour } });
                const auto actual = fill (backdrop (size.width, size.height, scale), scale, { { outline, colour } });
                EXPECT_TRUE (testart::samePixels (expected, actual))
                    << c.name << " at " << size.width << " x " << size.height << ", scale " << scale;
            }
        }
    }
}

TEST (SpectrumOutline, FillsTheSamePixelsForCrowdedRunsWithExtremesAnywhere)
{
    juce::Random random (11);
    for (int n = 0; n < 8; ++n)
    {
        for (const auto size : sizes)
        {
            const auto curve = crowdedCurve (size.width, size.height, random);
            const auto offset = offsetFor (size.width, size.height);
            juce::Path outline;
            SpectAnalyserComponent::buildOutline (curve, offset, (float) size.width, (float) size.height, outline);
            const auto full = fullOutline (curve, offset, (float) size.width, (float) size.height);

            for (const auto scale : scales)
            {
                const auto colour = SpectAnalyserComponent::inputColour();
                EXPECT_TRUE (testart::samePixels (
                    fill (backdrop (size.width, size.height, scale), scale, { { full, colour } }),
                    fill (backdrop (size.width, size.height, scale), scale, { { outline, colour } })))
                    << "curve " << n << " at " << size.width << " x " << size.height << ", scale " << scale;
            }
        }
    }
}

TEST (SpectrumOutline, KeepsAtMostFourPointsOfEachColumn)
{
    const auto& c = spectrumCases()[2];
    const auto curve = curveFor (c, 488, 551);
    juce::Path outline;
    SpectAnalyserComponent::buildOutline (curve, {}, 488.0f, 551.0f, outline);

    // 1024 bins on about 150 columns (the low bins lie pixels apart), plus
    // the two corners below the component.
    EXPECT_EQ (numberOfPoints (curve), 1024);
    EXPECT_LT (numberOfPoints (outline), 4 * 160 + 2);

    juce::Path empty, none;
    empty.startNewSubPath (0.0f, 10.0f);
    SpectAnalyserComponent::buildOutline (empty, {}, 488.0f, 551.0f, none);
    EXPECT_TRUE (none.isEmpty());
}

// The component's own picture against the whole curves filled the old way,
// yellow input below cyan output.
TEST (SpectrumOutline, AnalyserPaintsBothCurvesAsTheWholeCurvesWould)
{
    PluginProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, blockLength);
    processor.inputQueue.prepare();
    processor.outputQueue.prepare();
    processor.isPlaying = true;

    SpectAnalyserComponent analyser (&processor);
    analyser.stopTimer();
    analyser.setInputHidden (false);
    analyser.setOutputHidden (false);

    juce::Random random (5);
    for (const auto size : sizes)
    {
        analyser.setSize (size.width, size.height);
        for (int tick = 0; tick < 3; ++tick)
        {
            juce::AudioBuffer<float> in (1, 4 * blockLength + 1), out (1, 4 * blockLength + 1);
            for (int i = 0; i < in.getNumSamples(); ++i)
            {
                in.setSample (0, i, 0.3f * sine (i, 440.0, 48000) + 0.1f * (random.nextFloat() - 0.5f));
                out.setSample (0, i, 0.5f * (random.nextFloat() - 0.5f));
            }
            processor.inputQueue.update (in);
            processor.outputQueue.update (out);
            analyser.timerCallback();

            const auto offset = offsetFor (size.width, size.height);
            const auto w = (float) size.width, h = (float) size.height;
            const auto inputCurve = fullOutline (analyser.getInputEngine().getCurrentPath(), offset, w, h);
            const auto outputCurve = fullOutline (analyser.getOutputEngine().getCurrentPath(), offset, w, h);

            for (const auto scale : scales)
            {
                const auto expected = fill (backdrop (size.width, size.height, scale), scale,
                                            { { inputCurve, SpectAnalyserComponent::inputColour() },
                                              { outputCurve, SpectAnalyserComponent::outputColour() } });
                auto actual = backdrop (size.width, size.height, scale);
                {
                    juce::Graphics g (actual);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    analyser.paint (g);
                }
                EXPECT_TRUE (testart::samePixels (expected, actual))
                    << "tick " << tick << " at " << size.width << " x " << size.height << ", scale " << scale;
            }
        }
    }
}

//==============================================================================
// The graph with its analyser, drawn whole or only within an area of the
// analyser over an earlier picture, the way the window repaints it.
struct AnalyserRepaintFixture : public ::testing::Test
{
    void SetUp() override
    {
        processor.setRateAndBufferSizeDetails (48000.0, blockLength);
        processor.inputQueue.prepare();
        processor.outputQueue.prepare();
        processor.isPlaying = true;
        graph.setSize (575, 689);
        graph.stopTimer();
        graph.updateResponseCurve();
        analyser().stopTimer();
    }

    SpectAnalyserComponent& analyser() { return graph.getSpectrum(); }

    juce::Image renderWhole (float scale)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (575 * scale), juce::roundToInt (689 * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        graph.paintEntireComponent (g, false);
        return image;
    }

    void renderArea (juce::Image& screen, const juce::RectangleList<int>& analyserArea, float scale,
                     const juce::RectangleList<int>& graphArea = {})
    {
        juce::RectangleList<int> device;
        for (auto r : analyserArea)
            device.add ((r + analyser().getPosition()).toFloat().transformedBy (juce::AffineTransform::scale (scale))
                            .getSmallestIntegerContainer());
        for (auto r : graphArea)
            device.add (r.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer());
        juce::LowLevelGraphicsSoftwareRenderer context (screen, {}, device);
        juce::Graphics g (context);
        g.addTransform (juce::AffineTransform::scale (scale));
        graph.paintEntireComponent (g, false);
    }

    void feed (float toneLevel, float noiseLevel)
    {
        juce::AudioBuffer<float> in (1, blockLength + 1), out (1, blockLength + 1);
        for (int i = 0; i < in.getNumSamples(); ++i, ++sample)
        {
            in.setSample (0, i, toneLevel * sine (sample, 440.0, 48000) + noiseLevel * (random.nextFloat() - 0.5f));
            out.setSample (0, i, 0.5f * toneLevel * sine (sample, 3000.0, 48000)
                                     + 2.0f * noiseLevel * (random.nextFloat() - 0.5f));
        }
        processor.inputQueue.update (in);
        processor.outputQueue.update (out);
    }

    void setBypass (bool on) { processor.apvts.getParameter (ids::bypass)->setValueNotifyingHost (on ? 1.0f : 0.0f); }

    PluginProcessor processor;
    IRGraph graph { &processor, [] { return std::vector<double> (4096, 1.0); } };
    juce::Random random { 9 };
    int sample = 0;
};

// Tick after tick, with the curves rising, falling, stopping, starting and
// bypassed: the area each tick repaints, drawn over the picture before it,
// gives the picture that a repaint of everything gives.
TEST_F (AnalyserRepaintFixture, ChangedAreaOverTheLastPictureGivesTheWholePicture)
{
    analyser().timerCallback();
    juce::Image screens[] = { renderWhole (1.0f), renderWhole (2.0f) };

    int partRepaints = 0;
    long long repaintedPixels = 0;
    for (int tick = 0; tick < 60; ++tick)
    {
        if (tick == 20)
            processor.isPlaying = false;
        if (tick == 24)
            processor.isPlaying = true;
        if (tick == 30)
            setBypass (true);
        if (tick == 33)
            setBypass (false);

        const bool loud = (tick / 8) % 2 == 0;
        feed (loud ? 0.5f : 0.01f, loud ? 0.1f : 0.002f);
        analyser().timerCallback();

        const auto& area = analyser().getLastRepaintArea();
        if (! area.isEmpty() && area.getBounds() != analyser().getLocalBounds())
        {
            ++partRepaints;
            EXPECT_EQ (area.getBounds().getX(), 0);
            EXPECT_EQ (area.getBounds().getRight(), analyser().getWidth());
        }
        for (const auto& r : area)
            repaintedPixels += r.getWidth() * r.getHeight();

        for (int i = 0; i < 2; ++i)
        {
            const float scale = scales[i];
            renderArea (screens[i], area, scale);
            EXPECT_TRUE (testart::samePixels (screens[i], renderWhole (scale))) << "tick " << tick << ", scale " << scale;
        }
    }

    // The picture built from part-repaints, to be looked at.
    for (int i = 0; i < 2; ++i)
    {
        const juce::File file (juce::String (Q738_EDITOR_SNAPSHOT_DIR) + "/analyser-part-repaints-" + juce::String ((int) scales[i])
                               + "x.png");
        testart::writePng (screens[i], file);
    }

    // Most ticks repaint only a part, and far less than everything.
    EXPECT_GT (partRepaints, 40);
    EXPECT_LT (repaintedPixels, 60LL * analyser().getWidth() * analyser().getHeight() * 3 / 4);
    setBypass (false);
}

// The graph draws its picture under the analyser band by band, and the rest
// of the clip in one go: with the window's clip holding more than the bands
// (the ticks since the last paint, and areas of the graph outside them), the
// picture is still the one a repaint of everything gives.
TEST_F (AnalyserRepaintFixture, BandsFromSeveralTicksAndMoreOfTheGraphGiveTheWholePicture)
{
    for (int tick = 0; tick < 8; ++tick)  // until the curves are up
    {
        feed (0.5f, 0.1f);
        analyser().timerCallback();
    }
    juce::Image screens[] = { renderWhole (1.0f), renderWhole (2.0f) };
    const auto plot = analyser().getBounds();
    juce::RectangleList<int> more;
    more.add ({ 0, 0, graph.getWidth(), plot.getY() });             // the captions
    more.add ({ plot.getX() - 20, plot.getCentreY() - 30, 60, 60 });  // across the plot's edge
    more.add ({ plot.getCentreX() - 50, plot.getBottom() - 40, 100, 80 });

    for (int paint = 0; paint < 12; ++paint)
    {
        const int ticks = 1 + paint % 3;
        for (int t = 0; t < ticks; ++t)
        {
            feed (0.5f, 0.1f);
            analyser().timerCallback();
        }
        const auto bands = analyser().getUnpaintedArea();
        ASSERT_FALSE (bands.isEmpty()) << "paint " << paint;

        // The graph reads the bands until the analyser has painted: the
        // first scale drawn takes the bands' way, the other the way of a
        // clip that knows no bands. They take turns.
        for (int k = 0; k < 2; ++k)
        {
            const int i = (paint + k) % 2;
            const float scale = scales[i];
            renderArea (screens[i], bands, scale, (paint / 2) % 2 == 0 ? more : juce::RectangleList<int>());
            EXPECT_TRUE (analyser().getUnpaintedArea().isEmpty());
            EXPECT_TRUE (testart::samePixels (screens[i], renderWhole (scale)))
                << "paint " << paint << ", scale " << scale;
        }
    }
}
} // namespace
