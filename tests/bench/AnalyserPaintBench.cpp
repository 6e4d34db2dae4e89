// One analyser frame of the open graph panel as the window draws it: a block
// of tone and noise reaches both sides, the analyser's tick builds the paths
// and asks for the area that changed, and that area of the graph is cleared
// and painted again into the window's picture through the renderer's clip, as
// JUCE's Linux repaint does. No window and no timers: the same work in a
// loop, at the design size on a display of one and of two pixels a unit.
// The times are for warm caches; between the real frames, 50 ms apart, the
// caches go cold and the same work takes about half as long again.

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "IRGraph.h"
#include "PluginProcessor.h"
#include "SpectAnalyserComponent.h"

#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockLength = 512;

struct PaintedGraph
{
    explicit PaintedGraph (float scaleToUse) : scale (scaleToUse)
    {
        processor.setRateAndBufferSizeDetails (rate, blockLength);
        processor.inputQueue.prepare();
        processor.outputQueue.prepare();
        processor.isPlaying = true;
        graph.setSize (575, 689);
        graph.stopTimer();
        graph.updateResponseCurve();
        graph.getSpectrum().stopTimer();
        graph.getSpectrum().setInputHidden (false);
        graph.getSpectrum().setOutputHidden (false);

        screen = juce::Image (juce::Image::ARGB, juce::roundToInt (575 * scale), juce::roundToInt (689 * scale), true);
        // The first frames fill the smoothers; the loop then runs on a
        // picture in its steady state.
        for (int i = 0; i < 40; ++i)
            frame();
    }

    void feed()
    {
        juce::AudioBuffer<float> in (1, blockLength + 1), out (1, blockLength + 1);
        for (int i = 0; i < in.getNumSamples(); ++i, phase += juce::MathConstants<double>::twoPi * 440.0 / rate)
        {
            const auto s = (float) (0.3 * std::sin (phase)) + 0.05f * (random.nextFloat() - 0.5f);
            in.setSample (0, i, s);
            out.setSample (0, i, 0.7f * s);
        }
        processor.inputQueue.update (in);
        processor.outputQueue.update (out);
    }

    void frame()
    {
        feed();
        auto& analyser = graph.getSpectrum();
        analyser.timerCallback();

        juce::RectangleList<int> device;
        for (auto r : analyser.getLastRepaintArea())
            device.add ((r + analyser.getPosition()).toFloat().transformedBy (juce::AffineTransform::scale (scale))
                            .getSmallestIntegerContainer());
        if (device.isEmpty())
            return;

        for (auto r : device)
            screen.clear (r);
        juce::LowLevelGraphicsSoftwareRenderer context (screen, {}, device);
        juce::Graphics g (context);
        g.addTransform (juce::AffineTransform::scale (scale));
        graph.paintEntireComponent (g, false);
    }

    const float scale;
    PluginProcessor processor;
    IRGraph graph { &processor, [] { return std::vector<double> (4096, 1.0); } };
    juce::Image screen;
    juce::Random random { 3 };
    double phase = 0.0;
};

void analyserFrame (benchmark::State& state)
{
    PaintedGraph painted ((float) state.range (0));
    for (auto _ : state)
        painted.frame();
}
} // namespace

BENCHMARK (analyserFrame)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
