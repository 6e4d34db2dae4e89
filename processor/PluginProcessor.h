#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <thread>
#include <vector>

#include "dsp/DSPContext.h"
#include "PresetStore.h"
#include "IRProcessor.h"
#include "LastBlockHandover.h"
#include "MeterBank.h"
#include "SingleChannelSampleFifo.h"
#include "SubProcessor.h"
#include "PluginParameter.h"

namespace params { struct Row; }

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

    // True when setStateInformation would restore this blob: it decodes, and
    // its root is this plug-in's state type. Any other blob the restore ignores.
    static bool canRestoreState (const void* data, int sizeInBytes);
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Prepares everything again at the host's current set-up, for a preset
    // load on the message thread. The rate and block size are read under the
    // prepare lock, so a host's own re-prepare either ends before they are
    // read or waits until this one is done, and the last prepare is always at
    // the host's set-up. Before the host has prepared the processor there is
    // no set-up: only every parameter is sent to the chains again (what a
    // prepare ends with), and the result is false.
    bool prepareAgainAtHostSetUp();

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

private:
    //==============================================================================
    // Declared before the editor-facing members, which are built from them:
    // the chains share the context.
    stk::DSPContext dspContext;
    SubProcessor iirChain { &dspContext, "IIR" };
    SubProcessor inChain  { &dspContext, "IN" };

    juce::Array<juce::File> presetList;  // the preset files, the Default preset first

    MeterBank meters;
    juce::dsp::ProcessSpec processSpec { 44100.0, 512, 2 };
    LastBlockHandover lastBlocks;  // the latest input / output block, for timer 11

    // Every parameter's notice of a replaced non-finite value, filled while
    // the layout is built (before apvts, which owns the parameters).
    std::vector<params::ReplacedValueNotice*> replacedValueNotices;

public:
    //==============================================================================
    // Editor-facing members. The editor holds a plain reference to the
    // processor and uses these directly, on the message thread (together with
    // the settings functions, the meter getters, updateAboutInfo, the
    // control-active functions and timer 0 above).
    SubProcessor mainChain { &dspContext, "Main" };   // its Bypass value and set-up

    float baseWidth = 240.0f;

    // The "Main" chain's set-up rate for the editor: prepareToPlay writes the
    // chain's set-up on the host's thread, so the editor reads this atomic copy.
    double getSampleRateForEditor() const noexcept { return mainChain.getPreparedSampleRate(); }

    juce::String aboutWrapperType, aboutSystemName;
    juce::String lastVersion;
    juce::File presetsFolder { getPresetsFolder() };
    std::atomic<bool> changedSinceLoad { false };
    juce::MemoryBlock stateBlockB, stateBlockA;
    int stateSlotFlag = 0;

    // The preset bar writes the preset name with the undo manager and, without
    // a running set-up, re-sends every parameter. Both come before apvts: the
    // layout fills parameterIds while apvts is built, and apvts keeps a
    // pointer to the undo manager.
    juce::StringArray parameterIds;      // the parameter identifiers in layout order
    juce::UndoManager undoManager;

    juce::AudioProcessorValueTreeState apvts;

    bool hostNudge = false;

    IRProcessor irProcessor;
    SingleChannelSampleFifo<juce::AudioBuffer<float>> inputQueue, outputQueue;
    std::atomic<bool> isPlaying { false };

private:
    // The unit tests reach the chains, lists and meters through this.
    friend struct PluginProcessorTestAccess;

    // Loads the preset at the stored preset index into the state and into
    // both A/B slots; nothing happens when there is no such preset.
    void loadStartPreset();

    using ValueToText = params::ValueToText;
    using TextToValue = params::TextToValue;

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    ValueToText valueToText (const params::Row& row);
    void addBoolParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                           const juce::String& identifier, const juce::String& name, float defaultValue,
                           ValueToText valueToText, TextToValue textToValue);
    void addFloatParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                            const juce::String& identifier, const juce::String& name, float defaultValue,
                            float minimum, float maximum, float interval, float skew,
                            ValueToText valueToText, TextToValue textToValue);

    std::atomic<bool> markerTimerRunning { false };  // multi-timer 0 runs

    juce::AudioBuffer<double> doubleBuffer;
    // One prepare at a time (host thread or message thread), with the audio
    // callback kept out; the order of the locks is explained at prepareToPlay.
    class PrepareScope;
    juce::CriticalSection prepareLock;
    std::atomic<std::thread::id> prepareOwner {};  // the thread inside a prepare scope, if any
    int processingHolds = 0;                        // these two under the callback lock
    bool suspendedBeforeHolds = false;
    void holdProcessing();
    void releaseProcessing();

    int getMainInputChannels() const noexcept;
    void handOverLastBlocks();
    void primeParameterNotifications();
    void reportLatency();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
