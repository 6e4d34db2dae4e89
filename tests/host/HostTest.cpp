#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdlib>

namespace
{
// The bundle folder: the binary lives in <bundle>/Contents/<arch>-linux/.
juce::String bundlePath()
{
    return juce::File (Q738_VST3_BINARY_DIR).getParentDirectory().getParentDirectory().getFullPathName();
}

// One scanned description and a fresh instance per test, as a host makes them.
class HostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        formatManager.addFormat (new juce::VST3PluginFormat());
        auto* format = formatManager.getFormat (0);
        ASSERT_NE (format, nullptr);

        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, bundlePath());
        ASSERT_EQ (found.size(), 1) << "bundle: " << bundlePath();
        description = *found[0];

        juce::String error;
        instance = formatManager.createPluginInstance (description, 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    void TearDown() override { instance.reset(); }

    juce::AudioPluginFormatManager formatManager;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

juce::AudioChannelSet channels (int n)
{
    return juce::AudioChannelSet::canonicalChannelSet (n);
}

juce::AudioProcessor::BusesLayout layout (int in, int out)
{
    juce::AudioProcessor::BusesLayout l;
    l.inputBuses.add (channels (in));
    l.outputBuses.add (channels (out));
    return l;
}
} // namespace

TEST_F (HostTest, DescribesOneEffectByOrvane)
{
    EXPECT_EQ (description.name, "Q738 Tavenu");
    EXPECT_EQ (description.manufacturerName, "Orvane");
    EXPECT_EQ (description.version, "1.6.4");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_TRUE (description.category.contains ("EQ")) << description.category;
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST_F (HostTest, ShowsTheFortyOneParametersByName)
{
    const char* names[] = { "Dump Info", "Bypass", "Polarity", "OS", "LB SW", "LMB SW", "HMB SW", "HB SW",
                            "LB Step SW", "LMB Step SW", "HMB Step SW", "HB Step SW", "LB Freq", "LMB Freq",
                            "HMB Freq", "HB Freq", "LB Gain", "LMB Gain", "HMB Gain", "HB Gain", "Hammer SW",
                            "Voicing", "HP SW", "HP Freq", "LP SW", "LP Freq", "Tremor Gain", "Main Out",
                            "LB Type", "LMB Type", "HMB Type", "HB Type", "LS SW", "LS Freq", "LS Gain",
                            "HS SW", "HS Freq", "HS Gain", "Mix", "Dual Mono", "HPF Pos" };

    // The VST3 wrapper may add its own bypass parameter; ours is reported as the bypass.
    const auto& params = instance->getParameters();
    ASSERT_GE (params.size(), 41);
    for (int i = 0; i < 41; ++i)
        EXPECT_EQ (params[i]->getName (100), juce::String (names[i])) << i;
    EXPECT_EQ (params[2]->getText (1.0f, 100), "ON");
}

TEST_F (HostTest, AcceptsMatchingMonoAndStereoOnly)
{
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layout (2, 2)));
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layout (1, 1)));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout (2, 1)));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout (1, 2)));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout (6, 6)));
}

TEST_F (HostTest, ProcessesBlocksOfManySizesAndRates)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (int blockSize : { 1, 64, 512, 4096 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (blockSize));
            instance->setRateAndBufferSizeDetails (rate, blockSize);
            instance->prepareToPlay (rate, blockSize);

            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            for (int b = 0; b < 8; ++b)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (ch, i, 0.5f * std::sin (0.05f * (float) (b * blockSize + i) + (float) ch));
                instance->processBlock (buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
            }
            instance->releaseResources();
        }
    }
}

TEST_F (HostTest, RestoresTheStateItSaved)
{
    auto& params = instance->getParameters();
    params[16]->setValueNotifyingHost (0.25f);  // LB Gain
    params[38]->setValueNotifyingHost (0.6f);   // Mix
    params[3]->setValueNotifyingHost (1.0f);    // OS

    juce::MemoryBlock saved;
    instance->getStateInformation (saved);
    ASSERT_GT (saved.getSize(), 9u);

    juce::String error;
    auto other = formatManager.createPluginInstance (description, 48000.0, 512, error);
    ASSERT_NE (other, nullptr) << error;
    other->setStateInformation (saved.getData(), (int) saved.getSize());

    auto& restored = other->getParameters();
    EXPECT_NEAR (restored[16]->getValue(), 0.25f, 1e-3f);
    EXPECT_NEAR (restored[38]->getValue(), 0.6f, 1e-2f);
    EXPECT_EQ (restored[3]->getValue(), 1.0f);
}

TEST_F (HostTest, ActivationOfARestoredSessionReportsItsLatency)
{
    // A session saved with OS and Hammer on: the latency is known as soon as
    // the host has activated the restored instance, before any timer ticks.
    auto& params = instance->getParameters();
    params[3]->setValueNotifyingHost (1.0f);    // OS
    params[20]->setValueNotifyingHost (1.0f);   // Hammer SW
    juce::MemoryBlock saved;
    instance->getStateInformation (saved);

    for (double rate : { 44100.0, 96000.0, 192000.0 })
    {
        juce::String error;
        auto restored = formatManager.createPluginInstance (description, rate, 512, error);
        ASSERT_NE (restored, nullptr) << error;
        restored->setStateInformation (saved.getData(), (int) saved.getSize());
        restored->prepareToPlay (rate, 512);
        const int reported = restored->getLatencySamples();

        // The bypassed signal keeps the reported latency: an impulse shows it.
        restored->getParameters()[1]->setValueNotifyingHost (1.0f);  // Bypass
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        int delay = -1;
        for (int block = 0; block < 4 && delay < 0; ++block)
        {
            buffer.clear();
            if (block == 0)
                buffer.setSample (0, 0, 1.0f);
            restored->processBlock (buffer, midi);
            for (int i = 0; i < 512 && delay < 0; ++i)
                if (std::abs (buffer.getSample (0, i)) > 0.5f)
                    delay = block * 512 + i;
        }

        EXPECT_EQ (reported, delay) << rate << " Hz";
        if (rate < 192000.0)
            EXPECT_GT (reported, 0) << rate << " Hz";
        restored->releaseResources();
    }
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // The plug-in keeps a presets folder under the documents folder: keep the
    // test's away from the user's.
    char pattern[] = "/tmp/q738-host-XXXXXX";
    if (const char* home = ::mkdtemp (pattern))
    {
        ::setenv ("HOME", home, 1);
        ::unsetenv ("XDG_CONFIG_HOME");
    }

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    juce::File (juce::String (pattern)).deleteRecursively();
    return result;
}
