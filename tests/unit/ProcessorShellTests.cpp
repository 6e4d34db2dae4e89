// The processor's host-facing shell: names, programs, buses, the bypass
// parameter, the modified marker and what a prepare sends to the chains.

#include <gtest/gtest.h>

#include "Identifiers.h"
#include "PluginProcessor.h"
#include "ProcessorTestAccess.h"

#include <cmath>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

namespace
{
void setParam (PluginProcessor& p, const juce::String& id, float value)
{
    auto* rp = p.apvts.getParameter (id);
    rp->setValueNotifyingHost (rp->convertTo0to1 (value));
}
} // namespace

TEST (ProcessorShell, HostFacingAnswers)
{
    PluginProcessor p;
    EXPECT_EQ (p.getName(), "Q738 Tavenu");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    for (int index : { -1, 0, 1, 99 })
    {
        p.setCurrentProgram (index);
        EXPECT_EQ (p.getCurrentProgram(), 0);
        EXPECT_EQ (p.getProgramName (index), juce::String());
    }

    auto* bypass = dynamic_cast<juce::AudioProcessorParameterWithID*> (p.getBypassParameter());
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getParameterID(), ids::bypass);

    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
}

TEST (ProcessorShell, BusLayouts)
{
    PluginProcessor p;
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool accepted; };
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::mono(), Set::stereo(), false },
        { Set::createLCR(), Set::createLCR(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
        { Set::disabled(), Set::stereo(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

// A parameter change marks the loaded preset as modified only while timer 0
// (started by the preset bar) runs, also when the change comes from another
// thread; the marker tick turns it into the stored setting.
TEST (ProcessorShell, ModifiedMarkerFollowsTimerZero)
{
    PluginProcessor p;
    setParam (p, ids::mix, 10.0f);
    EXPECT_FALSE (p.changedSinceLoad.load());

    p.startTimer (0, 1000);
    setParam (p, ids::mix, 20.0f);
    EXPECT_TRUE (p.changedSinceLoad.load());

    p.timerCallback (0);
    EXPECT_FALSE (p.changedSinceLoad.load());
    EXPECT_EQ ((int) p.getExtraSetting (ids::reddotstate, ids::extraTag), 1);
    EXPECT_TRUE (p.isTimerRunning (0));

    std::thread other ([&p] { setParam (p, ids::mix, 30.0f); });
    other.join();
    EXPECT_TRUE (p.changedSinceLoad.load());

    p.stopTimer (0);
    p.changedSinceLoad = false;
    std::thread again ([&p] { setParam (p, ids::mix, 40.0f); });
    again.join();
    setParam (p, ids::mix, 50.0f);
    EXPECT_FALSE (p.changedSinceLoad.load());

    // A prepare sends every parameter again, which counts as a change while
    // timer 0 runs.
    p.prepareToPlay (48000.0, 256);
    EXPECT_FALSE (p.changedSinceLoad.load());
    p.startTimer (0, 1000);
    p.prepareToPlay (48000.0, 256);
    EXPECT_TRUE (p.changedSinceLoad.load());
    p.stopTimer (0);
}

TEST (ProcessorShell, ControlActiveFlagsReachMainAndIirOnly)
{
    PluginProcessor p;
    ASSERT_TRUE (p.isControlActive (ids::eq1gain));
    p.setControlActive (ids::eq1gain, 0);
    EXPECT_FALSE (p.isControlActive (ids::eq1gain));
    EXPECT_FALSE (p.mainChain.isControlActive (ids::eq1gain));
    EXPECT_FALSE (internals (p).iirChain.isControlActive (ids::eq1gain));
    EXPECT_TRUE (internals (p).inChain.isControlActive (ids::eq1gain));
    p.setControlActive (ids::eq1gain, 1);
    EXPECT_TRUE (p.isControlActive (ids::eq1gain));
}

TEST (ProcessorShell, AboutTexts)
{
    PluginProcessor p;
    EXPECT_EQ (p.aboutWrapperType, juce::AudioProcessor::getWrapperTypeDescription (p.wrapperType));
    EXPECT_EQ (p.aboutSystemName, juce::SystemStats::getOperatingSystemName());
    EXPECT_FALSE (p.aboutWrapperType.isEmpty());
}

namespace
{
// What a plug-in wrapper hears of the processor's parameters, as the host
// then does.
struct HostSide final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        heard.emplace_back (index, value);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::vector<std::pair<int, float>> heard;
};

// The value of one parameter in a saved state, as its text.
juce::String savedValue (PluginProcessor& p, const juce::String& id)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    if (xml != nullptr)
        for (auto* child : xml->getChildWithTagNameIterator (ids::paramTag))
            if (child->getStringAttribute ("id") == id)
                return child->getStringAttribute ("value");
    return "(none)";
}
} // namespace

TEST (ProcessorShell, NaNFromTheHostForAnyParameterLeavesTheOutputFinite)
{
    PluginProcessor p;
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    p.setRateAndBufferSizeDetails (rate, blockSize);
    p.prepareToPlay (rate, blockSize);

    HostSide host;
    p.addListener (&host);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int sampleIndex = 0;

    for (const auto& id : p.parameterIds)
    {
        SCOPED_TRACE (id.toStdString());
        auto* param = p.apvts.getParameter (id);
        ASSERT_NE (param, nullptr);
        const auto defaultValue = param->getDefaultValue();
        const auto savedDefault = savedValue (p, id);

        // What JUCE's plug-in wrappers do with a value from the host.
        const auto nan = std::numeric_limits<float>::quiet_NaN();
        param->setValue (nan);
        param->sendValueChangedMessageToListeners (nan);

        // The parameter holds its default: what it reads back, its text and
        // the saved state, and the host hears of it at the next tick of the
        // processor's 50 ms timer.
        EXPECT_EQ (param->getValue(), defaultValue);
        EXPECT_EQ (param->getCurrentValueAsText(), param->getText (defaultValue, 0));
        EXPECT_EQ (param->getText (nan, 0), param->getText (defaultValue, 0));
        EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue (id)->load(), param->convertFrom0to1 (defaultValue));
        EXPECT_EQ (savedValue (p, id), savedDefault);

        host.heard.clear();
        p.timerCallback (11);
        ASSERT_EQ (host.heard.size(), 1u);
        EXPECT_EQ (host.heard[0].first, param->getParameterIndex());
        EXPECT_EQ (host.heard[0].second, defaultValue);
        host.heard.clear();
        p.timerCallback (11);
        EXPECT_TRUE (host.heard.empty());

        // One second of a 1 kHz tone at -12 dB.
        int nonFinite = 0;
        double lastBlockEnergy = 0.0;
        for (int block = 0; block < (int) rate / blockSize; ++block)
        {
            for (int i = 0; i < blockSize; ++i, ++sampleIndex)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * sampleIndex / rate));

            p.processBlock (buffer, midi);

            lastBlockEnergy = 0.0;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto x = buffer.getSample (ch, i);
                    nonFinite += std::isfinite (x) ? 0 : 1;
                    lastBlockEnergy += (double) x * x;
                }
        }

        EXPECT_EQ (nonFinite, 0);
        EXPECT_GT (lastBlockEnergy, 1e-3);

        param->setValueNotifyingHost (param->getDefaultValue());
    }
    p.removeListener (&host);
}

TEST (ProcessorShell, LongAutomationKeepsTheUndoHistoryBounded)
{
    PluginProcessor p;
    juce::RangedAudioParameter* automated[] = { p.apvts.getParameter (ids::mix), p.apvts.getParameter (ids::eq1gain),
                                                p.apvts.getParameter (ids::outgain), p.apvts.getParameter (ids::lsfreq) };

    // Four parameters automated at 100 Hz for a minute. The value-tree
    // state's own timer moves the changes into the tree (copyState does the
    // same at once); the processor's 50 ms timer ticks every fifth step.
    constexpr int stepsPerSecond = 100;
    int unitsOfOneTick = 0, unitsAfterTenSeconds = 0;
    for (int step = 0; step < 60 * stepsPerSecond; ++step)
    {
        for (int k = 0; k < 4; ++k)
            automated[k]->setValueNotifyingHost ((float) ((step * 7 + k * 13) % 100) / 100.0f);
        p.apvts.copyState();

        if (step % 5 == 4)
            p.timerCallback (11);
        if (step == 4)
            unitsOfOneTick = -p.undoManager.getNumberOfUnitsTakenUpByStoredCommands();
        if (step == 9)
            unitsOfOneTick += p.undoManager.getNumberOfUnitsTakenUpByStoredCommands();
        if (step == 10 * stepsPerSecond)
            unitsAfterTenSeconds = p.undoManager.getNumberOfUnitsTakenUpByStoredCommands();
    }

    // JUCE's default limits apply once the history is cut into transactions:
    // 30000 units, but never fewer than 30 transactions.
    const int units = p.undoManager.getNumberOfUnitsTakenUpByStoredCommands();
    ASSERT_GT (unitsOfOneTick, 0);
    EXPECT_LE (units, juce::jmax (30000, 31 * unitsOfOneTick));
    EXPECT_LE (units, unitsAfterTenSeconds + unitsOfOneTick);
    EXPECT_LE (p.undoManager.getNumActionsInCurrentTransaction(), 4 * 5);
    EXPECT_TRUE (p.undoManager.canUndo());
}
