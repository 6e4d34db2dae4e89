#pragma once

#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>

#include "Identifiers.h"
#include "ParameterTable.h"
#include "dsp/DSPContext.h"
#include "dsp/API5500.h"
#include "dsp/EqFilter.h"
#include "dsp/EqBand.h"
#include "dsp/Q_615.h"
#include "dsp/ShaperPair.h"
#include "dsp/HarmonicStage.h"
#include "dsp/VoicingDrive.h"
#include "dsp/ColourStage.h"
#include "dsp/GainRamp.h"
#include "dsp/DryWetMix.h"
#include "dsp/CompensationDelay.h"

//==============================================================================
/*  One complete signal chain: tremor filter, voicing drive, four EQ bands,
    colour stage, shelves, high-/low-pass, band limit, output gain, the Hammer
    section with its oversamplers, dry/wet mix and polarity.

    Threads
    -------
    Parameter changes arrive on any thread (host automation on the audio thread,
    the editor on the message thread, prepareToPlay on the host's thread), while
    "Main" is processed on the audio thread and "IIR" on the message thread.
    To keep a block from ever seeing a half-updated stage without anyone
    waiting:

    - parameterChanged() only stores the value into the chain's atomic mirror
      and sets the dirty bits of the stages that the value drives (one atomic
      fetch_or). It touches no stage.
    - At the start of each block, on the thread that processes the chain, the
      block takes all dirty bits at once (atomic exchange) and recomputes those
      stages from the mirror values, then runs the stages. Stage state is thus
      only ever touched by the thread that processes the chain. A change that
      races with the exchange is simply applied again at the next block; every
      recompute is idempotent (equal targets start no new glide).
    - The observable behaviour stays that of an immediate recompute: the EQ
      filters and shelf gains glide, the Hammer gains ramp, while the high- and
      low-pass filters, the shelf frequencies and the oversampling choice change
      at once, all from the next block on.
    - The control-active flags are atomic ints; the latency that the processor
      reports is computed from the atomic mirror on demand, so it is right as
      soon as a switch changes, whether or not blocks are running.
    - prepare() must not overlap a block. The processor suspends processing
      around its re-prepare (JUCE's wrappers then skip the audio callback), and
      the chain adds its own guard: process() announces itself with an atomic
      flag and skips the block (leaving it unchanged) when a prepare is under
      way, while prepare() waits, off the audio thread, for a running block to
      end. The block path never waits and takes no lock.

    "IN" is prepared and receives every parameter change like the others, but is
    never processed, so its stages are only set up by prepare().
*/
class SubProcessor : public juce::MultiTimer
{
public:
    SubProcessor (stk::DSPContext* context, const juce::String& chainName);
    ~SubProcessor() override;

    //==============================================================================
    /** Prepares every stage; allocates all working buffers. Not real-time. */
    void prepare (const juce::dsp::ProcessSpec& newSpec);

    /** Processes one block in place on the calling (processing) thread. */
    void process (juce::AudioBuffer<double>& block);

    /** The host's bypass: the block passes through the bypass delay, so that it
        stays aligned with the reported latency, as with the Bypass switch. */
    void processBypassed (juce::AudioBuffer<double>& block);

    /** Stores one parameter value; the stages follow at the next block. Any thread. */
    void parameterChanged (const juce::String& identifier, float value);

    /** Control-active flags (the editor's Ctrl+Alt isolation). Any thread. */
    void setControlActive (const juce::String& identifier, int active);
    bool isControlActive (const juce::String& identifier) const;

    /** The latency in samples that the current OS and Hammer switches imply. Any thread. */
    int getLatencySamples() const noexcept;

    /** The chain's Bypass value; the preset bar forces it to 1 around a load. */
    std::atomic<float>& getBypassValue() noexcept;

    /** The mirror value of a parameter (0 for identifiers that the chain does not store). */
    float getParameterValue (const juce::String& identifier) const;

    /** A running count of the identifiers this chain has received: the count at
        which it last received the given identifier (0 = never). */
    juce::uint32 getReceiveStamp (const juce::String& identifier) const;

    /** Applies the pending parameter changes now. Only for the thread that
        processes the chain (process() does it itself). */
    void applyPendingChanges();

    const juce::String& getName() const noexcept { return name; }

    // The rate of the latest prepare, for readers on other threads (the
    // editor): the set-up struct itself is plain and the preparing thread writes it.
    double getPreparedSampleRate() const noexcept { return currentSampleRate.load (std::memory_order_relaxed); }

    //==============================================================================
    static float nearestStepFrequency (const juce::Array<float>& table, float value);
    static float transformerVoicingKey (int index);
    static double bandLimitFrequency (double sampleRate);

    // What the chain currently does (read on the processing thread, for tests).
    // clang-format off
    int getSelectedOversampler() const noexcept { return selectedOversampler; }
    int getAppliedLatency() const noexcept      { return latencySamples; }
    float getBandFrequency (int band) const;
    const EqBand& getBand (int band) const;
    double getOversamplerLatency (int index) const;
    double getHammerGainTarget() const noexcept   { return hammerGainDb.getTargetValue(); }
    float getSaturatorAmount() const noexcept     { return saturator->getAmount(); }
    // clang-format on

    void timerCallback (int timerID) override;

    // The fixed set-up of the Hammer section's units and of the two shelves,
    // in one place for the chain and for anything that models its stages.
    static void prepareHammerUnits (const juce::dsp::ProcessSpec& s, ShaperPair& shapers,
                                    HarmonicStage& harmonics, Q_615& saturatorUnit);
    static void prepareShelves (const juce::dsp::ProcessSpec& s, API5500<double>& low, API5500<double>& high);

    //==============================================================================
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };

private:
    //==============================================================================
    // Where the values that the chain reads sit in its mirror (the chain's
    // rows of the parameter table).
    // clang-format off
    struct Slot
    {
        static constexpr int bypass     = params::slotOf (ids::bypass);
        static constexpr int polarity   = params::slotOf (ids::polarity);
        static constexpr int os         = params::slotOf (ids::os);
        static constexpr int hammer     = params::slotOf (ids::hammeractv);
        static constexpr int voicing    = params::slotOf (ids::voicing);
        static constexpr int hpActive   = params::slotOf (ids::hpactv);
        static constexpr int hpStep     = params::slotOf (ids::hpf);
        static constexpr int lpActive   = params::slotOf (ids::lpactv);
        static constexpr int lpStep     = params::slotOf (ids::lpf);
        static constexpr int tremorGain = params::slotOf (ids::trgain);
        static constexpr int outGain    = params::slotOf (ids::outgain);
        static constexpr int lsActive   = params::slotOf (ids::lsactv);
        static constexpr int lsFreq     = params::slotOf (ids::lsfreq);
        static constexpr int lsGain     = params::slotOf (ids::lsgain);
        static constexpr int hsActive   = params::slotOf (ids::hsactv);
        static constexpr int hsFreq     = params::slotOf (ids::hsfreq);
        static constexpr int hsGain     = params::slotOf (ids::hsgain);
        static constexpr int mix        = params::slotOf (ids::mix);
        static constexpr int dualMono   = params::slotOf (ids::dualmono);
        static constexpr int hpPosition = params::slotOf (ids::hpfpos);
        static constexpr int txEmu      = params::slotOf (ids::txemu);
    };

    // Per band: on/off switch, step switch, frequency, gain and type.
    struct BandSlots
    {
        int act, step, frequency, gain, type;
    };
    static constexpr BandSlots bandSlots[4] = {
        { params::slotOf (ids::eq1act), params::slotOf (ids::lbstp), params::slotOf (ids::eq1freq), params::slotOf (ids::eq1gain), params::slotOf (ids::lbtype) },
        { params::slotOf (ids::eq2act), params::slotOf (ids::lmbstp), params::slotOf (ids::eq2freq), params::slotOf (ids::eq2gain), params::slotOf (ids::lmbtype) },
        { params::slotOf (ids::eq3act), params::slotOf (ids::mhbstp), params::slotOf (ids::eq3freq), params::slotOf (ids::eq3gain), params::slotOf (ids::mhbtype) },
        { params::slotOf (ids::eq4act), params::slotOf (ids::hbstp), params::slotOf (ids::eq4freq), params::slotOf (ids::eq4gain), params::slotOf (ids::hbtype) },
    };

    enum Flag
    {
        fMix, fLowPass,
        fHbFreq, fHbStepFreq, fHbGain,
        fMhbFreq, fMhbStepFreq, fMhbGain,
        fLmbFreq, fLmbStepFreq, fLmbGain,
        fLbFreq, fLbStepFreq, fLbGain,
        fHighPass, fLsFreq, fLsGain, fHsFreq, fHsGain, fTremor, fVoicing,
        numFlags
    };
    static_assert (numFlags == 21, "one control-active flag per control group");

    // Stage groups that a parameter change marks for recomputation.
    enum Dirty : juce::uint32
    {
        dBandSettings  = 1u << 0,    // four bits, one per band: frequency, gain, type
        dBandSwitches  = 1u << 4,    // four bits, one per band: on/off, dual mono
        dVoicing       = 1u << 8,
        dHighPass      = 1u << 9,
        dLowPass       = 1u << 10,
        dLowShelfFreq  = 1u << 11,
        dLowShelfGain  = 1u << 12,
        dHighShelfFreq = 1u << 13,
        dHighShelfGain = 1u << 14,
        dMix           = 1u << 15,
        dOversampling  = 1u << 16,
        dTransformer   = 1u << 17,
        dAll           = (1u << 17) - 1u   // everything but the transformer row
    };
    // clang-format on

    static constexpr juce::uint32 dirtyBits (const params::Row& row) noexcept
    {
        using params::Drives;
        // clang-format off
        switch (row.drives)
        {
            case Drives::notKept:
            case Drives::readPerBlock:       return 0;
            case Drives::oversampling:       return dOversampling;
            case Drives::bandSwitch:         return (juce::uint32) dBandSwitches << row.band;
            case Drives::bandSettings:       return (juce::uint32) dBandSettings << row.band;
            case Drives::allBandSwitches:    return (juce::uint32) dBandSwitches * 0xfu;
            case Drives::voicing:            return dVoicing;
            case Drives::highPass:           return dHighPass;
            case Drives::lowPass:            return dLowPass;
            case Drives::lowShelfFrequency:  return dLowShelfFreq;
            case Drives::lowShelfGain:       return dLowShelfGain;
            case Drives::highShelfFrequency: return dHighShelfFreq;
            case Drives::highShelfGain:      return dHighShelfGain;
            case Drives::mix:                return dMix;
            case Drives::transformer:        return dTransformer;
        }
        // clang-format on
        return 0;
    }
    static int findIdentity (const juce::String& identifier);
    static int findFlag (const juce::String& identifier);

    // clang-format off
    float value (int slot) const noexcept { return mirror[(size_t) slot].load (std::memory_order_relaxed); }
    bool on (int slot) const noexcept     { return ! juce::exactlyEqual (value (slot), 0.0f); }
    bool flag (Flag f) const noexcept     { return controlActive[(size_t) f].load (std::memory_order_relaxed) != 0; }
    // clang-format on

    // Preparation and the block (SubProcessor.cpp).
    void prepareEqBands (const juce::dsp::ProcessSpec& s);
    void ensureCapacity (int channels, int samples);
    static void sanitise (juce::AudioBuffer<double>& block) noexcept;
    void processBlock (juce::AudioBuffer<double>& block, bool hostBypass);
    void processSlice (juce::AudioBuffer<double>& block, bool hostBypass);
    void processChain (juce::AudioBuffer<double>& block);
    void runHighPassPosition (juce::AudioBuffer<double>& a);

    // Parameter dispatch (SubProcessorParameters.cpp).
    void applyBand (int band, bool settingsChanged);
    void applyVoicing();
    void applyTransformerVoicing (bool restartTimers);
    void updateHighPass (float drift);
    void updateLowPass (float drift);
    void applyFilterStep (juce::dsp::StateVariableTPTFilter<double>& filter, int stepSlot,
                          const juce::Array<float>& frequencies, const juce::Array<float>& qs, float drift);

    // Component drift (SubProcessorDrift.cpp).
    void updateDrift();
    void driftResonance (juce::uint32 now, juce::uint32& lastDraw, int stepSlot,
                         const juce::Array<float>& qDrift, void (SubProcessor::*update) (float));

    // The Hammer section, oversampling and latency (SubProcessorHammer.cpp).
    void buildOversamplers();
    void prepareOversampling (const juce::dsp::ProcessSpec& s);
    void resetOversamplers();
    void updateOversampling();
    int latencyFor (bool os, bool hammer, double rate) const noexcept;
    void runHammer (juce::AudioBuffer<double>& a, juce::AudioBuffer<double>& b);
    void runHammerStagesAtBaseRate (juce::AudioBuffer<double>& a);
    void processOversampled (juce::AudioBuffer<double>& a, bool resumed);

    //==============================================================================
    juce::String name { "No Name" };
    stk::DSPContext* context;
    bool isIirChain = false;

    const float voicingMinimum = params::voicingRange.minimum, voicingMaximum = params::voicingRange.maximum;

    std::array<std::atomic<float>, params::numChainValues> mirror;
    std::atomic<juce::uint32> pending { 0 };
    std::atomic<juce::uint32> receiveCounter { 0 };
    std::array<std::atomic<juce::uint32>, params::numChainValues> receiveStamps;

    std::atomic<double> currentSampleRate { 44100.0 };
    std::atomic<bool> processing { false }, preparing { false };

    // Subsonic high-pass and the times of the timed re-draws (the context's clock).
    const double subsonicFrequency = (double) 4.92f, subsonicQ = (double) 0.707f;
    juce::uint32 lastSubsonicDraw = 0;

    EqFilter tremorFilter { 2 };
    std::array<std::unique_ptr<EqBand>, 4> bands;
    EqFilter bandLimitFilter { 0 };
    EqFilter subsonicFilter { 1 };
    juce::uint32 lastTremorDraw = 0;

    VoicingDrive voicingDrive;
    ColourStage colourStage;
    juce::uint32 lastHighPassDraw = 0, lastLowPassDraw = 0;

    std::unique_ptr<juce::dsp::StateVariableTPTFilter<double>> highPass, lowPass;

    API5500<double> transformerTone { "TXTR" };
    API5500<double> transformerHighPass { "TXHP" };

    API5500<double> lowShelf { "lowShelf" };
    API5500<double> highShelf { "highShelf" };

    std::unique_ptr<GainRamp> hammerPreGain, hammerPostGain;
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> hammerGainDb;

    ShaperPair shaperPair;
    HarmonicStage hammerHarmonics;
    std::unique_ptr<Q_615> saturator;

    std::unique_ptr<CompensationDelay> dryDelay, bypassDelay;

    std::array<std::unique_ptr<juce::dsp::Oversampling<double>>, 4> oversamplers;
    std::array<double, 4> oversamplerLatency {};
    int selectedOversampler = 0;
    int latencySamples = 0;
    // Slices counted on the processing thread; the slice in which the Hammer
    // section and each oversampler last ran, and whether the Hammer ramps
    // were applied then. What a unit between the ramps holds from before a
    // slice that skipped it, or from before the ramps came or went, was
    // taken at another Hammer gain than the post gain of now.
    juce::uint64 sliceCount = 0, hammerLastSlice = 0;
    std::array<juce::uint64, 4> oversamplerLastSlice {};
    bool hammerRampsApplied = false;
    bool hammerOn = false;      // the Hammer switch as the oversampling choice last saw it

    std::unique_ptr<DryWetMix> mixer;

    std::array<std::atomic<int>, numFlags> controlActive;

    std::unique_ptr<juce::dsp::StateVariableTPTFilter<double>> antiAliasA, antiAliasB;

    // Working buffers, allocated by prepare(): the dry copy, A (processed), B
    // (mix dry) and the block that the chain processes unheard while bypassed.
    juce::AudioBuffer<double> dryBuffer, bufferA, bufferB, bypassedBuffer;
    int capacity = 0, capacityChannels = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubProcessor)
};
