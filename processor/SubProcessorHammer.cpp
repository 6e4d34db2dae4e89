#include "SubProcessor.h"

// The Hammer section: transformer, gain ramps and the non-linear stages, run
// at the base rate or through the oversampler that the OS switch selects,
// whose delay is the chain's latency.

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
    return latencyFor (on (Slot::os), on (Slot::hammer), currentSampleRate.load (std::memory_order_relaxed));
}

double SubProcessor::getOversamplerLatency (int index) const
{
    return oversamplerLatency[(size_t) juce::jlimit (0, 3, index)];
}

void SubProcessor::updateOversampling()
{
    const auto fs = spec.sampleRate;
    const bool os = on (Slot::os);
    hammerOn = on (Slot::hammer);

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

void SubProcessor::runHammer (juce::AudioBuffer<double>& a, juce::AudioBuffer<double>& b)
{
    API5500<double>::processCascade (transformerTone, transformerHighPass, a);

    // Read once: the editor may change the flag while the block runs, and
    // the two ramps must both be applied or both be left out.
    const bool rampsApplied = flag (fVoicing);

    // Coming back into the path, or with the ramps coming or going, the units
    // between the ramps start afresh (and so does the oversampler, below):
    // what they hold was taken at another Hammer gain, which the post gain
    // of now would bring up by as much as 72 dB.
    const bool resumed = hammerLastSlice + 1 != sliceCount || hammerRampsApplied != rampsApplied;
    hammerLastSlice = sliceCount;
    hammerRampsApplied = rampsApplied;
    if (resumed)
    {
        saturator->resetDcTrackers();
        shaperPair.resetDcTrackers();
        hammerHarmonics.resetDcTrackers();
    }

    if (rampsApplied)
        hammerPreGain->apply (a);

    // An oversampler is selected exactly when the OS switch is on and the rate
    // is at most 96 kHz.
    if (selectedOversampler > 0)
    {
        if (! isIirChain)
        {
            dryDelay->process (b);
            processOversampled (a, resumed);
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

    if (rampsApplied)
        hammerPostGain->apply (a);
}

void SubProcessor::runHammerStagesAtBaseRate (juce::AudioBuffer<double>& a)
{
    saturator->processChannels (juce::dsp::AudioBlock<double> (a));
    shaperPair.process (a);
    hammerHarmonics.process (a);
}

void SubProcessor::processOversampled (juce::AudioBuffer<double>& a, bool resumed)
{
    auto& oversampler = *oversamplers[(size_t) selectedOversampler];

    // An oversampler that did not run in the slice before (the OS switch or
    // the rate chose another) starts from silence as well.
    auto& lastSlice = oversamplerLastSlice[(size_t) selectedOversampler];
    if (resumed || lastSlice + 1 != sliceCount)
        oversampler.reset();
    lastSlice = sliceCount;

    juce::dsp::AudioBlock<double> blockA (a);
    auto up = oversampler.processSamplesUp (blockA);

    saturator->processChannels (up);
    shaperPair.process (up);
    hammerHarmonics.process (up);

    oversampler.processSamplesDown (blockA);
}
