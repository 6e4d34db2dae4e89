#include "ColourStage.h"

#include "AddBuffers.h"

namespace
{
const double sendGain = juce::Decibels::decibelsToGain (-23.0);
const double returnGain = juce::Decibels::decibelsToGain (23.0);
const double blendGain = juce::Decibels::decibelsToGain (-65.0);
} // namespace

ColourStage::ColourStage (stk::DSPContext* ctx)
    : DriveSection (ctx, 0), harmonics (ctx), copy (2, 512)
{
}

void ColourStage::prepare (const juce::dsp::ProcessSpec& spec, float minimum)
{
    prepareDrives (spec, minimum);
    harmonics.prepare (spec);

    copy.setSize (std::max (1, (int) spec.numChannels), std::max (1, (int) spec.maximumBlockSize));
    copy.clear();
}

void ColourStage::setParameter (int kind, float x) noexcept
{
    if (kind == 0)
        drivePair.setValue (value);
    else if (kind == 1)
        harmonics.setUp (x, drivePair.getSoftClipAmount(), drivePair.getSineFoldAmount());
    else if (kind == 2)
        cascade.setAmount (value);
}

void ColourStage::setCutoff (float frequencyHz) noexcept
{
    drivePair.setCutoff (frequencyHz);
    harmonics.setCutoff (frequencyHz);
    cascade.setCutoff (frequencyHz);
}

void ColourStage::process (juce::dsp::AudioBlock<double> block) noexcept
{
    const auto numChannels = std::min (block.getNumChannels(), (size_t) copy.getNumChannels());
    const auto numSamples = block.getNumSamples();
    const auto chunk = (size_t) copy.getNumSamples();
    const auto signal = block.getSubsetChannelBlock (0, numChannels);

    for (size_t start = 0; start < numSamples; start += chunk)
    {
        const auto n = std::min (chunk, numSamples - start);
        auto x = signal.getSubBlock (start, n);
        auto l = juce::dsp::AudioBlock<double> (copy).getSubsetChannelBlock (0, numChannels).getSubBlock (0, n);

        l.copyFrom (x);
        l.multiplyBy (sendGain);

        drivePair.process (l);
        harmonics.process (l);
        cascade.process (l);

        l.multiplyBy (returnGain);
        l.multiplyBy (blendGain);

        addBuffers (x, l);
    }
}
