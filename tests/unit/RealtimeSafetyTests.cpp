// The audio path allocates nothing once running, and bad input does not
// poison later blocks.

#include <gtest/gtest.h>

#include "ChainTesting.h"
#include "ProcessorTestAccess.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

using namespace chaintest;

//==============================================================================
// Allocation counting: the C allocator and the global operator new are
// replaced for the whole test program; allocations are counted only on a
// thread that has switched counting on. JUCE's HeapBlock allocates with
// malloc, so the C functions are counted, and operator new goes through them.
// Sanitizer builds keep their own allocator.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
 #define Q738_COUNT_ALLOCATIONS 0
#else
 #define Q738_COUNT_ALLOCATIONS 1
#endif

namespace
{
thread_local bool countingOnThisThread = false;
std::atomic<long> allocationCount { 0 };

inline void noteAllocation() noexcept
{
    if (countingOnThisThread)
        allocationCount.fetch_add (1, std::memory_order_relaxed);
}

struct ScopedAllocationCount
{
    // clang-format off
    ScopedAllocationCount()  { allocationCount = 0; countingOnThisThread = true; }
    ~ScopedAllocationCount() { countingOnThisThread = false; }
    long count() const { return allocationCount.load(); }
    // clang-format on
};
} // namespace

#if Q738_COUNT_ALLOCATIONS
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);

// clang-format off
void* malloc (size_t n)            { noteAllocation(); return __libc_malloc (n); }
void* calloc (size_t n, size_t s)  { noteAllocation(); return __libc_calloc (n, s); }
void* realloc (void* p, size_t n)  { noteAllocation(); return __libc_realloc (p, n); }
void* memalign (size_t a, size_t n) { noteAllocation(); return __libc_memalign (a, n); }
void* aligned_alloc (size_t a, size_t n) { noteAllocation(); return __libc_memalign (a, n); }
// clang-format on
int posix_memalign (void** p, size_t a, size_t n)
{
    noteAllocation();
    *p = __libc_memalign (a, n);
    return *p != nullptr ? 0 : ENOMEM;
}
void free (void* p) { __libc_free (p); }
}

void* operator new (std::size_t n)
{
    if (auto* p = std::malloc (n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t n) { return operator new (n); }
void* operator new (std::size_t n, const std::nothrow_t&) noexcept { return std::malloc (n == 0 ? 1 : n); }
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept { return std::malloc (n == 0 ? 1 : n); }
void* operator new (std::size_t n, std::align_val_t a)
{
    if (auto* p = aligned_alloc ((size_t) a, ((n + (size_t) a - 1) / (size_t) a) * (size_t) a))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t n, std::align_val_t a) { return operator new (n, a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
#endif

namespace
{
void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, 0.5f * (random.nextFloat() - 0.5f));
}

// Every stage in the signal: bands boosted and cut, shelves, tremor, voicing,
// low-pass, mix.
void everythingOn (PluginProcessor& p)
{
    setParameter (p, ids::eq1gain, 6.0f);
    setParameter (p, ids::eq2gain, -6.0f);
    setParameter (p, ids::eq3gain, 9.5f);
    setParameter (p, ids::eq4gain, -10.0f);
    setParameter (p, ids::lbtype, 1.0f);
    setParameter (p, ids::lsgain, 0.4f);
    setParameter (p, ids::hsgain, -0.3f);
    setParameter (p, ids::trgain, 0.7f);
    setParameter (p, ids::voicing, 20.0f);
    setParameter (p, ids::lpactv, 1.0f);
    setParameter (p, ids::lpf, 3.0f);
    setParameter (p, ids::mix, 30.0f);
}
} // namespace

#if Q738_COUNT_ALLOCATIONS
TEST (RealtimeSafety, CounterSeesAllocations)
{
    ScopedAllocationCount counting;
    std::unique_ptr<int> a (new int (3));
    juce::HeapBlock<float> b (100);
    EXPECT_GE (counting.count(), 2);
}

TEST (RealtimeSafety, ProcessBlockAllocatesNothingAfterTheFirstBlock)
{
    struct Case { double rate; bool os, hammer; };
    for (const auto& k : { Case { 48000.0, false, false }, Case { 48000.0, false, true }, Case { 48000.0, true, false },
                           Case { 48000.0, true, true }, Case { 44100.0, true, true }, Case { 96000.0, true, true },
                           Case { 192000.0, true, true } })
    {
        PluginProcessor p;
        p.prepareToPlay (k.rate, 512);
        everythingOn (p);
        setParameter (p, ids::os, k.os ? 1.0f : 0.0f);
        setParameter (p, ids::hammeractv, k.hammer ? 1.0f : 0.0f);

        juce::Random random (1);
        // Sized through setSize, so that shrinking and growing again within
        // the first size never reallocates.
        juce::AudioBuffer<float> buffer;
        buffer.setSize (2, 512);
        juce::MidiBuffer midi;
        fillNoise (buffer, random);
        p.processBlock (buffer, midi);

        ScopedAllocationCount counting;
        for (int block = 0; block < 40; ++block)
        {
            fillNoise (buffer, random);
            // Shorter blocks too, and parameter changes arriving on the audio thread.
            buffer.setSize (2, block % 3 == 0 ? 100 : 512, false, false, true);
            p.mainChain.parameterChanged (ids::eq1gain, (float) (block % 12));
            p.mainChain.parameterChanged (ids::os, k.os ? 1.0f : 0.0f);
            p.mainChain.parameterChanged (ids::voicing, (float) block);
            p.processBlock (buffer, midi);
        }
        p.processBlockBypassed (buffer, midi);
        EXPECT_EQ (counting.count(), 0) << k.rate << " Hz, OS " << k.os << ", Hammer " << k.hammer;
    }
}

TEST (RealtimeSafety, EveryParameterChangeOnTheAudioThreadAllocatesNothing)
{
    // Host automation of every parameter, each block, across its whole range:
    // the stages that the values drive are recomputed on the audio thread.
    for (double rate : { 44100.0, 96000.0 })
    {
        PluginProcessor p;
        p.prepareToPlay (rate, 256);
        everythingOn (p);

        juce::Random random (3);
        juce::AudioBuffer<float> buffer;
        buffer.setSize (2, 256);
        juce::MidiBuffer midi;
        fillNoise (buffer, random);
        p.processBlock (buffer, midi);

        ScopedAllocationCount counting;
        for (int block = 0; block < 60; ++block)
        {
            for (const auto& id : internals (p).parameterIds)
            {
                const auto* param = p.apvts.getParameter (id);
                p.mainChain.parameterChanged (id, param->convertFrom0to1 (random.nextFloat()));
            }
            p.mainChain.parameterChanged (ids::bypass, 0.0f);
            fillNoise (buffer, random);
            p.processBlock (buffer, midi);
        }
        EXPECT_EQ (counting.count(), 0) << rate << " Hz";
    }
}

TEST (RealtimeSafety, FirstHostAutomationOfEveryParameterAllocatesNothingFromTheFirstBlock)
{
    // A freshly created instance, counted from its very first block: every
    // parameter is automated for the first time inside the counted blocks, as
    // JUCE's VST3 wrapper delivers automation on the audio thread (the value,
    // then the notification), the first block included.
    for (double rate : { 48000.0, 96000.0 })
    {
        PluginProcessor p;
        p.prepareToPlay (rate, 512);

        std::vector<juce::uint32> stamps;
        for (const auto& id : internals (p).parameterIds)
            stamps.push_back (p.mainChain.getReceiveStamp (id));

        juce::Random random (9);
        juce::AudioBuffer<float> buffer;
        buffer.setSize (2, 512);
        juce::MidiBuffer midi;
        constexpr int blocks = 8;

        {
            ScopedAllocationCount counting;
            for (int block = 0; block < blocks; ++block)
            {
                for (int i = block; i < internals (p).parameterIds.size(); i += blocks)
                {
                    auto* param = p.apvts.getParameter (internals (p).parameterIds[i]);
                    // Away from the present value, so that the change is real.
                    const float value = param->getValue() < 0.5f ? 0.75f : 0.25f;
                    param->setValue (value);
                    param->sendValueChangedMessageToListeners (value);
                }
                fillNoise (buffer, random);
                p.processBlock (buffer, midi);
            }
            EXPECT_EQ (counting.count(), 0) << rate << " Hz";
        }

        // Every automated value reached the chain.
        for (int i = 0; i < internals (p).parameterIds.size(); ++i)
            EXPECT_GT (p.mainChain.getReceiveStamp (internals (p).parameterIds[i]), stamps[(size_t) i]) << internals (p).parameterIds[i];
    }
}
#endif

TEST (RealtimeSafety, PreparedFirstNotificationsLeaveValuesStateAndMarkerAsConstructed)
{
    // The notifications sent at construction (so that the first automation
    // allocates nothing) leave every parameter at its default, which the
    // Default preset holds, the state as loaded and the preset unmarked.
    PluginProcessor p;
    for (const auto& id : internals (p).parameterIds)
    {
        auto* param = p.apvts.getParameter (id);
        const auto expected = param->convertFrom0to1 (param->getDefaultValue());
        EXPECT_EQ (param->convertFrom0to1 (param->getValue()), expected) << id;
        EXPECT_EQ (p.apvts.getRawParameterValue (id)->load(), expected) << id;
        EXPECT_EQ ((float) p.apvts.state.getChildWithProperty ("id", id).getProperty ("value"), expected) << id;
    }

    juce::MemoryBlock now;
    p.getStateInformation (now);
    EXPECT_FALSE (p.stateBlockA.isEmpty());
    EXPECT_EQ (now, p.stateBlockA);
    EXPECT_FALSE (p.changedSinceLoad.load());
    EXPECT_EQ (p.getExtraSetting (ids::reddotstate, ids::extraTag).toString(), juce::String (ids::missingInState));
}

TEST (RealtimeSafety, BadInputDoesNotMakeLaterBlocksNonFinite)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min(), 1.0e30f };
    for (bool os : { false, true })
        for (float value : bad)
        {
            PluginProcessor p;
            p.prepareToPlay (48000.0, 256);
            everythingOn (p);
            setParameter (p, ids::os, os ? 1.0f : 0.0f);
            setParameter (p, ids::hammeractv, 1.0f);

            juce::Random random (5);
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            for (int block = 0; block < 8; ++block)
            {
                fillNoise (buffer, random);
                p.processBlock (buffer, midi);
            }

            // One block of nothing but the bad value, one with a single bad sample.
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, 256);
            p.processBlock (buffer, midi);
            fillNoise (buffer, random);
            buffer.setSample (0, 17, value);
            p.processBlock (buffer, midi);

            for (int block = 0; block < 40; ++block)
            {
                fillNoise (buffer, random);
                p.processBlock (buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)))
                            << "after " << value << ", OS " << os << ", block " << block;
            }
            // And the signal is back, not silenced for good.
            EXPECT_GT (buffer.getMagnitude (0, 0, 256), 0.01f);
        }
}
