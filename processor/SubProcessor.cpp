#include "SubProcessor.h"

#include "Identifiers.h"
#include "StepTables.h"
#include "dsp/RandomDrift.h"

#include <cmath>
#include <thread>

namespace
{
// Transformer voicing rows: key, then TXHP cutoff, Q, drift %, drift period,
// then TXTR cutoff, Q, gain, drift %, drift period.
struct TransformerRow
{
    float key;
    float hpCutoff, hpQ, hpDrift, hpPeriod;
    float toneCutoff, toneQ, toneGain, toneDrift, tonePeriod;
};

constexpr TransformerRow transformerRows[] = {
    { 1.0f,  13.59f, 0.44f,   0.5f, 60.0f, 23.5f, 2.2f,   0.984f, 0.9f,  30.0f },
    { 0.5f,  17.5f,  0.4472f, 0.5f, 60.0f, 23.0f, 1.461f, 1.082f, 1.16f, 30.0f },
    { 0.25f, 22.99f, 0.575f,  0.1f, 60.0f, 18.0f, 1.41f,  1.377f, 1.6f,  30.0f },
};

// Update periods of the bands' timed re-draws, LB to HB, in ms.
constexpr float bandUpdatePeriods[] = { 39.0f, 22.0f, 16.0f, 7.0f };

// Highest cutoff handed to the state-variable filters, as a fraction of the
// rate (the same limit the EQ sections use), so that odd low rates keep them stable.
constexpr double maxCutoffRatio = (double) 0.476f;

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
    const float initial[numMirrorValues] = {
        0.0f, 0.0f, 0.0f,               // bypass, polarity, OS
        1.0f, 1.0f, 1.0f, 1.0f,         // band switches
        1.0f, 1.0f, 1.0f, 1.0f,         // step switches
        0.0f, 0.0f, 0.0f, 0.0f,         // band frequencies
        0.0f, 0.0f, 0.0f, 0.0f,         // band gains
        0.0f, 0.0f, 0.0f, 0.0f,         // tremor gain, output gain, Hammer, Voicing
        1.0f, 1.0f, 0.0f, 7.0f,         // HP switch, HP step, LP switch, LP step
        0.0f, 0.0f, 0.0f, 0.0f,         // band types
        1.0f, 100.0f, 0.0f,             // low shelf
        1.0f, 10000.0f, 0.0f,           // high shelf
        0.0f, 1.0f, 1.0f, 0.0f          // mix, dual mono, HP position, transformer voicing
    };
    for (size_t i = 0; i < mirror.size(); ++i)
        mirror[i].store (initial[i]);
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
const std::array<SubProcessor::Identity, SubProcessor::numIdentities>& SubProcessor::identities()
{
    static const std::array<Identity, numIdentities> table { {
        { &ids::infodump,   -1,            0 },
        { &ids::bypass,     mBypass,       dOversampling },
        { &ids::polarity,   mPolarity,     0 },
        { &ids::os,         mOs,           dOversampling },
        { &ids::eq1act,     mEq1Act,       dBandSwitches << 0 },
        { &ids::eq2act,     mEq2Act,       dBandSwitches << 1 },
        { &ids::eq3act,     mEq3Act,       dBandSwitches << 2 },
        { &ids::eq4act,     mEq4Act,       dBandSwitches << 3 },
        { &ids::lbstp,      mLbStep,       dBandSettings << 0 },
        { &ids::lmbstp,     mLmbStep,      dBandSettings << 1 },
        { &ids::mhbstp,     mMhbStep,      dBandSettings << 2 },
        { &ids::hbstp,      mHbStep,       dBandSettings << 3 },
        { &ids::eq1freq,    mEq1Freq,      dBandSettings << 0 },
        { &ids::eq2freq,    mEq2Freq,      dBandSettings << 1 },
        { &ids::eq3freq,    mEq3Freq,      dBandSettings << 2 },
        { &ids::eq4freq,    mEq4Freq,      dBandSettings << 3 },
        { &ids::eq1gain,    mEq1Gain,      dBandSettings << 0 },
        { &ids::eq2gain,    mEq2Gain,      dBandSettings << 1 },
        { &ids::eq3gain,    mEq3Gain,      dBandSettings << 2 },
        { &ids::eq4gain,    mEq4Gain,      dBandSettings << 3 },
        { &ids::hammeractv, mHammer,       dOversampling },
        { &ids::voicing,    mVoicing,      dVoicing },
        { &ids::hpactv,     mHpActive,     dHighPass },
        { &ids::hpf,        mHpStep,       dHighPass },
        { &ids::lpactv,     mLpActive,     dLowPass },
        { &ids::lpf,        mLpStep,       dLowPass },
        { &ids::trgain,     mTremorGain,   0 },
        { &ids::outgain,    mOutGain,      0 },
        { &ids::lbtype,     mLbType,       dBandSettings << 0 },
        { &ids::lmbtype,    mLmbType,      dBandSettings << 1 },
        { &ids::mhbtype,    mMhbType,      dBandSettings << 2 },
        { &ids::hbtype,     mHbType,       dBandSettings << 3 },
        { &ids::lsactv,     mLsActive,     0 },
        { &ids::lsfreq,     mLsFreq,       dLowShelfFreq },
        { &ids::lsgain,     mLsGain,       dLowShelfGain },
        { &ids::hsactv,     mHsActive,     0 },
        { &ids::hsfreq,     mHsFreq,       dHighShelfFreq },
        { &ids::hsgain,     mHsGain,       dHighShelfGain },
        { &ids::mix,        mMix,          dMix },
        { &ids::dualmono,   mDualMono,     dBandSwitches * 0xfu },
        { &ids::hpfpos,     mHpPosition,   0 },
        { &ids::txemutype,  -1,            0 },
        { &ids::txemu,      mTxEmu,        dTransformer },
    } };
    return table;
}

int SubProcessor::findIdentity (const juce::String& identifier)
{
    const auto& table = identities();
    for (size_t i = 0; i < table.size(); ++i)
        if (*table[i].identifier == identifier)
            return (int) i;
    return -1;
}

int SubProcessor::findFlag (const juce::String& identifier)
{
    static const std::array<const juce::String*, numFlags> flagIds { {
        &ids::mix, &ids::lpf,
        &ids::eq4freq, &ids::eq4stpfreq, &ids::eq4gain,
        &ids::eq3freq, &ids::eq3stpfreq, &ids::eq3gain,
        &ids::eq2freq, &ids::eq2stpfreq, &ids::eq2gain,
        &ids::eq1freq, &ids::eq1stpfreq, &ids::eq1gain,
        &ids::hpf, &ids::lsfreq, &ids::lsgain, &ids::hsfreq, &ids::hsgain, &ids::trgain, &ids::voicing
    } };

    for (size_t i = 0; i < flagIds.size(); ++i)
        if (*flagIds[i] == identifier)
            return (int) i;
    return -1;
}

//==============================================================================
void SubProcessor::parameterChanged (const juce::String& identifier, float newValue)
{
    const int index = findIdentity (identifier);
    if (index < 0)
        return;

    const auto& entry = identities()[(size_t) index];
    receiveStamps[(size_t) index].store (receiveCounter.fetch_add (1) + 1);

    if (entry.mirrorIndex < 0)
        return;

    mirror[(size_t) entry.mirrorIndex].exchange (newValue);
    if (entry.dirty != 0)
        pending.fetch_or (entry.dirty);
}

float SubProcessor::getParameterValue (const juce::String& identifier) const
{
    const int index = findIdentity (identifier);
    if (index < 0 || identities()[(size_t) index].mirrorIndex < 0)
        return 0.0f;
    return mirror[(size_t) identities()[(size_t) index].mirrorIndex].load();
}

juce::uint32 SubProcessor::getReceiveStamp (const juce::String& identifier) const
{
    const int index = findIdentity (identifier);
    return index < 0 ? 0 : receiveStamps[(size_t) index].load();
}

std::atomic<float>& SubProcessor::getBypassValue() noexcept
{
    return mirror[mBypass];
}

void SubProcessor::setControlActive (const juce::String& identifier, int active)
{
    const int index = findFlag (identifier);
    if (index >= 0)
        controlActive[(size_t) index].store (active);
}

bool SubProcessor::isControlActive (const juce::String& identifier) const
{
    const int index = findFlag (identifier);
    return index < 0 || controlActive[(size_t) index].load() != 0;
}

//==============================================================================
void SubProcessor::applyPendingChanges()
{
    const auto dirty = pending.exchange (0, std::memory_order_acq_rel);
    if (dirty == 0)
        return;

    for (int k = 0; k < 4; ++k)
    {
        const bool settings = (dirty & (dBandSettings << k)) != 0;
        if (settings || (dirty & (dBandSwitches << k)) != 0)
            applyBand (k, settings);
    }

    if (dirty & dVoicing)
        applyVoicing();
    if (dirty & dHighPass)
        updateHighPass (0.0f);
    if (dirty & dLowPass)
        updateLowPass (0.0f);

    const auto rate = spec.sampleRate;
    if (dirty & dLowShelfFreq)
    {
        lowShelf.frequency = juce::jmin ((double) value (mLsFreq), rate * maxCutoffRatio);
        lowShelf.updateCoefficients();
    }
    if (dirty & dLowShelfGain)
        lowShelf.setGain ((double) value (mLsGain));
    if (dirty & dHighShelfFreq)
    {
        highShelf.frequency = juce::jmin ((double) value (mHsFreq), rate * maxCutoffRatio);
        highShelf.updateCoefficients();
    }
    if (dirty & dHighShelfGain)
        highShelf.setGain ((double) value (mHsGain));

    if (dirty & dMix)
        mixer->setDryAmount ((double) value (mMix) / 100.0);
    if (dirty & dOversampling)
        updateOversampling();
    if (dirty & dTransformer)
        applyTransformerVoicing (false);
}

void SubProcessor::applyBand (int k, bool settingsChanged)
{
    auto& band = *bands[(size_t) k];
    band.setOff (! on ((Mirror) (mEq1Act + k)));
    band.setDualMono (on (mDualMono));

    if (! settingsChanged)
        return;

    auto frequency = value ((Mirror) (mEq1Freq + k));
    if (on ((Mirror) (mLbStep + k)))
        frequency = nearestStepFrequency (tables::band (k).measured, frequency);

    band.setFrequency (frequency);
    band.setGain (value ((Mirror) (mEq1Gain + k)));
    band.setMode ((int) value ((Mirror) (mLbType + k)));
    band.update();
}

void SubProcessor::applyVoicing()
{
    const float v = value (mVoicing);

    voicingDrive.setParameter (0, v);
    voicingDrive.setParameter (2, v > 0.0f ? v * 0.0495f / 100.0f + 0.0005f : 0.0005f);
    colourStage.setParameter (0, colourStage.getValue());
    colourStage.setParameter (1, (v - voicingMinimum) / (voicingMaximum - voicingMinimum));

    const float hammerGain = juce::jlimit (-36.0f, 36.0f, v + 6.0f);
    hammerGainDb.setTargetValue ((double) hammerGain);
    saturator->setAmount (std::abs (hammerGain) * 0.075f / 36.0f + 0.025f);
}

void SubProcessor::applyTransformerVoicing (bool restartTimers)
{
    const float key = transformerVoicingKey ((int) value (mTxEmu));

    for (const auto& row : transformerRows)
    {
        if (! juce::exactlyEqual (row.key, key))
            continue;

        transformerHighPass.frequency = (double) row.hpCutoff;
        transformerHighPass.Q = (double) row.hpQ;
        transformerHighPass.updateCoefficients();
        transformerHighPass.driftPercent.store ((double) row.hpDrift);
        transformerHighPass.redrawDrift();
        transformerHighPass.driftPeriod = (double) row.hpPeriod;
        transformerHighPass.redrawDrift();
        if (restartTimers)
            transformerHighPass.restartDriftTimer();

        transformerTone.frequency = (double) row.toneCutoff;
        transformerTone.Q = (double) row.toneQ;
        transformerTone.updateCoefficients();
        transformerTone.setGain ((double) row.toneGain);
        transformerTone.driftPercent.store ((double) row.toneDrift);
        transformerTone.redrawDrift();
        transformerTone.driftPeriod = (double) row.tonePeriod;
        transformerTone.redrawDrift();
        if (restartTimers)
            transformerTone.restartDriftTimer();
    }
}

float SubProcessor::nearestStepFrequency (const juce::Array<float>& table, float v)
{
    const float x = (float) (int) v;
    float best = 99999.0f;
    int bestIndex = 0;

    for (int i = 0; i < table.size(); ++i)
    {
        const float d = std::abs (table.getUnchecked (i) - x);
        if (d < best)
        {
            best = d;
            bestIndex = i;
        }
    }

    return table.isEmpty() ? x : table.getUnchecked (bestIndex);
}

float SubProcessor::transformerVoicingKey (int index)
{
    return std::round (25.0f * std::pow ((float) index, 1.58496f) + 25.0f) / 100.0f;
}

void SubProcessor::updateHighPass (float drift)
{
    const int step = juce::jlimit (0, tables::numHpSteps - 1, (int) value (mHpStep));
    const double cutoff = (double) tables::hpFrequency()[step];

    // Step 0 ("OFF") has no cutoff; the filter is not run there.
    if (cutoff > 0.0)
        highPass->setCutoffFrequency (juce::jmin (cutoff, spec.sampleRate * maxCutoffRatio));
    highPass->setResonance ((1.0 + (double) drift) * (double) tables::hpQ()[step]);
}

void SubProcessor::updateLowPass (float drift)
{
    const int step = juce::jlimit (0, tables::numLpSteps - 1, (int) value (mLpStep));
    const double cutoff = (double) tables::lpFrequency()[step];

    lowPass->setCutoffFrequency (juce::jmin (cutoff, spec.sampleRate * maxCutoffRatio));
    lowPass->setResonance ((1.0 + (double) drift) * (double) tables::lpQ()[step]);
}

void SubProcessor::updateDrift()
{
    for (int k = 0; k < 4; ++k)
    {
        const auto percent = (double) tables::driftForGain (tables::band (k), value ((Mirror) (mEq1Gain + k)));
        const auto left = (float) randomDrift (percent);
        const auto right = (float) randomDrift (percent);
        bands[(size_t) k]->setGainDrift (left, right);
        bands[(size_t) k]->setUpdateTiming ((float) randomDrift ((double) 0.15f), bandUpdatePeriods[k]);
    }

    const auto now = context->getMilliseconds();

    // Tremor filter.
    {
        const auto d = randomDrift ((double) 0.01f);
        if ((double) (now - lastTremorDraw) >= (1.0 + d) * 160.0)
        {
            const float t = value (mTremorGain);
            const auto p = (double) 5.18f;
            const auto d1 = (float) randomDrift (p), d2 = (float) randomDrift (p), d3 = (float) randomDrift (p);
            const float frequency = (1.0f + d1) * (7.83f + 15.57f * t);
            const float gain = (1.0f + d2) * (t + 0.7107f);
            const float q = (1.0f + d3) * 0.9f;
            tremorFilter.setFrequency (frequency, frequency);
            tremorFilter.setGain (gain, gain);
            tremorFilter.setQ (q, q);
            lastTremorDraw = now;
        }
    }

    // High-pass and low-pass resonance.
    {
        const auto d = randomDrift ((double) 0.15f);
        const int step = juce::jlimit (0, tables::numHpSteps - 1, (int) value (mHpStep));
        const auto q = (float) randomDrift ((double) tables::hpQDrift()[step]);
        if ((double) (now - lastHighPassDraw) >= (1.0 + d) * 90.0)
        {
            updateHighPass (q);
            lastHighPassDraw = now;
        }
    }
    {
        const auto d = randomDrift ((double) 0.15f);
        const int step = juce::jlimit (0, tables::numLpSteps - 1, (int) value (mLpStep));
        const auto q = (float) randomDrift ((double) tables::lpQDrift()[step]);
        if ((double) (now - lastLowPassDraw) >= (1.0 + d) * 90.0)
        {
            updateLowPass (q);
            lastLowPassDraw = now;
        }
    }

    // Subsonic high-pass.
    {
        const auto d = randomDrift ((double) 0.003f);
        if ((double) (now - lastSubsonicDraw) >= (double) 30.368f)
        {
            const auto frequency = (float) ((1.0 + d) * subsonicFrequency);
            subsonicFilter.setFrequency (frequency, frequency);
            lastSubsonicDraw = now;
        }
    }
}

//==============================================================================
void SubProcessor::buildOversamplers()
{
    dryDelay = std::make_unique<CompensationDelay> (500);
    bypassDelay = std::make_unique<CompensationDelay> (500);

    for (size_t i = 0; i < oversamplers.size(); ++i)
    {
        oversamplers[i] = std::make_unique<juce::dsp::Oversampling<double>> (
            (size_t) 2, i, juce::dsp::Oversampling<double>::filterHalfBandFIREquiripple, true, false);
        oversamplerLatency[i] = oversamplers[i]->getLatencyInSamples();
    }

    resetOversamplers();
}

void SubProcessor::resetOversamplers()
{
    for (auto& o : oversamplers)
        o->reset();
}

void SubProcessor::prepareOversampling (const juce::dsp::ProcessSpec& s)
{
    dryDelay->prepare (s);
    bypassDelay->prepare (s);

    // The stages are built for two channels; the count only sizes the
    // fractional delay, which stays unused without integer latency.
    const auto channels = (size_t) juce::jlimit (1, 2, (int) s.numChannels);
    oversamplers[(size_t) selectedOversampler]->numChannels = channels;

    for (auto& o : oversamplers)
        o->initProcessing ((size_t) s.maximumBlockSize);

    for (auto& o : oversamplers)
    {
        o->numChannels = channels;
        o->reset();
    }

    updateOversampling();
}

int SubProcessor::latencyFor (bool os, bool hammer, double rate) const noexcept
{
    if (! (os && hammer && rate <= 96000.0))
        return 0;
    return (int) oversamplerLatency[rate < 88200.0 ? 2 : 1];
}

int SubProcessor::getLatencySamples() const noexcept
{
    return latencyFor (on (mOs), on (mHammer), currentSampleRate.load (std::memory_order_relaxed));
}

double SubProcessor::getOversamplerLatency (int index) const
{
    return oversamplerLatency[(size_t) juce::jlimit (0, 3, index)];
}

void SubProcessor::updateOversampling()
{
    const auto fs = spec.sampleRate;
    const bool os = on (mOs);
    hammerOn = on (mHammer);

    if (os && fs < 88200.0)
        selectedOversampler = 2;
    else if (os && fs <= 96000.0)
        selectedOversampler = 1;
    else
        selectedOversampler = 0;

    latencySamples = latencyFor (os, hammerOn, fs);
    dryDelay->setDelay ((double) latencySamples, -1);
    bypassDelay->setDelay ((double) latencySamples, -1);
}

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
    shaperPair.prepare (s);
    shaperPair.setAmounts (0.023f, 0.023f);
    hammerHarmonics.prepare (s);
    hammerHarmonics.setUp (0.019f, 0.023f, 0.023f);
    saturator->prepare (s);
    saturator->setMode (1);
    saturator->setCutoff (11.0f);

    // 8. Shelves.
    lowShelf.mode = 2;
    highShelf.mode = 3;
    lowShelf.prepare (s);
    highShelf.prepare (s);
    lowShelf.gainSmoothing = true;
    highShelf.gainSmoothing = true;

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
    for (auto* b : { &dryBuffer, &bufferA, &bufferB })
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
            processSlice (slice);
        }
    }

    processing.store (false);
}

void SubProcessor::processBypassed (juce::AudioBuffer<double>& block)
{
    processing.store (true);
    if (! preparing.load() && capacity > 0)
    {
        applyPendingChanges();

        const int channels = juce::jmin (block.getNumChannels(), 2);
        if (on (mOs) && channels > 0 && block.getNumSamples() > 0)
        {
            auto view = channelView (block, channels, 0, block.getNumSamples());
            sanitise (view);
            bypassDelay->setDelay ((double) latencySamples, -1);
            bypassDelay->process (view);
        }
    }
    processing.store (false);
}

void SubProcessor::processSlice (juce::AudioBuffer<double>& block)
{
    applyPendingChanges();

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

    // 4.
    if (on (mBypass))
    {
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            block.copyFrom (ch, 0, dryBuffer, ch, 0, n);
    }
    else
    {
        processChain (block);
    }
}

void SubProcessor::runHighPassPosition (juce::AudioBuffer<double>& a)
{
    if (on (mHpActive) && (int) value (mHpStep) != 0 && flag (fHighPass))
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
    if (on (mLsActive) && flag (fLsFreq) && flag (fLsGain))
        lowShelf.process (a);
    if (on (mHsActive) && flag (fHsFreq) && flag (fHsGain))
        highShelf.process (a);

    // 8.
    const float hpPosition = value (mHpPosition);
    if (juce::exactlyEqual (hpPosition, 0.0f))
        runHighPassPosition (a);

    // 9.
    if (on (mLpActive) && (int) value (mLpStep) < tables::numLpSteps - 1 && flag (fLowPass))
    {
        juce::dsp::AudioBlock<double> blockA (a);
        lowPass->process (juce::dsp::ProcessContextReplacing<double> (blockA));
    }

    // 10.
    if (spec.sampleRate > 48000.0)
        bandLimitFilter.process (a);

    // 11.
    a.applyGain (decibelsToGainF (value (mOutGain)));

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
    if (on (mPolarity))
        block.applyGain (-1.0);
}

void SubProcessor::runHammer (juce::AudioBuffer<double>& a, juce::AudioBuffer<double>& b)
{
    transformerTone.process (a);
    transformerHighPass.process (a);

    if (flag (fVoicing))
        hammerPreGain->apply (a);

    // An oversampler is selected exactly when the OS switch is on and the rate
    // is at most 96 kHz.
    if (selectedOversampler > 0)
    {
        if (! isIirChain)
        {
            dryDelay->process (b);
            processOversampled (a);
        }
        else
        {
            const auto cutoff = spec.sampleRate / (double) 2.1f;
            antiAliasA->setCutoffFrequency (cutoff);
            antiAliasB->setCutoffFrequency (cutoff);
            runHammerStagesAtBaseRate (a);
            juce::dsp::AudioBlock<double> blockA (a);
            antiAliasA->process (juce::dsp::ProcessContextReplacing<double> (blockA));
            antiAliasB->process (juce::dsp::ProcessContextReplacing<double> (blockA));
        }
    }
    else
    {
        runHammerStagesAtBaseRate (a);
    }

    if (flag (fVoicing))
        hammerPostGain->apply (a);
}

void SubProcessor::runHammerStagesAtBaseRate (juce::AudioBuffer<double>& a)
{
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        saturator->processBlock (a.getWritePointer (ch), a.getNumSamples(), ch);
    shaperPair.process (a);
    hammerHarmonics.process (a);
}

void SubProcessor::processOversampled (juce::AudioBuffer<double>& a)
{
    auto& oversampler = *oversamplers[(size_t) selectedOversampler];
    juce::dsp::AudioBlock<double> blockA (a);
    auto up = oversampler.processSamplesUp (blockA);

    for (size_t ch = 0; ch < up.getNumChannels(); ++ch)
        saturator->processBlock (up.getChannelPointer (ch), (int) up.getNumSamples(), (int) ch);
    shaperPair.process (up);
    hammerHarmonics.process (up);

    oversampler.processSamplesDown (blockA);
}

float SubProcessor::getBandFrequency (int band) const
{
    return getBand (band).getFrequency();
}

const EqBand& SubProcessor::getBand (int band) const
{
    return *bands[(size_t) juce::jlimit (0, 3, band)];
}
