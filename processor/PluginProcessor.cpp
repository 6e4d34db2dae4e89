#include "PluginProcessor.h"

#include "Identifiers.h"
#include "ParameterTable.h"
#include "ParameterText.h"
#include "PluginEditor.h"
#include "PluginParameter.h"
#include "StateXml.h"

#include <cmath>
#include <thread>

//==============================================================================
PluginProcessor::PluginProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, &undoManager, juce::Identifier (ids::stateType), createParameterLayout())
{
    // Sized for the default set-up until the host prepares the processor.
    doubleBuffer.setSize ((int) processSpec.numChannels, (int) processSpec.maximumBlockSize);

    updateAboutInfo();
    primeParameterNotifications();

    for (const auto& id : parameterIds)
        apvts.addParameterListener (id, this);

    // Presets: list the folder, make sure "Default" exists and comes first,
    // order the others and bring each file's stored index and name up to date,
    // then start from the preset at the stored index.
    presetList = findPresetFiles (presetsFolder, presetList);
    presetList = ensureDefaultPreset (*this, presetList);
    presetList = moveDefaultPresetFirst (presetList);
    presetList = sortPresetsByName (presetList);
    presetList = syncPresetIndices (presetList);
    presetList = syncPresetNames (presetList);
    loadStartPreset();

    meters.onHoldRestart = [this] (int channel, int delayMs) { startTimer (channel == 0 ? 9 : 10, delayMs); };
    resetMeters();

    startTimer (11, 50);
    timerCallback (11);
}

PluginProcessor::~PluginProcessor()
{
    stopTimer (0);
    stopTimer (8);
    stopTimer (9);
    stopTimer (10);
    stopTimer (11);

    for (const auto& id : parameterIds)
        apvts.removeParameterListener (id, this);
}

//==============================================================================
void PluginProcessor::addBoolParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                                        const juce::String& identifier, const juce::String& name, float defaultValue,
                                        ValueToText valueToText, TextToValue textToValue)
{
    parameterIds.add (identifier);

    const auto attributes = juce::AudioParameterBoolAttributes()
                                .withLabel ("")
                                .withCategory (juce::AudioProcessorParameter::genericParameter);

    auto parameter = std::make_unique<params::PluginParameter<juce::AudioParameterBool>> (
        std::move (valueToText), std::move (textToValue), juce::ParameterID { identifier, 1 }, name,
        ! juce::exactlyEqual (defaultValue, 0.0f), attributes);
    replacedValueNotices.push_back (parameter.get());
    layout.add (std::move (parameter));
}

void PluginProcessor::addFloatParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                                         const juce::String& identifier, const juce::String& name, float defaultValue,
                                         float minimum, float maximum, float interval, float skew,
                                         ValueToText valueToText, TextToValue textToValue)
{
    parameterIds.add (identifier);

    const auto attributes = juce::AudioParameterFloatAttributes()
                                .withLabel ("")
                                .withCategory (juce::AudioProcessorParameter::genericParameter);

    auto parameter = std::make_unique<params::PluginParameter<juce::AudioParameterFloat>> (
        std::move (valueToText), std::move (textToValue), juce::ParameterID { identifier, 1 }, name,
        juce::NormalisableRange<float> (minimum, maximum, interval, skew), defaultValue, attributes);
    replacedValueNotices.push_back (parameter.get());
    layout.add (std::move (parameter));
}

juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& row : params::table)
    {
        const auto text = valueToText (row);
        const TextToValue parse = [style = row.text] (const juce::String& t) { return paramtext::textToValue (style, t); };
        if (row.kind == params::Kind::toggle)
            addBoolParameter (layout, *row.id, row.name, row.defaultValue, text, parse);
        else
            addFloatParameter (layout, *row.id, row.name, row.defaultValue, row.range.minimum, row.range.maximum,
                               row.interval, row.skew, text, parse);
    }

    return layout;
}

PluginProcessor::ValueToText PluginProcessor::valueToText (const params::Row& row)
{
    // The band gains show one decimal while their step switch is on, two while it is off.
    if (row.text == params::Text::bandGain)
    {
        const juce::String stepSwitchId = *row.textSwitch;
        return [this, stepSwitchId] (float v, int)
        {
            const auto* sw = apvts.getRawParameterValue (stepSwitchId);
            return paramtext::bandGain (v, sw != nullptr && sw->load() > 0.5f);
        };
    }

    return [fn = paramtext::textFunction (row.text)] (float v, int) { return fn (v); };
}

//==============================================================================
const juce::String PluginProcessor::getName() const { return ids::productName; }

//==============================================================================
// prepareToPlay also comes from the message thread (the preset bar) while the
// host may be running blocks, and from the host's threads, so two prepares can
// meet. Two locks keep them apart:
//
// - JUCE's callback lock, through suspendProcessing: the wrappers call
//   processBlock with the callback lock held and skip it while the processor
//   is suspended, so suspending waits for a running block to end and keeps
//   the next ones out until everything is prepared again. The audio thread
//   never waits for a prepare: it can only meet the callback lock for the
//   moment it takes to change the suspension.
// - prepareLock: one prepare at a time.
//
// They are always taken in that order, the callback lock first, and the
// callback lock is never waited for while prepareLock is held: some wrappers
// call prepareToPlay with the callback lock already held (AAX from its
// process call when a block is larger than any before, the AUs on their
// offline switch), so a prepare that held prepareLock while it suspended
// would deadlock with them. The suspension is counted, so that it lasts until
// the last of the prepares that meet has ended; a prepare that starts inside
// another one on the same thread (prepareAgainAtHostSetUp, or a host that
// prepares again from a call that the prepare makes) is part of it. The chains
// guard themselves as well (see SubProcessor.h), which also covers the "IIR"
// chain's measurements.
class PluginProcessor::PrepareScope
{
public:
    explicit PrepareScope (PluginProcessor& p)
        : processor (p), nested (p.prepareOwner.load() == std::this_thread::get_id())
    {
        if (nested)
            return;

        processor.holdProcessing();
        processor.prepareLock.enter();
        processor.prepareOwner.store (std::this_thread::get_id());
    }

    ~PrepareScope()
    {
        if (nested)
            return;

        processor.prepareOwner.store (std::thread::id());
        processor.prepareLock.exit();
        processor.releaseProcessing();
    }

private:
    PluginProcessor& processor;
    const bool nested;

    JUCE_DECLARE_NON_COPYABLE (PrepareScope)
};

void PluginProcessor::holdProcessing()
{
    const juce::ScopedLock callback (getCallbackLock());
    if (processingHolds++ == 0)
    {
        suspendedBeforeHolds = isSuspended();
        suspendProcessing (true);
    }
}

void PluginProcessor::releaseProcessing()
{
    const juce::ScopedLock callback (getCallbackLock());
    if (--processingHolds == 0)
        suspendProcessing (suspendedBeforeHolds);
}

void PluginProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const PrepareScope preparing (*this);

    const auto maxBlock = static_cast<juce::uint32> (juce::jmax (1, maximumExpectedSamplesPerBlock));
    const auto* inBus = getBus (true, 0);
    processSpec = { sampleRate, maxBlock, static_cast<juce::uint32> (inBus != nullptr ? inBus->getNumberOfChannels() : 0) };

    dspContext.setSampleRate (sampleRate);
    dspContext.setRateDivisor (1);

    resetMeters();
    startTimer (8, 50);

    mainChain.prepare (processSpec);
    const juce::dsp::ProcessSpec mono { sampleRate, maxBlock, 1 };
    {
        // No measurement runs while the measured chain is being prepared.
        const juce::ScopedLock noMeasurement (irProcessor.getMeasurementLock());
        irProcessor.prepare (mono);
        iirChain.prepare (mono);
        inChain.prepare (mono);
        irProcessor.setProcessingCallback ([this] (juce::AudioBuffer<double>& b) { iirChain.process (b); });
    }

    const int channels = juce::jmax (2, getTotalNumInputChannels(), getTotalNumOutputChannels());
    doubleBuffer.setSize (channels, (int) maxBlock);

    inputQueue.prepare();
    outputQueue.prepare();
    lastBlocks.prepare (channels, (int) maxBlock);

    for (const auto& id : parameterIds)
        if (auto* raw = apvts.getRawParameterValue (id))
            parameterChanged (id, raw->load());

    // A host reads the latency as soon as it has activated the plug-in, before
    // timer 11 can tick.
    reportLatency();
}

bool PluginProcessor::prepareAgainAtHostSetUp()
{
    // The set-up is read inside the same scope as the prepare that uses it.
    const PrepareScope preparing (*this);
    const double rate = getSampleRate();
    const int maximumBlockSize = getBlockSize();

    if (rate > 0.0 && maximumBlockSize > 0)
    {
        prepareToPlay (rate, maximumBlockSize);
        return true;
    }

    for (const auto& id : parameterIds)
        if (auto* raw = apvts.getRawParameterValue (id))
            parameterChanged (id, raw->load());
    return false;
}

void PluginProcessor::releaseResources() {}

bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

juce::AudioProcessorParameter* PluginProcessor::getBypassParameter() const
{
    return apvts.getParameter (ids::bypass);
}

juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    return new PluginEditor (*this);
}

void PluginProcessor::downmixToMono (const juce::AudioBuffer<double>& block, juce::AudioBuffer<float>& target)
{
    LastBlockHandover::downmixToMono (block, target, block.getNumSamples());
}

namespace
{
// Host blocks are converted to double precision in slices no longer than the
// prepared block, so a host that sends more than it announced is served
// without allocating on the audio thread.
template <typename Fn>
void forEachDoubleSlice (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<double>& work, Fn&& fn)
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = juce::jmin (buffer.getNumChannels(), work.getNumChannels());
    const int sliceLength = juce::jmax (1, work.getNumSamples());

    for (int start = 0; start < numSamples; start += sliceLength)
    {
        const int n = juce::jmin (sliceLength, numSamples - start);
        juce::AudioBuffer<double> slice (work.getArrayOfWritePointers(), numChannels, n);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto* src = buffer.getReadPointer (ch, start);
            auto* dst = slice.getWritePointer (ch);
            for (int i = 0; i < n; ++i)
                dst[i] = static_cast<double> (src[i]);
        }

        fn (slice);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto* src = slice.getReadPointer (ch);
            auto* dst = buffer.getWritePointer (ch, start);
            for (int i = 0; i < n; ++i)
                dst[i] = static_cast<float> (src[i]);
        }
    }
}
} // namespace

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    bool playing = false;
    if (auto* head = getPlayHead())
        if (auto pos = head->getPosition())
            playing = pos->getIsPlaying();
    isPlaying.store (playing);

    if (buffer.getNumSamples() < 1)
    {
        meters.dropToFloor();
        return;
    }

    dspContext.beginBlock (buffer.getNumSamples(), isNonRealtime());

    forEachDoubleSlice (buffer, doubleBuffer, [this, playing] (juce::AudioBuffer<double>& block)
    {
        updateInputMeters (block);
        lastBlocks.writeInput (block);
        mainChain.process (block);
        lastBlocks.writeOutput (block);
        lastBlocks.publish (playing);
        updateOutputMeters (block);
    });
}

void PluginProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    isPlaying.store (false);

    if (buffer.getNumSamples() < 1)
        return;

    dspContext.beginBlock (buffer.getNumSamples(), isNonRealtime());

    // With the OS switch on, the bypassed signal keeps the reported latency.
    forEachDoubleSlice (buffer, doubleBuffer, [this] (juce::AudioBuffer<double>& block)
                        { mainChain.processBypassed (block); });

    lastBlocks.writeBypassed (buffer);
    lastBlocks.publish (false);
}

//==============================================================================
void PluginProcessor::parameterChanged (const juce::String& parameterID, float)
{
    irProcessor.requestMeasurement();

    // The hidden Dump Info switch only tells the host that the project
    // changed (the editor's nudge); it is no change of the loaded preset.
    if (markerTimerRunning.load() && parameterID != ids::infodump)
        changedSinceLoad.store (true);

    auto* raw = apvts.getRawParameterValue (parameterID);
    if (raw == nullptr)
        return;

    // One NaN in a filter or gain silences a chain for good. The parameters
    // already replace a host's NaN by their default (PluginParameter.h); the
    // chains' own check stays, as they must never see one.
    float value = raw->load();
    if (! std::isfinite (value))
        value = params::defaultOf (parameterID);

    for (auto* chain : { &mainChain, &iirChain, &inChain })
        chain->parameterChanged (parameterID, value);
}

void PluginProcessor::startTimer (int timerID, int intervalInMilliseconds) noexcept
{
    juce::MultiTimer::startTimer (timerID, intervalInMilliseconds);
    if (timerID == 0)
        markerTimerRunning.store (true);
}

void PluginProcessor::stopTimer (int timerID) noexcept
{
    if (timerID == 0)
        markerTimerRunning.store (false);
    juce::MultiTimer::stopTimer (timerID);
}

void PluginProcessor::timerCallback (int timerID)
{
    switch (timerID)
    {
        case 0:
            if (changedSinceLoad.load())
            {
                setExtraSetting (1, ids::reddotstate, ids::extraTag);
                changedSinceLoad.store (false);
            }
            break;

        case 8:
            meters.tick();
            break;

        case 9:
        case 10:
            // Released: the timer keeps running at its full period (the first
            // period after a rise may have been shortened, see MeterBank).
            if (meters.release (timerID - 9) && getTimerInterval (timerID) != MeterBank::holdTimeMs)
                startTimer (timerID, MeterBank::holdTimeMs);
            break;

        case 11:
            reportLatency();
            handOverLastBlocks();

            // A parameter that replaced a host's non-finite value tells the
            // host the default it holds instead (see PluginParameter.h).
            for (auto* notice : replacedValueNotices)
                notice->tellHostIfReplaced();

            // Every parameter change that reaches the state tree is recorded
            // as an undo action, and the undo manager trims its history only
            // by whole transactions: without a new one now and then, a host
            // playing automation would grow one transaction without end.
            undoManager.beginNewTransaction();
            break;

        default:
            break;
    }
}

//==============================================================================
// Meters and analyser feed.

int PluginProcessor::getMainInputChannels() const noexcept
{
    const auto* bus = getBus (true, 0);
    return bus != nullptr ? bus->getNumberOfChannels() : 0;
}

void PluginProcessor::resetMeters()
{
    meters.requestReset (processSpec.sampleRate);
}

void PluginProcessor::updateInputMeters (const juce::AudioBuffer<double>& block) noexcept
{
    meters.measureInput (block, getMainInputChannels(), getTotalNumInputChannels());
}

void PluginProcessor::updateOutputMeters (const juce::AudioBuffer<double>& block) noexcept
{
    meters.measureOutput (block, getMainInputChannels(), getTotalNumInputChannels());
}

float PluginProcessor::getPeakLevel (int which)
{
    if (which != 0 && which != 1)
        return meters.meterFloor;
    return meters.getPeakLevel (which == 0 ? MeterBank::Side::input : MeterBank::Side::output, getMainInputChannels());
}

float PluginProcessor::getFastLevel (int which)
{
    if (which != 0 && which != 1)
        return MeterBank::silenceDb;
    return meters.getFastLevel (which == 0 ? MeterBank::Side::input : MeterBank::Side::output, getTotalNumInputChannels());
}

// Reported only when it differs, so the host never hears an unchanged latency twice.
void PluginProcessor::reportLatency()
{
    const int latency = mainChain.getLatencySamples();
    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

// JUCE's value-tree state notifies each parameter's listeners through a list
// that allocates its record of running notifications at its first
// notification to a listener. Host automation arrives on the audio thread, so
// every parameter sends that first notification here, on the message thread,
// to a listener that ignores it. A parameter that the state has notified
// before it had listeners (a default off its value grid) passes on only a real
// change: it is moved away and back, which restores its exact value, as the
// grid maps its own points onto themselves. Nobody else hears any of it: the
// host has no listener on a processor under construction and this processor
// listens only from the next step on. No value, state, modified marker or
// host notification changes.
void PluginProcessor::primeParameterNotifications()
{
    struct IgnoreChange final : juce::AudioProcessorValueTreeState::Listener
    {
        void parameterChanged (const juce::String&, float) override { heard = true; }
        bool heard = false;
    };

    for (const auto& id : parameterIds)
    {
        auto* param = apvts.getParameter (id);
        if (param == nullptr)
            continue;

        IgnoreChange ignore;
        apvts.addParameterListener (id, &ignore);

        const auto value = param->getValue();
        param->sendValueChangedMessageToListeners (value);

        if (! ignore.heard)
        {
            const auto away = value < 0.5f ? 1.0f : 0.0f;
            param->setValue (away);
            param->sendValueChangedMessageToListeners (away);
            param->setValue (value);
            param->sendValueChangedMessageToListeners (value);
        }

        jassert (ignore.heard);
        apvts.removeParameterListener (id, &ignore);
    }
}

// Timer 11: the latest block of each side (silence while the transport is
// stopped) goes to the analyser queues.
void PluginProcessor::handOverLastBlocks()
{
    lastBlocks.read ([this] (LastBlockHandover::Slot& last)
    {
        if (last.input.getNumSamples() <= 1)
            return;

        if (! last.playing)
        {
            last.input.clear();
            last.output.clear();
        }

        inputQueue.update (last.input);
        outputQueue.update (last.output);
    });
}

//==============================================================================
void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData.reset();
    if (auto xml = createXmlOf (apvts.copyState()))
        copyXmlToBinary (*xml, destData);
}

namespace
{
// The state tree that a restore takes from the blob, or none.
std::unique_ptr<juce::XmlElement> decodeRestorableState (const void* data, int sizeInBytes)
{
    auto xml = decodeStateBlob (data, sizeInBytes);
    if (xml == nullptr || ! isPluginState (*xml))
        return {};
    return xml;
}
} // namespace

bool PluginProcessor::canRestoreState (const void* data, int sizeInBytes)
{
    return decodeRestorableState (data, sizeInBytes) != nullptr;
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = decodeRestorableState (data, sizeInBytes);
    if (xml == nullptr)
        return;

    // A parameter value that reads as NaN ("nan" in a damaged file) would pass
    // the range's clamping and silence every chain: that parameter takes its
    // default instead.
    for (auto* child : xml->getChildIterator())
        if (parameterIds.contains (child->getStringAttribute ("id"))
            && std::isnan (child->getDoubleAttribute ("value")))
            child->removeAttribute ("value");

    apvts.replaceState (juce::ValueTree::fromXml (*xml));
    reportLatency();
}

juce::var PluginProcessor::getExtraSetting (const juce::String& key, const juce::String& tag)
{
    auto& state = apvts.state;
    if (! state.getChildWithName (juce::Identifier (tag)).isValid())
        return ids::missingInState;

    for (auto child : state)
        if (child.getType().toString().equalsIgnoreCase (tag)
            && child.getProperty ("id").toString().equalsIgnoreCase (key))
            return child.getPropertyAsValue ("value", &undoManager).getValue();

    return ids::missingInState;
}

void PluginProcessor::setExtraSetting (const juce::var& value, const juce::String& key, const juce::String& tag)
{
    auto& state = apvts.state;
    bool matched = false;

    for (auto child : state)
    {
        if (child.getType().toString().equalsIgnoreCase (tag)
            && child.getProperty ("id").toString().equalsIgnoreCase (key))
        {
            child.setProperty ("value", value, &undoManager);
            matched = true;
        }
    }

    if (! matched)
    {
        juce::ValueTree setting { juce::Identifier (tag) };
        setting.setProperty ("id", key, &undoManager);
        setting.setProperty ("value", value, &undoManager);
        state.appendChild (setting, &undoManager);
    }
}

//==============================================================================
// Settings in the preset files. In the files a setting is matched by the exact
// value of its first attribute; tags and the root are matched ignoring case.
namespace
{
bool hasTag (const juce::XmlElement& element, const juce::String& tag)
{
    return element.getTagName().equalsIgnoreCase (tag);
}

bool firstAttributeIs (const juce::XmlElement& element, const juce::String& key)
{
    return element.getNumAttributes() > 0 && element.getAttributeValue (0) == key;
}

juce::XmlElement* addSetting (juce::XmlElement& state, const juce::String& tag,
                              const juce::String& key, const juce::String& value)
{
    auto* setting = state.createNewChildElement (tag);
    setting->setAttribute ("id", key);
    setting->setAttribute ("value", value);
    return setting;
}
} // namespace

void PluginProcessor::writeExtraSettingToDefaultPreset (const juce::var& value, const juce::String& key, const juce::String& tag)
{
    // The first Default preset of the listing, and no other preset in its place.
    const auto list = moveDefaultPresetFirst (findPresetFiles (presetsFolder, {}));
    if (list.isEmpty() || ! isDefaultPresetFile (list.getReference (0)))
        return;

    rewritePresetFiles ({ list.getReference (0) }, [&] (juce::XmlElement& state, int)
    {
        bool hasTagged = false;
        for (auto* child : state.getChildIterator())
            hasTagged = hasTagged || hasTag (*child, tag);

        if (! hasTagged)
            state.createNewChildElement (tag);

        bool matched = false;
        for (auto* child : state.getChildIterator())
        {
            if (hasTag (*child, tag) && firstAttributeIs (*child, key))
            {
                child->setAttribute ("value", value.toString());
                matched = true;
            }
        }

        if (! matched)
            addSetting (state, tag, key, value.toString());

        return true;
    });
}

juce::var PluginProcessor::readExtraSettingFromDefaultPreset (const juce::String& key, const juce::String& tag)
{
    // Only the Default preset answers: without one, no other preset stands in.
    const auto list = moveDefaultPresetFirst (findPresetFiles (presetsFolder, {}));
    if (list.isEmpty() || ! isDefaultPresetFile (list.getReference (0)))
        return ids::missingInPreset;

    juce::MemoryBlock content;
    const auto state = readPresetFile (list.getReference (0), content);
    if (state == nullptr || ! isPluginState (*state))
        return ids::missingInPreset;

    for (auto* child : state->getChildIterator())
        if (hasTag (*child, tag) && firstAttributeIs (*child, key))
            return child->getNumAttributes() > 1 ? child->getAttributeValue (1) : juce::String();

    return ids::missingInPreset;
}

void PluginProcessor::writeExtraSettingToAllPresets (const juce::var& value, const juce::String& key, const juce::String& tag,
                                                     const juce::var& initialValue)
{
    rewritePresetFiles (findPresetFiles (presetsFolder, {}), [&] (juce::XmlElement& state, int)
    {
        bool hasTagged = false, hasKey = false;
        for (auto* child : state.getChildIterator())
        {
            hasTagged = hasTagged || hasTag (*child, tag);
            hasKey = hasKey || firstAttributeIs (*child, key);
        }

        // A file without settings is no preset of ours to add one to.
        if (! hasTagged)
            return false;

        if (! hasKey)
            addSetting (state, tag, key, initialValue.toString());

        for (auto* child : state.getChildIterator())
            if (hasTag (*child, tag) && firstAttributeIs (*child, key))
                child->setAttribute ("value", value.toString());

        return true;
    });
}

void PluginProcessor::loadStartPreset()
{
    // A missing index reads as the sentinel text, which converts to 0: Default.
    const int index = static_cast<int> (getExtraSetting (ids::presetindex, ids::extraTag));
    const auto data = loadPresetData (presetList, index);
    if (data.isEmpty())
        return;

    setStateInformation (data.getData(), static_cast<int> (data.getSize()));
    getStateInformation (stateBlockB);
    getStateInformation (stateBlockA);
    stateSlotFlag = 0;
}

//==============================================================================
void PluginProcessor::updateAboutInfo()
{
    aboutWrapperType = juce::AudioProcessor::getWrapperTypeDescription (wrapperType);
    aboutSystemName = juce::SystemStats::getOperatingSystemName();
}

void PluginProcessor::setControlActive (const juce::String& identifier, int active)
{
    mainChain.setControlActive (identifier, active);
    iirChain.setControlActive (identifier, active);
}

bool PluginProcessor::isControlActive (const juce::String& identifier)
{
    return mainChain.isControlActive (identifier);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcessor();
}
