#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "dsp/DSPContext.h"
#include "PresetStore.h"
#include "IRProcessor.h"
#include "LastBlockHandover.h"
#include "MeterBank.h"
#include "SingleChannelSampleFifo.h"
#include "SubProcessor.h"

class PluginProcessor : public juce::AudioProcessor,
                        public juce::AudioProcessorValueTreeState::Listener,
                        public juce::MultiTimer
{
public:
    PluginProcessor();
    ~PluginProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback (int timerID) override;

    // The processor's numbered timers. These stand in for juce::MultiTimer's
    // own start and stop so that timer 0 (the modified marker, which the
    // preset bar runs) is mirrored in an atomic: parameterChanged also runs on
    // the audio thread, where asking the multi-timer whether a timer runs
    // would take its timer-list spin lock, which the message thread holds
    // while it starts timers.
    void startTimer (int timerID, int intervalInMilliseconds) noexcept;
    void stopTimer (int timerID) noexcept;

    //==============================================================================
    // Settings ("EXTRA" children of the state tree).
    juce::var getExtraSetting (const juce::String& key, const juce::String& tag);
    void setExtraSetting (const juce::var& value, const juce::String& key, const juce::String& tag);

    // Settings in the preset files (keys matched exactly there).
    void writeExtraSettingToDefaultPreset (const juce::var& value, const juce::String& key, const juce::String& tag);
    juce::var readExtraSettingFromDefaultPreset (const juce::String& key, const juce::String& tag);
    void writeExtraSettingToAllPresets (const juce::var& value, const juce::String& key, const juce::String& tag,
                                        const juce::var& initialValue);

    // Loads the preset at the stored preset index into the state and into
    // both A/B slots; nothing happens when there is no such preset.
    void loadStartPreset();

    void updateAboutInfo();
    void setControlActive (const juce::String& identifier, int active);
    bool isControlActive (const juce::String& identifier);

    static void downmixToMono (const juce::AudioBuffer<double>& block, juce::AudioBuffer<float>& target);

    //==============================================================================
    // Meters (the level getters and timers run on the message thread).
    void resetMeters();
    void updateInputMeters (const juce::AudioBuffer<double>& block) noexcept;
    void updateOutputMeters (const juce::AudioBuffer<double>& block) noexcept;
    float getPeakLevel (int which);  // 0 input, 1 output; dB
    float getFastLevel (int which);

    //==============================================================================
    stk::DSPContext dspContext;
    SubProcessor mainChain { &dspContext, "Main" };
    SubProcessor iirChain  { &dspContext, "IIR" };
    SubProcessor inChain   { &dspContext, "IN" };

    float baseWidth = 240.0f;

    // The "Main" chain's set-up rate for the editor: prepareToPlay writes the
    // chain's set-up on the host's thread, so the editor reads this atomic copy.
    double getSampleRateForEditor() const noexcept { return mainChain.getPreparedSampleRate(); }

    // Declared defaults, read by the parameter layout.
    struct Defaults
    {
        float infodump = 0.0f, bypass = 0.0f, polarity = 0.0f, os = 0.0f;
        float eq1act = 1.0f, eq2act = 1.0f, eq3act = 1.0f, eq4act = 1.0f;
        float lbstp = 1.0f, lmbstp = 1.0f, mhbstp = 1.0f, hbstp = 1.0f;
        float eq1freq = 0.0f, eq2freq = 0.0f, eq3freq = 0.0f, eq4freq = 0.0f;
        float eq1gain = 0.0f, eq2gain = 0.0f, eq3gain = 0.0f, eq4gain = 0.0f;
        float hammeractv = 0.0f, voicing = 0.0f, hpactv = 1.0f, hpf = 1.0f;
        float lpactv = 0.0f, lpf = 7.0f, trgain = 0.0f, outgain = 0.0f;
        float lbtype = 0.0f, lmbtype = 0.0f, mhbtype = 0.0f, hbtype = 0.0f;
        float lsactv = 1.0f, lsfreq = 100.0f, lsgain = 0.0f;
        float hsactv = 1.0f, hsfreq = 10000.0f, hsgain = 0.0f;
        float mix = 0.0f, dualmono = 1.0f, hpfpos = 1.0f;
        float bandGainMin = -12.0f, bandGainMax = 12.0f;
        float voicingMin = -100.0f, voicingMax = 100.0f;
    };
    const Defaults defaults {};

    juce::StringArray parameterIds;

    juce::String aboutWrapperType, aboutSystemName;
    juce::String lastVersion;
    juce::File presetsFolder { getPresetsFolder() };
    juce::Array<juce::File> presetList;
    std::atomic<bool> changedSinceLoad { false };
    juce::MemoryBlock stateBlockB, stateBlockA;
    int stateSlotFlag = 0;

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState apvts;

    bool hostNudge = false;

    MeterBank meters;

    juce::dsp::ProcessSpec processSpec { 44100.0, 512, 2 };

    IRProcessor irProcessor;
    SingleChannelSampleFifo<juce::AudioBuffer<float>> inputQueue, outputQueue;
    LastBlockHandover lastBlocks;  // the latest input / output block, for timer 11
    std::atomic<bool> isPlaying { false };

private:
    using ValueToText = std::function<juce::String (float, int)>;
    using TextToValue = std::function<float (const juce::String&)>;

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void addBoolParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                           const juce::String& identifier, const juce::String& name, float defaultValue,
                           ValueToText valueToText, TextToValue textToValue);
    void addFloatParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                            const juce::String& identifier, const juce::String& name, float defaultValue,
                            float minimum, float maximum, float interval, float skew,
                            ValueToText valueToText, TextToValue textToValue);

    std::atomic<bool> markerTimerRunning { false };  // multi-timer 0 runs

    juce::AudioBuffer<double> doubleBuffer;
    juce::CriticalSection prepareLock;   // one prepareToPlay at a time (host thread or message thread)

    int getMainInputChannels() const noexcept;
    void handOverLastBlocks();
    void primeParameterNotifications();
    void reportLatency();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
