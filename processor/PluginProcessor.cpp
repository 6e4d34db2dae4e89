#include "PluginProcessor.h"

#include "Identifiers.h"
#include "ParameterText.h"

//==============================================================================
PluginProcessor::PluginProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, &undoManager, juce::Identifier (ids::stateType), createParameterLayout())
{
    updateAboutInfo();

    for (const auto& id : parameterIds)
        apvts.addParameterListener (id, this);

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

    auto attributes = juce::AudioParameterBoolAttributes()
                          .withLabel ("")
                          .withCategory (juce::AudioProcessorParameter::genericParameter)
                          .withStringFromValueFunction ([valueToText] (bool on, int maxLength)
                                                        { return valueToText (on ? 1.0f : 0.0f, maxLength); })
                          .withValueFromStringFunction ([textToValue] (const juce::String& text)
                                                        { return textToValue (text) != 0.0f; });

    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { identifier, 1 }, name,
                                                            defaultValue != 0.0f, attributes));
}

void PluginProcessor::addFloatParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                                         const juce::String& identifier, const juce::String& name, float defaultValue,
                                         float minimum, float maximum, float interval, float skew,
                                         ValueToText valueToText, TextToValue textToValue)
{
    parameterIds.add (identifier);

    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { identifier, 1 }, name,
                                                             juce::NormalisableRange<float> (minimum, maximum, interval, skew),
                                                             defaultValue, juce::String(),
                                                             juce::AudioProcessorParameter::genericParameter,
                                                             std::move (valueToText), std::move (textToValue)));
}

juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameterLayout()
{
    using namespace paramtext;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    const auto& d = defaults;

    auto text = [] (juce::String (*fn) (float)) -> ValueToText
    { return [fn] (float v, int) { return fn (v); }; };
    const TextToValue parse = [] (const juce::String& t) { return textToValue (t); };

    // The band gains show one decimal while their step switch is on, two while it is off.
    auto gainText = [this] (const juce::String& stepSwitchId) -> ValueToText
    {
        return [this, stepSwitchId] (float v, int)
        {
            const auto* sw = apvts.getRawParameterValue (stepSwitchId);
            return bandGain (v, sw != nullptr && sw->load() > 0.5f);
        };
    };

    addBoolParameter (layout, ids::infodump, "Dump Info", d.infodump, text (blank), parse);
    addBoolParameter (layout, ids::bypass, "Bypass", d.bypass, text (onOff), parse);
    addBoolParameter (layout, ids::polarity, "Polarity", d.polarity, text (onOff), parse);
    addBoolParameter (layout, ids::os, "OS", d.os, text (onOff), parse);
    addBoolParameter (layout, ids::eq1act, "LB SW", d.eq1act, text (onOff), parse);
    addBoolParameter (layout, ids::eq2act, "LMB SW", d.eq2act, text (onOff), parse);
    addBoolParameter (layout, ids::eq3act, "HMB SW", d.eq3act, text (onOff), parse);
    addBoolParameter (layout, ids::eq4act, "HB SW", d.eq4act, text (onOff), parse);
    addBoolParameter (layout, ids::lbstp, "LB Step SW", d.lbstp, text (onOff), parse);
    addBoolParameter (layout, ids::lmbstp, "LMB Step SW", d.lmbstp, text (onOff), parse);
    addBoolParameter (layout, ids::mhbstp, "HMB Step SW", d.mhbstp, text (onOff), parse);
    addBoolParameter (layout, ids::hbstp, "HB Step SW", d.hbstp, text (onOff), parse);
    addFloatParameter (layout, ids::eq1freq, "LB Freq", d.eq1freq, 20.0f, 420.0f, 1.0f, 0.4f, text (bandFrequency), parse);
    addFloatParameter (layout, ids::eq2freq, "LMB Freq", d.eq2freq, 70.0f, 1000.0f, 1.0f, 0.5f, text (bandFrequency), parse);
    addFloatParameter (layout, ids::eq3freq, "HMB Freq", d.eq3freq, 800.0f, 11500.0f, 1.0f, 0.65f, text (bandFrequency), parse);
    addFloatParameter (layout, ids::eq4freq, "HB Freq", d.eq4freq, 2500.0f, 18500.0f, 1.0f, 0.7f, text (bandFrequency), parse);
    addFloatParameter (layout, ids::eq1gain, "LB Gain", d.eq1gain, d.bandGainMin, d.bandGainMax, 0.01f, 1.0f, gainText (ids::lbstp), parse);
    addFloatParameter (layout, ids::eq2gain, "LMB Gain", d.eq2gain, d.bandGainMin, d.bandGainMax, 0.01f, 1.0f, gainText (ids::lmbstp), parse);
    addFloatParameter (layout, ids::eq3gain, "HMB Gain", d.eq3gain, d.bandGainMin, d.bandGainMax, 0.01f, 1.0f, gainText (ids::mhbstp), parse);
    addFloatParameter (layout, ids::eq4gain, "HB Gain", d.eq4gain, d.bandGainMin, d.bandGainMax, 0.01f, 1.05f, gainText (ids::hbstp), parse);
    addBoolParameter (layout, ids::hammeractv, "Hammer SW", d.hammeractv, text (onOff), parse);
    addFloatParameter (layout, ids::voicing, "Voicing", d.voicing, d.voicingMin, d.voicingMax, 0.1f, 1.0f, text (oneDecimal), parse);
    addBoolParameter (layout, ids::hpactv, "HP SW", d.hpactv, text (onOff), parse);
    addFloatParameter (layout, ids::hpf, "HP Freq", d.hpf, 0.0f, 12.0f, 1.0f, 1.0f, text (hpStep), parse);
    addBoolParameter (layout, ids::lpactv, "LP SW", d.lpactv, text (onOff), parse);
    addFloatParameter (layout, ids::lpf, "LP Freq", d.lpf, 0.0f, 8.0f, 1.0f, 1.0f, text (lpStep), parse);
    addFloatParameter (layout, ids::trgain, "Tremor Gain", d.trgain, 0.0f, 1.0f, 0.001f, 1.0f, text (twoDecimals), parse);
    addFloatParameter (layout, ids::outgain, "Main Out", d.outgain, -12.0f, 12.0f, 0.01f, 1.0f, text (decibels), parse);
    addFloatParameter (layout, ids::lbtype, "LB Type", d.lbtype, 0.0f, 2.0f, 1.0f, 1.0f, text (bandType), parse);
    addFloatParameter (layout, ids::lmbtype, "LMB Type", d.lmbtype, 0.0f, 2.0f, 1.0f, 1.0f, text (bandType), parse);
    addFloatParameter (layout, ids::mhbtype, "HMB Type", d.mhbtype, 0.0f, 2.0f, 1.0f, 1.0f, text (bandType), parse);
    addFloatParameter (layout, ids::hbtype, "HB Type", d.hbtype, 0.0f, 2.0f, 1.0f, 1.0f, text (bandType), parse);
    addBoolParameter (layout, ids::lsactv, "LS SW", d.lsactv, text (shelfSwitch), parse);
    addFloatParameter (layout, ids::lsfreq, "LS Freq", d.lsfreq, 20.0f, 5000.0f, 1.0f, 0.6f, text (shelfFrequency), parse);
    addFloatParameter (layout, ids::lsgain, "LS Gain", d.lsgain, -0.5f, 1.0f, 0.001f, 1.0f, text (twoDecimals), parse);
    addBoolParameter (layout, ids::hsactv, "HS SW", d.hsactv, text (shelfSwitch), parse);
    addFloatParameter (layout, ids::hsfreq, "HS Freq", d.hsfreq, 60.0f, 18000.0f, 1.0f, 1.0f, text (shelfFrequency), parse);
    addFloatParameter (layout, ids::hsgain, "HS Gain", d.hsgain, -0.5f, 1.0f, 0.001f, 1.0f, text (twoDecimals), parse);
    addFloatParameter (layout, ids::mix, "Mix", d.mix, 0.0f, 100.0f, 1.0f, 1.0f, text (percentDry), parse);
    addBoolParameter (layout, ids::dualmono, "Dual Mono", d.dualmono, text (onOff), parse);
    addBoolParameter (layout, ids::hpfpos, "HPF Pos", d.hpfpos, text (hpfPosition), parse);

    return layout;
}

//==============================================================================
const juce::String PluginProcessor::getName() const { return ids::productName; }

void PluginProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // prepareToPlay also comes from the message thread (the preset bar) while the
    // host may be running blocks. JUCE's wrappers call processBlock with the
    // callback lock held and skip it while the processor is suspended, so
    // suspending here waits for a running block to end and keeps the next ones
    // out until everything is prepared again. The audio thread never waits for
    // this code: it can only meet the callback lock for the moment it takes to
    // flip the suspended flag. The chains guard themselves as well (see
    // SubProcessor.h), which also covers the "IIR" chain's measurements.
    const juce::ScopedLock preparing (prepareLock);
    const bool wasSuspended = isSuspended();
    suspendProcessing (true);

    const auto maxBlock = static_cast<juce::uint32> (juce::jmax (1, maximumExpectedSamplesPerBlock));
    const auto* inBus = getBus (true, 0);
    processSpec = { sampleRate, maxBlock, static_cast<juce::uint32> (inBus != nullptr ? inBus->getNumberOfChannels() : 0) };

    dspContext.setSampleRate (sampleRate);
    dspContext.setRateDivisor (1);

    startTimer (8, 50);

    mainChain.prepare (processSpec);
    const juce::dsp::ProcessSpec mono { sampleRate, maxBlock, 1 };
    iirChain.prepare (mono);
    inChain.prepare (mono);

    const int channels = juce::jmax (2, getTotalNumInputChannels(), getTotalNumOutputChannels());
    doubleBuffer.setSize (channels, (int) maxBlock);
    lastInputBlock.setSize (1, (int) maxBlock);
    lastOutputBlock.setSize (1, (int) maxBlock);
    lastInputBlock.clear();
    lastOutputBlock.clear();

    for (const auto& id : parameterIds)
        if (auto* raw = apvts.getRawParameterValue (id))
            parameterChanged (id, raw->load());

    suspendProcessing (wasSuspended);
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
    return new juce::GenericAudioProcessorEditor (*this);
}

void PluginProcessor::downmixToMono (const juce::AudioBuffer<double>& block, juce::AudioBuffer<float>& target)
{
    const int n = block.getNumSamples();
    target.setSize (1, n, false, false, true);
    auto* dst = target.getWritePointer (0);
    if (block.getNumChannels() >= 2)
    {
        const auto* l = block.getReadPointer (0);
        const auto* r = block.getReadPointer (1);
        for (int i = 0; i < n; ++i)
            dst[i] = static_cast<float> ((l[i] + r[i]) * 0.5);
    }
    else if (block.getNumChannels() == 1)
    {
        const auto* l = block.getReadPointer (0);
        for (int i = 0; i < n; ++i)
            dst[i] = static_cast<float> (l[i]);
    }
    else
    {
        juce::FloatVectorOperations::clear (dst, n);
    }
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    bool playing = false;
    if (auto* head = getPlayHead())
        if (auto pos = head->getPosition())
            playing = pos->getIsPlaying();
    isPlaying.store (playing);

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    if (numSamples < 1)
        return;

    // A host may send a block longer than announced: grow once rather than fail.
    if (doubleBuffer.getNumSamples() < numSamples || doubleBuffer.getNumChannels() < numChannels)
        doubleBuffer.setSize (juce::jmax (numChannels, doubleBuffer.getNumChannels()),
                              juce::jmax (numSamples, doubleBuffer.getNumSamples()), false, false, true);

    juce::AudioBuffer<double> block (doubleBuffer.getArrayOfWritePointers(), numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* src = buffer.getReadPointer (ch);
        auto* dst = block.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
            dst[i] = static_cast<double> (src[i]);
    }

    downmixToMono (block, lastInputBlock);
    mainChain.process (block);
    downmixToMono (block, lastOutputBlock);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* src = block.getReadPointer (ch);
        auto* dst = buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
            dst[i] = static_cast<float> (src[i]);
    }
}

void PluginProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    isPlaying.store (false);

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    if (numSamples < 1)
        return;

    if (doubleBuffer.getNumSamples() < numSamples || doubleBuffer.getNumChannels() < numChannels)
        doubleBuffer.setSize (juce::jmax (numChannels, doubleBuffer.getNumChannels()),
                              juce::jmax (numSamples, doubleBuffer.getNumSamples()), false, false, true);

    juce::AudioBuffer<double> block (doubleBuffer.getArrayOfWritePointers(), numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* src = buffer.getReadPointer (ch);
        auto* dst = block.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
            dst[i] = static_cast<double> (src[i]);
    }

    // With the OS switch on, the bypassed signal keeps the reported latency.
    mainChain.processBypassed (block);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* src = block.getReadPointer (ch);
        auto* dst = buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
            dst[i] = static_cast<float> (src[i]);
    }
}

//==============================================================================
void PluginProcessor::parameterChanged (const juce::String& parameterID, float)
{
    if (isTimerRunning (0))
        changedSinceLoad.store (true);

    for (auto* chain : { &mainChain, &iirChain, &inChain })
        if (auto* raw = apvts.getRawParameterValue (parameterID))
            chain->parameterChanged (parameterID, raw->load());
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

        case 11:
            if (mainChain.getLatencySamples() != getLatencySamples())
                setLatencySamples (mainChain.getLatencySamples());
            break;

        default:
            break;
    }
}

//==============================================================================
void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData.reset();
    auto state = apvts.copyState();
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return;

    auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (ids::stateType))
        return;

    apvts.replaceState (juce::ValueTree::fromXml (*xml));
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
