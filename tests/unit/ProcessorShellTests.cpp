// The processor's host-facing shell: names, programs, buses, the bypass
// parameter, the modified marker and what a prepare sends to the chains.

#include <gtest/gtest.h>

#include "Identifiers.h"
#include "PluginProcessor.h"
#include "ProcessorTestAccess.h"

#include <thread>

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
