#include "SubProcessor.h"

#include "StepTables.h"

#include <cmath>
#include <thread>

// Construction, preparation and the block: the stages in their order. The
// parameter dispatch, the drift and the Hammer section with its oversampling
// have files of their own.

namespace
{
double decibelsToGainF (float dB) noexcept
{
    return dB <= -100.0f ? 0.0 : (double) std::pow (10.0f, dB / 20.0f);
}

double decibelsToGainD (double dB) noexcept
{
    return dB <= -100.0 ? 0.0 : std::pow (10.0, dB / 20.0);
}

// The first `channels` channels of a block, as a buffer that refers to its data.
juce::AudioBuffer<double> channelView (juce::AudioBuffer<double>& block, int channels, int start, int length) noexcept
{
    double* pointers[2] = { nullptr, nullptr };
    for (int ch = 0; ch < channels; ++ch)
        pointers[ch] = block.getWritePointer (ch) + start;
    return juce::AudioBuffer<double> (pointers, channels, length);
}

void copyInto (juce::AudioBuffer<double>& target, const juce::AudioBuffer<double>& source) noexcept
{
    const int channels = source.getNumChannels(), n = source.getNumSamples();
    target.setSize (channels, n, false, false, true);
    for (int ch = 0; ch < channels; ++ch)
        target.copyFrom (ch, 0, source, ch, 0, n);
}
} // namespace

//==============================================================================
SubProcessor::SubProcessor (stk::DSPContext* ctx, const juce::String& chainName)
    : context (ctx),
      voicingDrive (ctx),
      colourStage (ctx),
      shaperPair (ctx),
      hammerHarmonics (ctx)
{
    for (int i = 0; i < params::numChainValues; ++i)
        mirror[(size_t) i].store (params::chainRow (i).defaultValue);
    for (auto& s : receiveStamps)
        s.store (0);
    for (auto& f : controlActive)
        f.store (1);

    bands[0] = std::make_unique<EqBand> (2, "LB");
    bands[1] = std::make_unique<EqBand> (2, "LMB");
    bands[2] = std::make_unique<EqBand> (3, "MHB");
    bands[3] = std::make_unique<EqBand> (3, "HB");
    for (auto& band : bands)
        band->setClock (ctx);

    highPass = std::make_unique<juce::dsp::StateVariableTPTFilter<double>>();
    lowPass = std::make_unique<juce::dsp::StateVariableTPTFilter<double>>();
    hammerPreGain = std::make_unique<GainRamp>();
    hammerPostGain = std::make_unique<GainRamp>();
    saturator = makeQ_615 (ctx);
    mixer = std::make_unique<DryWetMix>();
    antiAliasA = std::make_unique<juce::dsp::StateVariableTPTFilter<double>>();
    antiAliasB = std::make_unique<juce::dsp::StateVariableTPTFilter<double>>();

    name = chainName;
    isIirChain = (name == "IIR");

    buildOversamplers();
    startTimer (11, 50);
}

SubProcessor::~SubProcessor()
{
    stopTimer (11);
}

void SubProcessor::timerCallback (int) {}

//==============================================================================
double SubProcessor::bandLimitFrequency (double sampleRate)
{
    const auto rate = (int) sampleRate;
    const double at88200 = (double) 41751.66f, at96000 = (double) 44874.35f;

    if (rate == 88200)
        return at88200;
    if (rate == 96000)
        return at96000;
    if (rate > 96000)
        return (double) 47251.367f;
    // The block path runs the filter at any rate above 48 kHz, so every such
    // rate needs a frequency, also one that truncates to 48000.
    if (! (sampleRate > 48000.0))
        return 0.0;

    // Rates between the measured ones keep the same distance from Nyquist in
    // proportion: the 88.2 kHz ratio up to 88.2 kHz, then a ratio that moves
    // linearly to the 96 kHz one.
    const double r88 = at88200 / 88200.0, r96 = at96000 / 96000.0;
    if (sampleRate <= 88200.0)
        return sampleRate * r88;
    const double t = (sampleRate - 88200.0) / (96000.0 - 88200.0);
    return sampleRate * (r88 + t * (r96 - r88));
}

void SubProcessor::prepareEqBands (const juce::dsp::ProcessSpec& s)
{
    tremorFilter.prepare (s);
    for (auto& band : bands)
        band->prepare (s);
    bandLimitFilter.prepare (s);

    bandLimitFilter.setQ (0.728f, 0.728f);
    if (const auto f = bandLimitFrequency (s.sampleRate); f > 0.0)
        bandLimitFilter.setFrequency ((float) f, (float) f);

    subsonicFilter.prepare (s);
    subsonicFilter.setQ ((float) subsonicQ, (float) subsonicQ);
    subsonicFilter.setFrequency ((float) subsonicFrequency, (float) subsonicFrequency);
}

void SubProcessor::prepareHammerUnits (const juce::dsp::ProcessSpec& s, ShaperPair& shapers,
                                       HarmonicStage& harmonics, Q_615& saturatorUnit)
{
    shapers.prepare (s);
    shapers.setAmounts (0.023f, 0.023f);
    harmonics.prepare (s);
    harmonics.setUp (0.019f, 0.023f, 0.023f);
    saturatorUnit.prepare (s);
    saturatorUnit.setMode (1);
    saturatorUnit.setCutoff (11.0f);
}

void SubProcessor::prepareShelves (const juce::dsp::ProcessSpec& s, API5500<double>& low, API5500<double>& high)
{
    low.mode = 2;
    high.mode = 3;
    low.prepare (s);
    high.prepare (s);
    low.gainSmoothing = true;
    high.gainSmoothing = true;
}

void SubProcessor::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    // Keep blocks out while the stages are rebuilt: announce the prepare, then
    // wait (never on the audio thread) for a block that is already running.
    preparing.store (true);
    while (processing.load())
        std::this_thread::yield();

    spec = newSpec;
    if (! (spec.sampleRate > 0.0))
        spec.sampleRate = context->getSampleRate();

    // What the stages are built for: one or two channels, at least one sample.
    const juce::dsp::ProcessSpec s { spec.sampleRate,
                                     juce::jmax ((juce::uint32) 1, spec.maximumBlockSize),
                                     (juce::uint32) juce::jlimit (1, 2, (int) spec.numChannels) };
    currentSampleRate.store (s.sampleRate);

    // 1. EQ sections.
    prepareEqBands (s);

    // 2. Voicing drive.
    voicingDrive.prepare (s, voicingMinimum);
    voicingDrive.getDrivePair().setPreset (1);
    voicingDrive.getCascadeDrive().setAmount (0.0005f);
    voicingDrive.setCutoff (25.0f);

    // 3. Colour stage.
    colourStage.prepare (s, voicingMinimum);
    colourStage.getDrivePair().setPreset (0);
    colourStage.setParameter (2, colourStage.getValue());
    colourStage.setCutoff (25.0f);

    // 4. High- and low-pass filters.
    lowPass->setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    lowPass->prepare (s);
    lowPass->reset();
    updateLowPass (0.0f);
    highPass->setType (juce::dsp::StateVariableTPTFilterType::highpass);
    highPass->prepare (s);
    highPass->reset();
    updateHighPass (0.0f);

    // 5. Transformer: voicing row 0.
    transformerTone.mode = 5;
    transformerHighPass.mode = 1;
    transformerTone.prepare (s);
    transformerHighPass.prepare (s);
    parameterChanged (ids::txemutype, 0.0f);
    parameterChanged (ids::txemu, 0.0f);
    pending.fetch_and (~(juce::uint32) dTransformer);
    applyTransformerVoicing (true);
    transformerTone.gainSmoothing = true;
    transformerHighPass.gainSmoothing = true;

    // 6. Hammer gain glide.
    hammerGainDb.reset (s.sampleRate, (double) 0.001f);

    // 7. Hammer stages.
    prepareHammerUnits (s, shaperPair, hammerHarmonics, *saturator);

    // 8. Shelves.
    prepareShelves (s, lowShelf, highShelf);

    // 9. Oversampling.
    prepareOversampling (s);

    // 10. Mixer.
    mixer->prepare (s);

    // 11. Anti-alias filters of the "IIR" chain's Hammer path.
    for (auto* f : { antiAliasA.get(), antiAliasB.get() })
    {
        f->setType (juce::dsp::StateVariableTPTFilterType::lowpass);
        f->setResonance ((double) 0.707f);
        f->prepare (s);
    }

    // Working buffers: allocated here, never while processing.
    capacity = 0;
    capacityChannels = 0;
    ensureCapacity ((int) s.numChannels, (int) s.maximumBlockSize);

    // Every stage follows the mirror again from the next block on.
    pending.fetch_or (dAll);

    preparing.store (false);
}

void SubProcessor::ensureCapacity (int channels, int samples)
{
    if (samples <= capacity && channels <= capacityChannels)
        return;

    capacity = juce::jmax (capacity, samples);
    capacityChannels = juce::jmax (capacityChannels, channels);
    for (auto* b : { &dryBuffer, &bufferA, &bufferB, &bypassedBuffer })
    {
        b->setSize (capacityChannels, capacity, false, true, false);
        b->clear();
    }
}

//==============================================================================
void SubProcessor::sanitise (juce::AudioBuffer<double>& block) noexcept
{
    // NaN and infinite input would stay for good in the stages' DC trackers;
    // such samples become silence.
    for (int ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* d = block.getWritePointer (ch);
        for (int i = 0; i < block.getNumSamples(); ++i)
            if (! std::isfinite (d[i]))
                d[i] = 0.0;
    }
}

void SubProcessor::process (juce::AudioBuffer<double>& block)
{
    processBlock (block, false);
}

void SubProcessor::processBypassed (juce::AudioBuffer<double>& block)
{
    processBlock (block, true);
}

void SubProcessor::processBlock (juce::AudioBuffer<double>& block, bool hostBypass)
{
    processing.store (true);
    if (preparing.load() || capacity == 0)
    {
        processing.store (false);
        return;
    }

    // The working buffers take the size of each block, so the prepared channel
    // count is kept apart from them.
    const int channels = juce::jmin (block.getNumChannels(), capacityChannels);
    const int n = block.getNumSamples();

    if (channels > 0 && n > 0)
    {
        // The impulse of the response measurement is longer than a host block;
        // "IIR" runs on the message thread and may grow its buffers.
        if (isIirChain && n > capacity)
            ensureCapacity (capacityChannels, n);

        for (int start = 0; start < n; start += capacity)
        {
            auto slice = channelView (block, channels, start, juce::jmin (capacity, n - start));
            sanitise (slice);
            processSlice (slice, hostBypass);
        }
    }

    processing.store (false);
}

void SubProcessor::processSlice (juce::AudioBuffer<double>& block, bool hostBypass)
{
    applyPendingChanges();
    ++sliceCount;

    const int n = block.getNumSamples();

    // 1-2. Hammer gain glide, then the two ramp targets.
    if (const int steps = (int) ((float) n * 0.02f); steps > 0)
        hammerGainDb.skip (steps);
    const auto g = hammerGainDb.getCurrentValue();
    hammerPreGain->setTarget (decibelsToGainD (g));
    hammerPostGain->setTarget (decibelsToGainD (-g));

    // 3. The dry copy, delayed by the latency.
    copyInto (dryBuffer, block);
    bypassDelay->process (dryBuffer);

    // 4. While bypassed (by the switch or by the host) the chain still runs,
    // on a copy that nobody hears: its glides, drifts and filter states keep
    // up with the signal and the settings, so that it comes back as if it had
    // never left instead of ringing out what it held when the bypass began.
    if (hostBypass || on (Slot::bypass))
    {
        copyInto (bypassedBuffer, block);
        processChain (bypassedBuffer);
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            block.copyFrom (ch, 0, dryBuffer, ch, 0, n);
    }
    else
    {
        processChain (block);
    }

    // The Hammer ramps stand at their targets after every slice, also when
    // the section (or its voicing flag) kept them out of this one.
    hammerPreGain->catchUp();
    hammerPostGain->catchUp();
}

void SubProcessor::runHighPassPosition (juce::AudioBuffer<double>& a)
{
    if (on (Slot::hpActive) && (int) value (Slot::hpStep) != 0 && flag (fHighPass))
    {
        juce::dsp::AudioBlock<double> blockA (a);
        highPass->process (juce::dsp::ProcessContextReplacing<double> (blockA));
    }
    subsonicFilter.process (a);
}

void SubProcessor::processChain (juce::AudioBuffer<double>& block)
{
    // 1.
    copyInto (bufferA, block);
    copyInto (bufferB, bufferA);
    auto& a = bufferA;
    auto& b = bufferB;

    // 2-4.
    updateDrift();
    if (flag (fTremor))
        tremorFilter.process (a);
    if (flag (fVoicing))
        voicingDrive.process (a);

    // 5. The bands, each isolated only when all three of its flags are clear.
    static constexpr Flag bandFlags[4][3] = { { fLbFreq, fLbStepFreq, fLbGain },
                                              { fLmbFreq, fLmbStepFreq, fLmbGain },
                                              { fMhbFreq, fMhbStepFreq, fMhbGain },
                                              { fHbFreq, fHbStepFreq, fHbGain } };
    for (int k = 0; k < 4; ++k)
        if (flag (bandFlags[k][0]) || flag (bandFlags[k][1]) || flag (bandFlags[k][2]))
            bands[(size_t) k]->process (a);

    // 6-7.
    colourStage.process (a);
    const bool lowShelfOn = on (Slot::lsActive) && flag (fLsFreq) && flag (fLsGain);
    const bool highShelfOn = on (Slot::hsActive) && flag (fHsFreq) && flag (fHsGain);
    if (lowShelfOn && highShelfOn)
        API5500<double>::processCascade (lowShelf, highShelf, a);
    else if (lowShelfOn)
        lowShelf.process (a);
    else if (highShelfOn)
        highShelf.process (a);

    // 8.
    const float hpPosition = value (Slot::hpPosition);
    if (juce::exactlyEqual (hpPosition, 0.0f))
        runHighPassPosition (a);

    // 9.
    if (on (Slot::lpActive) && (int) value (Slot::lpStep) < tables::numLpSteps - 1 && flag (fLowPass))
    {
        juce::dsp::AudioBlock<double> blockA (a);
        lowPass->process (juce::dsp::ProcessContextReplacing<double> (blockA));
    }

    // 10.
    if (spec.sampleRate > 48000.0)
        bandLimitFilter.process (a);

    // 11.
    a.applyGain (decibelsToGainF (value (Slot::outGain)));

    // 12.
    if (hammerOn)
        runHammer (a, b);

    // 13.
    if (juce::exactlyEqual (hpPosition, 1.0f))
        runHighPassPosition (a);

    // 14.
    const int n = block.getNumSamples();
    if (! isIirChain)
    {
        auto& dry = flag (fMix) ? b : a;
        mixer->process (dry, a);
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            block.copyFrom (ch, 0, dry, ch, 0, n);
    }
    else
    {
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            block.copyFrom (ch, 0, a, ch, 0, n);
    }

    // 15.
    if (on (Slot::polarity))
        block.applyGain (-1.0);
}

float SubProcessor::getBandFrequency (int band) const
{
    return getBand (band).getFrequency();
}

const EqBand& SubProcessor::getBand (int band) const
{
    return *bands[(size_t) juce::jlimit (0, 3, band)];
}
