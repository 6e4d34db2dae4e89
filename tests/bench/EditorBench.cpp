// The open editor with its graph panel and both analyser curves on screen,
// while audio plays at 48 kHz in real time on a thread of its own. Each
// iteration runs the message loop for one second of audio; the
// "message_thread_percent" counter is the message thread's CPU time over that
// wall time, as a percentage of one core (meters, response measurement,
// analyser, timers and painting together).

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "Identifiers.h"
#include "PluginProcessor.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <thread>

#include "BareXServer.h"  // after JUCE: Xlib's macros clash with its names

// JUCE's own message loop step, as MessageManager::runDispatchLoop runs it:
// it waits for the next event instead of polling every millisecond the way
// runDispatchLoopUntil does, so the loop itself costs what a host's costs.
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
// Runs the message loop for the given time, the way a host does.
void runMessageLoopFor (double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    while (std::chrono::steady_clock::now() < end)
        juce::detail::dispatchNextMessageOnSystemQueue (false);
}

// Before main, so before JUCE first talks to the X server.
const bool haveXServer = prepareBareXServer();

struct PlayingHead : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        return info;
    }
};

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

// Plays a tone with some noise in 512-sample blocks at the pace of 48 kHz.
class RealTimeAudio
{
public:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;

    explicit RealTimeAudio (PluginProcessor& p) : processor (p)
    {
        thread = std::thread ([this] { run(); });
    }

    ~RealTimeAudio()
    {
        running.store (false);
        thread.join();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (3);
        const auto period = std::chrono::duration<double> ((double) blockSize / rate);
        auto next = std::chrono::steady_clock::now();
        double phase = 0.0;

        while (running.load())
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto s = (float) (0.3 * std::sin (phase)) + 0.05f * (random.nextFloat() - 0.5f);
                phase += juce::MathConstants<double>::twoPi * 440.0 / rate;
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, s);
            }
            processor.processBlock (buffer, midi);
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (next);
        }
    }

    PluginProcessor& processor;
    std::atomic<bool> running { true };
    std::thread thread;
};

void editorWhilePlaying (benchmark::State& state, bool withEditor, bool panelOpen, bool analyser)
{
    if (! haveXServer || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        state.SkipWithError ("needs a display");
        return;
    }

    PluginProcessor processor;
    PlayingHead head;
    processor.setPlayHead (&head);
    processor.setRateAndBufferSizeDetails (RealTimeAudio::rate, RealTimeAudio::blockSize);  // as a host does
    processor.prepareToPlay (RealTimeAudio::rate, RealTimeAudio::blockSize);
    processor.setExtraSetting (panelOpen ? 2 : 1, ids::plotter, ids::extraTag);
    processor.setExtraSetting (analyser ? 2 : 1, ids::inplot, ids::extraTag);
    processor.setExtraSetting (analyser ? 2 : 1, ids::outplot, ids::extraTag);

    std::unique_ptr<juce::AudioProcessorEditor> editor (withEditor ? processor.createEditor() : nullptr);
    if (editor != nullptr)
    {
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    double cpu = 0.0, wall = 0.0;
    {
        RealTimeAudio audio (processor);
        // Past the second in which the response is measured after the
        // prepare: the figure is for a setting that stands still.
        runMessageLoopFor (1.5);

        for (auto _ : state)
        {
            const auto cpuStart = threadCpuSeconds();
            const auto wallStart = std::chrono::steady_clock::now();
            runMessageLoopFor (1.0);
            const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
            cpu += threadCpuSeconds() - cpuStart;
            wall += seconds;
            state.SetIterationTime (seconds);
        }
    }

    if (editor != nullptr)
        editor->removeFromDesktop();
    editor.reset();
    processor.setPlayHead (nullptr);

    state.counters["message_thread_percent"] = wall > 0.0 ? 100.0 * cpu / wall : 0.0;
}
} // namespace

// The figure that counts is the first; the others show where the time goes
// (the last one is the processor's own timers, with no editor open).
BENCHMARK_CAPTURE (editorWhilePlaying, PanelOpenWithAnalyser, true, true, true)
    ->Iterations (2)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (editorWhilePlaying, PanelOpenCurvesHidden, true, true, false)
    ->Iterations (2)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (editorWhilePlaying, PanelClosed, true, false, false)
    ->Iterations (2)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (editorWhilePlaying, NoEditor, false, false, false)
    ->Iterations (2)->UseManualTime()->Unit (benchmark::kMillisecond);
