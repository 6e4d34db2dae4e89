/*
 * Feeds known sample values into a single-channel block queue, a latest-block exchange and the
 * processor's own analyser queues, then works out from what is read back which samples arrived.
 * The queue tests number the samples, so the first value of a block identifies it and a dropped or
 * reordered block shows up as a wrong number. The exchange tests follow write input, write output,
 * publish, and then read, once with writer and reader on separate threads. The last tests join
 * both ends: a processed block goes into the processor, timer 11 moves it on, and the queues are
 * drained to check level and length.
 */
#include <gtest/gtest.h>

#include "PluginProcessor.h"
#include "LastBlockHandover.h"
#include "SingleChannelSampleFifo.h"

#include <atomic>
#include <thread>

namespace
{
using Fifo = SingleChannelSampleFifo<juce::AudioBuffer<float>>;
// Several tests also spell out 512, so a change to samplesPerBlock makes them fail until their
// numbers are worked out again.
constexpr int blockLength = Fifo::samplesPerBlock;

// Feeds the samples next, next + 1, ... in one call.
void feedRamp (Fifo& fifo, int& next, int count)
{
    // The caller's counter is advanced, so successive calls continue one ramp. The largest value
    // used here is about 1.05 million, well below 2^24, so each sample number is exact as a float.
    juce::AudioBuffer<float> block (1, count);
    for (int i = 0; i < count; ++i)
        block.setSample (0, i, (float) next++);
    fifo.update (block);
}

// Drains the queue and keeps sample 0 of each block. With a ramp that started at 0, dividing such
// a value by 512 gives the block's index.
std::vector<float> firstSamples (Fifo& fifo)
{
    std::vector<float> result;
    juce::AudioBuffer<float> out;
    while (fifo.getNumBlocksReady() > 0)
    {
        EXPECT_TRUE (fifo.pull (out));
        result.push_back (out.getSample (0, 0));
    }
    return result;
}
} // namespace

//==============================================================================
TEST (SampleFifo, BlockSizeIsSetByPrepare)
{
    Fifo fifo;
    EXPECT_EQ (fifo.getBlockSize(), 0);
    juce::AudioBuffer<float> block (1, 2000);
    block.clear();
    fifo.update (block);  // not prepared: ignored
    EXPECT_EQ (fifo.getNumBlocksReady(), 0);

    fifo.prepare();
    EXPECT_EQ (fifo.getBlockSize(), 512);
}

// A block that has just become full stays in the filling stage: 512 samples leave nothing ready,
// and the 513th pushes the block and starts the next one.
TEST (SampleFifo, AFullBlockIsPushedByTheNextSample)
{
    for (const int count : { 511, 512, 513 })
    {
        SCOPED_TRACE (count);
        Fifo fifo;
        fifo.prepare();
        int next = 0;
        feedRamp (fifo, next, count);
        EXPECT_EQ (fifo.getNumBlocksReady(), count > 512 ? 1 : 0);
    }
}

TEST (SampleFifo, PartialBlocksComeOutInOrder)
{
    Fifo fifo;
    fifo.prepare();
    int next = 0;
    // The first three chunks add up to exactly 512, so the 7 that follow trigger the first push.
    // The chunk of 1000 crosses one block edge and the chunk of 2048 crosses four within a single
    // call.
    for (const int chunk : { 1, 100, 411, 7, 1000, 3, 2048, 1 })
        feedRamp (fifo, next, chunk);
    ASSERT_EQ (next, 3571);
    ASSERT_EQ (fifo.getNumBlocksReady(), 6);  // 3571 = 6 x 512 + 499: six pushed, the rest filling

    juce::AudioBuffer<float> out;
    for (int b = 0; b < 6; ++b)
    {
        ASSERT_TRUE (fifo.pull (out));
        ASSERT_EQ (out.getNumChannels(), 1);
        ASSERT_EQ (out.getNumSamples(), blockLength);
        for (int i = 0; i < blockLength; ++i)
            ASSERT_EQ (out.getSample (0, i), (float) (b * blockLength + i));
    }
    EXPECT_EQ (fifo.getNumBlocksReady(), 0);
}

TEST (SampleFifo, HoldsAtMost2047BlocksAndDropsTheNewest)
{
    Fifo fifo;
    fifo.prepare();
    int next = 0;
    // The extra sample is what offers the 2048th block to the queue. It also becomes the first
    // sample of the block after that.
    feedRamp (fifo, next, 2048 * blockLength + 1);  // 2048 complete blocks offered
    EXPECT_EQ (fifo.getNumBlocksReady(), 2047);     // the 2048th was dropped

    juce::AudioBuffer<float> out;
    ASSERT_TRUE (fifo.pull (out));
    EXPECT_EQ (out.getSample (0, 0), 0.0f);

    // The filling block already holds one sample, so 511 of these complete it and the last one
    // pushes it into the place freed by the pull.
    feedRamp (fifo, next, blockLength);  // pushes block 2048, which now has room
    EXPECT_EQ (fifo.getNumBlocksReady(), 2047);

    const auto starts = firstSamples (fifo);
    ASSERT_EQ (starts.size(), 2047u);
    // Block 0 was pulled above, so entry i is block i + 1: entry 2045 is block 2046, and the next
    // entry jumps to block 2048.
    EXPECT_EQ (starts[2045], (float) (2046 * blockLength));
    EXPECT_EQ (starts[2046], (float) (2048 * blockLength));  // block 2047 is missing
}

TEST (SampleFifo, PullOnAnEmptyQueueLeavesTheDestination)
{
    Fifo fifo;
    fifo.prepare();
    // The unusual shape and the single marked sample would reveal a resize, a clear or a copy by
    // the failed pull.
    juce::AudioBuffer<float> out (2, 7);
    out.clear();
    out.setSample (1, 3, 0.5f);
    EXPECT_FALSE (fifo.pull (out));
    EXPECT_EQ (out.getNumChannels(), 2);
    EXPECT_EQ (out.getNumSamples(), 7);
    EXPECT_EQ (out.getSample (1, 3), 0.5f);
}

TEST (SampleFifo, PrepareAgainSilencesWaitingBlocks)
{
    Fifo fifo;
    fifo.prepare();
    // The ramp starts at 1 so that no fed sample is zero, and silence found later must come from
    // the second prepare.
    int next = 1;
    feedRamp (fifo, next, 3 * blockLength + 1);
    ASSERT_EQ (fifo.getNumBlocksReady(), 3);

    fifo.prepare();
    // Preparing again keeps the number of waiting blocks and silences their contents, so a reader
    // still gets three blocks.
    EXPECT_EQ (fifo.getNumBlocksReady(), 3);
    juce::AudioBuffer<float> out;
    ASSERT_TRUE (fifo.pull (out));
    EXPECT_EQ (out.getMagnitude (0, 0, blockLength), 0.0f);

    // The filling block was discarded too: the next block starts afresh.
    feedRamp (fifo, next, blockLength + 1);
    // Two silenced blocks are still ahead of the new one. The first feed ended at 1537, which sat
    // in the discarded filling block, so the new block starts at 1538 = 3 x 512 + 2.
    while (fifo.getNumBlocksReady() > 1)
        fifo.pull (out);
    ASSERT_TRUE (fifo.pull (out));
    EXPECT_EQ (out.getSample (0, 0), (float) (3 * blockLength + 2));
}

//==============================================================================
TEST (LastBlockHandover, ReaderSeesTheLatestPublishedBlock)
{
    LastBlockHandover handover;
    handover.prepare (2, 256);

    // Before any block: one silent channel of the maximum length.
    handover.read ([] (LastBlockHandover::Slot& s)
    {
        EXPECT_EQ (s.input.getNumChannels(), 1);
        EXPECT_EQ (s.input.getNumSamples(), 256);
        EXPECT_EQ (s.input.getMagnitude (0, 0, 256), 0.0f);
        EXPECT_FALSE (s.playing);
    });

    for (const float v : { 0.25f, 0.5f })
    {
        // The channels differ so that the mono mix can be told from either side: v and 3v average
        // to 2v, giving 0.5 for the first block and 1.0 for the second.
        juce::AudioBuffer<double> block (2, 100);
        for (int i = 0; i < 100; ++i)
        {
            block.setSample (0, i, v);
            block.setSample (1, i, 3.0 * v);
        }
        handover.writeInput (block);
        // The same buffer is inverted between the two writes, so the input must already have been
        // taken by value when writeInput returns.
        block.applyGain (-1.0);
        handover.writeOutput (block);
        handover.publish (true);
    }

    for (int read = 0; read < 2; ++read)  // a tick without a new block sees it again
    {
        handover.read ([] (LastBlockHandover::Slot& s)
        {
            ASSERT_EQ (s.input.getNumSamples(), 100);
            EXPECT_FLOAT_EQ (s.input.getSample (0, 99), 1.0f);    // (0.5 + 1.5) / 2
            EXPECT_FLOAT_EQ (s.output.getSample (0, 0), -1.0f);
            EXPECT_TRUE (s.playing);
        });
    }
}

TEST (LastBlockHandover, ALongerBlockKeepsItsLatestSamples)
{
    LastBlockHandover handover;
    handover.prepare (2, 256);
    juce::AudioBuffer<double> block (1, 1000);
    // Each sample holds its own index. Of 1000 samples the last 256 fit, so the slot starts at
    // 1000 - 256 = 744.
    for (int i = 0; i < 1000; ++i)
        block.setSample (0, i, i);
    handover.writeInput (block);
    handover.writeOutput (block);
    handover.publish (true);

    juce::AudioBuffer<float> stereo (2, 1000);
    stereo.clear();
    handover.read ([] (LastBlockHandover::Slot& s)
    {
        ASSERT_EQ (s.input.getNumSamples(), 256);
        EXPECT_EQ (s.input.getSample (0, 0), 744.0f);
        EXPECT_EQ (s.input.getSample (0, 255), 999.0f);
    });

    // The bypass path takes a float buffer, keeps both channels on the output side and is cut to
    // the prepared 256 samples as well.
    handover.writeBypassed (stereo);
    handover.publish (false);
    handover.read ([] (LastBlockHandover::Slot& s)
    {
        EXPECT_EQ (s.output.getNumChannels(), 2);
        EXPECT_EQ (s.output.getNumSamples(), 256);
    });
}

TEST (LastBlockHandover, NothingIsWrittenBeforePrepare)
{
    LastBlockHandover handover;
    juce::AudioBuffer<double> block (2, 64);
    block.clear();
    handover.writeInput (block);
    handover.writeOutput (block);
    handover.publish (true);
    handover.read ([] (LastBlockHandover::Slot& s) { EXPECT_EQ (s.input.getNumSamples(), 0); });
}

// A writer thread publishes blocks whose every sample holds the block's
// number; the reader must never see a block that mixes two of them.
TEST (LastBlockHandover, ConcurrentReaderNeverSeesAHalfWrittenBlock)
{
    LastBlockHandover handover;
    handover.prepare (2, 512);
    std::atomic<bool> stop { false };
    std::atomic<int> published { 0 };

    std::thread writer ([&]
    {
        juce::AudioBuffer<double> block (2, 512);
        // Block numbers stay below 2^24, up to which a float holds each integer exactly, so two
        // blocks can't share an id after the conversion.
        for (int n = 1; n < (1 << 24) && ! stop.load(); ++n)
        {
            // Lengths cycle from 64 to 448, for example 128 for n = 1 and 64 for n = 7, so input
            // and output from different blocks usually differ in length too.
            const int length = 64 + (n % 7) * 64;
            block.setSize (2, length, false, false, true);
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (block.getWritePointer (c), (double) n, length);
            handover.writeInput (block);
            handover.writeOutput (block);
            handover.publish (true);
            published = n;
        }
    });

    float last = 0.0f;
    int torn = 0, reads = 0;
    while (reads < 5000)
    {
        handover.read ([&] (LastBlockHandover::Slot& s)
        {
            const int n = s.input.getNumSamples();
            // Returning here doesn't count as a read, so the loop keeps polling until the writer
            // has published its first block.
            if (! s.playing)
                return;  // nothing published yet
            const float id = s.input.getSample (0, 0);
            const auto range = s.input.findMinMax (0, 0, n);
            const auto outRange = s.output.findMinMax (0, 0, s.output.getNumSamples());
            const auto same = [id] (float x) { return juce::exactlyEqual (x, id); };
            // Minimum and maximum both equal to the first sample mean that the whole block is
            // uniform. An id below the previous one would be a step back to an older block; an
            // equal id is fine, since a block may be read twice.
            if (! same (range.getStart()) || ! same (range.getEnd()) || ! same (outRange.getStart())
                || ! same (outRange.getEnd()) || s.output.getNumSamples() != n || id < last)
                ++torn;
            last = id;
            ++reads;
        });
    }
    // The flag must be set before the join, or the writer would run on to its own limit.
    stop = true;
    writer.join();
    EXPECT_EQ (torn, 0);
    EXPECT_GT (published.load(), 1);
}

//==============================================================================
// The processor's feed: timer 11 hands the latest blocks to the queues.
namespace
{
// Reports nothing but the play state, which a test can flip between blocks.
struct TestPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        return info;
    }
    bool playing = true;
};

juce::AudioBuffer<float> stereoDc (float left, float right, int length)
{
    juce::AudioBuffer<float> b (2, length);
    juce::FloatVectorOperations::fill (b.getWritePointer (0), left, length);
    juce::FloatVectorOperations::fill (b.getWritePointer (1), right, length);
    return b;
}
} // namespace

TEST (AnalyserFeed, NothingFlowsBeforePrepare)
{
    PluginProcessor p;
    // The tick meets a queue whose block size is still 0, so it has to leave it empty.
    p.timerCallback (11);
    EXPECT_EQ (p.inputQueue.getBlockSize(), 0);
    EXPECT_EQ (p.inputQueue.getNumBlocksReady(), 0);
}

TEST (AnalyserFeed, TicksAppendTheMonoMixWhilePlayingAndSilenceOtherwise)
{
    PluginProcessor p;
    TestPlayHead head;
    // The processor keeps a plain pointer, and head is destroyed before p because it is declared
    // later. The pointer is therefore cleared at the end of the test.
    p.setPlayHead (&head);
    p.prepareToPlay (44100.0, 256);
    ASSERT_EQ (p.inputQueue.getBlockSize(), 512);
    juce::MidiBuffer midi;

    // Three ticks after one 256-sample block: 768 samples, one block ready.
    auto block = stereoDc (0.5f, 0.25f, 256);
    p.processBlock (block, midi);
    // Ticks without a new block append the same 256 samples again. The third tick carries the
    // count past 512, which pushes the first block, and 256 samples stay in the filling one.
    for (int i = 0; i < 3; ++i)
        p.timerCallback (11);
    EXPECT_EQ (p.inputQueue.getNumBlocksReady(), 1);
    EXPECT_EQ (p.outputQueue.getNumBlocksReady(), 1);

    // One phase: a block, then eight ticks (2048 samples); the last complete
    // block of each queue then holds only what that phase handed over.
    struct Last { juce::AudioBuffer<float> in, out; };
    auto phase = [&] (bool playing, bool bypassed)
    {
        head.playing = playing;
        auto b = stereoDc (0.5f, 0.25f, 256);
        if (bypassed)
            p.processBlockBypassed (b, midi);
        else
            p.processBlock (b, midi);
        for (int i = 0; i < 8; ++i)
            p.timerCallback (11);

        Last last;
        // A failed pull leaves its destination alone, so after the loop the buffer still holds the
        // newest complete block.
        while (p.inputQueue.pull (last.in)) {}
        while (p.outputQueue.pull (last.out)) {}
        return last;
    };

    auto playing = phase (true, false);
    ASSERT_EQ (playing.in.getNumSamples(), 512);
    EXPECT_EQ (playing.in.findMinMax (0, 0, 512), juce::Range<float> (0.375f, 0.375f));  // (L + R) / 2
    ASSERT_EQ (playing.out.getNumSamples(), 512);

    // The processed block still carries a signal here, so the silence follows from the stopped
    // play head.
    auto stopped = phase (false, false);
    EXPECT_EQ (stopped.in.getMagnitude (0, 0, 512), 0.0f);
    EXPECT_EQ (stopped.out.getMagnitude (0, 0, 512), 0.0f);

    // The play head reports playing this time, so the bypass alone accounts for the silence.
    auto bypassed = phase (true, true);
    EXPECT_EQ (bypassed.in.getMagnitude (0, 0, 512), 0.0f);
    EXPECT_EQ (bypassed.out.getMagnitude (0, 0, 512), 0.0f);

    // Silence must not stick: the next block played normally brings the mono mix back.
    auto again = phase (true, false);
    EXPECT_EQ (again.in.findMinMax (0, 0, 512), juce::Range<float> (0.375f, 0.375f));

    p.setPlayHead (nullptr);
}
