// Parameter changes, control-active flags, response measurements and a
// re-prepare from other threads while the audio thread runs blocks. Built and
// run under ThreadSanitizer by scripts/checks.d/tsan.sh.

#include <gtest/gtest.h>

#include "ChainTesting.h"
#include "FinishWithin.h"
#include "ProcessorTestAccess.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace chaintest;

namespace
{
// What JUCE's plug-in wrappers do around each block: take the callback lock,
// skip the block while the processor is suspended.
void runHostBlock (PluginProcessor& p, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedLock callback (p.getCallbackLock());
    if (p.isSuspended())
        buffer.clear();
    else
        p.processBlock (buffer, midi);
}

bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (ch, i)))
                return false;
    return true;
}
} // namespace

TEST (ThreadSafety, ParameterChangesFromOtherThreadsWhileBlocksRun)
{
    PluginProcessor p;
    p.prepareToPlay (48000.0, 256);
    setParameter (p, ids::hammeractv, 1.0f);

    std::atomic<bool> stop { false }, audioOk { true };
    std::atomic<int> blocks { 0 };

    // The host's audio thread, also automating a few parameters.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (1);
        while (! stop.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, 0.3f * (random.nextFloat() - 0.5f));
            const int n = blocks.fetch_add (1);
            if (n % 5 == 0)
                setParameter (p, ids::eq4gain, (float) (n % 24 - 12));
            if (n % 7 == 0)
                setParameter (p, ids::os, (float) ((n / 7) % 2));
            // Offline renders in turn with real time: the chains' clock then
            // follows the blocks while the measurement reads it.
            p.setNonRealtime ((n / 50) % 2 == 1);
            runHostBlock (p, buffer, midi);
            if (! allFinite (buffer))
                audioOk = false;
        }
    });

    // The editor: every kind of parameter, and the control-active flags.
    std::thread editor ([&]
    {
        juce::Random random (2);
        const auto flags = flagIdentifiers();
        int round = 0;
        while (! stop.load())
        {
            for (const auto& id : internals (p).parameterIds)
            {
                auto* param = p.apvts.getParameter (id);
                if (id != ids::bypass)
                    param->setValueNotifyingHost (random.nextFloat());
            }
            p.setControlActive (flags[round % flags.size()], round % 2);
            ++round;
            std::this_thread::yield();
        }
    });

    // The response measurement: the "IIR" chain processes its impulse.
    std::thread measurement ([&]
    {
        juce::AudioBuffer<double> impulse (1, 8192);
        while (! stop.load())
        {
            impulse.clear();
            impulse.setSample (0, 0, 1.0);
            internals (p).iirChain.process (impulse);
        }
    });

    // Meanwhile the message thread runs the timers (drift re-draws, latency
    // report) and prepares the processor again, as a preset load does.
    const auto start = juce::Time::getMillisecondCounter();
    int prepares = 0;
    while (juce::Time::getMillisecondCounter() - start < 1500 || blocks.load() < 200)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        if (++prepares % 10 == 0)
        {
            p.mainChain.getBypassValue().exchange (1.0f);
            p.prepareToPlay (48000.0, 256);
        }
    }

    stop = true;
    audio.join();
    editor.join();
    measurement.join();

    EXPECT_TRUE (audioOk.load());
    EXPECT_GT (blocks.load(), 100);
}

TEST (ThreadSafety, PrepareWaitsForARunningBlockOfTheChain)
{
    // A chain on its own, processed on one thread and prepared on another,
    // without any processor-level suspension: the chain's own guard keeps the
    // two apart.
    stk::DSPContext context;
    SubProcessor chain (&context, "IIR");
    chain.prepare ({ 48000.0, 512, 1 });
    chain.parameterChanged (ids::hammeractv, 1.0f);

    std::atomic<bool> stop { false };
    std::thread worker ([&]
    {
        juce::AudioBuffer<double> b (1, 8192);
        while (! stop.load())
        {
            b.clear();
            b.setSample (0, 0, 1.0);
            chain.process (b);
        }
    });

    for (int i = 0; i < 30; ++i)
        chain.prepare ({ i % 2 == 0 ? 44100.0 : 48000.0, 512, 1 });

    stop = true;
    worker.join();
    SUCCEED();
}

// Some of JUCE's wrappers call prepareToPlay with the callback lock already
// held (AAX from its process call when a block is larger than any before, the
// AUs on their offline switch), while the preset bar may be loading a preset
// on the message thread, which prepares again as well. Both prepares end,
// one after the other, and processing runs again afterwards.
TEST (ThreadSafety, PrepareUnderTheCallbackLockDuringAPresetLoadEndsBoth)
{
    PluginProcessor p;
    p.setRateAndBufferSizeDetails (48000.0, 256);
    p.prepareToPlay (48000.0, 256);
    juce::MemoryBlock preset;
    p.getStateInformation (preset);

    testutil::finishWithin (std::chrono::seconds (60), "a prepare under the callback lock during a preset load", [&]
    {
        for (int round = 0; round < 20; ++round)
        {
            std::atomic<bool> holding { false };
            std::thread wrapper ([&]
            {
                const juce::ScopedLock callback (p.getCallbackLock());
                holding = true;
                // The load on the message thread reaches its own prepare meanwhile.
                std::this_thread::sleep_for (std::chrono::milliseconds (round % 2 == 0 ? 20 : 0));
                p.prepareToPlay (48000.0, 256);
            });
            while (! holding.load())
                std::this_thread::yield();

            // The preset bar's load.
            p.mainChain.getBypassValue().exchange (1.0f);
            p.setStateInformation (preset.getData(), (int) preset.getSize());
            EXPECT_TRUE (p.prepareAgainAtHostSetUp());
            wrapper.join();
        }
    });

    EXPECT_FALSE (p.isSuspended());
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int i = 0; i < 256; ++i)
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, i, 0.25f * std::sin (0.1f * (float) i));
    runHostBlock (p, buffer, midi);
    EXPECT_TRUE (allFinite (buffer));
    EXPECT_GT (buffer.getMagnitude (0, 256), 0.01f);
}
