#include "IOMeter.h"

#include <cmath>

namespace
{
// Ramp of the shown RMS values: 220 steps (5 ms at 44.1 kHz, rounded down).
constexpr double rampStepsPerSecond = 44100.0;
constexpr double rampSeconds = 0.005;

constexpr float fontHeightFraction = 0.25f;
constexpr float fontHorizontalScale = 0.8f;
constexpr float outputTop = 0.08f;
constexpr float inputTop = 0.68f;
constexpr float readoutHeight = 0.30f;

const juce::Colour overColour { 0xffff0000 };
const juce::Colour normalColour { 0xffffffff };
} // namespace

IOMeter::IOMeter (LevelFunction inputLevelToUse, LevelFunction inputPeakLevelToUse,
                  LevelFunction outputLevelToUse, LevelFunction outputPeakLevelToUse)
    : inputLevel (std::move (inputLevelToUse)),
      inputPeakLevel (std::move (inputPeakLevelToUse)),
      outputLevel (std::move (outputLevelToUse)),
      outputPeakLevel (std::move (outputPeakLevelToUse))
{
    for (auto* shown : { &inputRmsShown, &outputRmsShown })
    {
        shown->reset (rampStepsPerSecond, rampSeconds);
        shown->setCurrentAndTargetValue (minDb);
    }

    startTimer (refreshTimerId, refreshPeriodMs);
}

IOMeter::~IOMeter()
{
    stopTimer (refreshTimerId);
    stopTimer (inputHoldTimerId);
    stopTimer (outputHoldTimerId);
    inputLevel = nullptr;
    inputPeakLevel = nullptr;
    outputLevel = nullptr;
    outputPeakLevel = nullptr;
}

float IOMeter::read (const LevelFunction& level) noexcept
{
    // A missing function or a reading that is not a number counts as silence.
    if (level == nullptr)
        return -100.0f;
    const auto value = level();
    return std::isnan (value) ? -100.0f : value;
}

void IOMeter::updateSide (const Side& side)
{
    const auto rmsReading = read (side.rms) + rmsOffsetDb;
    side.peakDb = juce::jlimit (minDb, maxDb, read (side.peak));
    side.rmsDb = juce::jlimit (minDb, maxDb, rmsReading);

    if (side.rmsDb >= side.shown.getCurrentValue())
    {
        side.shown.setTargetValue (side.rmsDb);
        side.shown.skip (riseSkipSteps);
        side.released = false;
        startTimer (side.holdTimerId, holdTimeMs);
    }
    else if (side.released)
    {
        side.shown.setTargetValue (side.rmsDb);
        side.shown.skip (fallSkipSteps);
    }
}

void IOMeter::timerCallback (int timerID)
{
    switch (timerID)
    {
        case refreshTimerId:
            updateSide ({ inputLevel, inputPeakLevel, inputRmsDb, inputRmsShown, inputReleased, inputPeakDb,
                          inputHoldTimerId });
            updateSide ({ outputLevel, outputPeakLevel, outputRmsDb, outputRmsShown, outputReleased, outputPeakDb,
                          outputHoldTimerId });
            repaintIfChanged();
            break;

        case inputHoldTimerId:
            stopTimer (inputHoldTimerId);
            inputReleased = true;
            break;

        case outputHoldTimerId:
            stopTimer (outputHoldTimerId);
            outputReleased = true;
            break;

        default:
            break;
    }
}

void IOMeter::repaintIfChanged()
{
    // The readouts take their values here (a new display mode shows from
    // the next tick). When they come out the same, drawing them again, and
    // what lies behind them, as the meter has no background, would give the
    // same pixels. The same numbers give the same texts: only new numbers
    // are written out to be compared.
    const auto valueFor = [this] (float peakDb, const juce::SmoothedValue<float>& shown)
    { return displayMode == showRms ? shown.getCurrentValue() : peakDb; };
    const float outputValue = valueFor (outputPeakDb, outputRmsShown);
    const float inputValue = valueFor (inputPeakDb, inputRmsShown);
    const auto outputColour = getOutputColour(), inputColour = getInputColour();

    if (readoutsShown && outputColour == lastReadouts.outputColour && inputColour == lastReadouts.inputColour
        && juce::exactlyEqual (outputValue, shownOutputValue) && juce::exactlyEqual (inputValue, shownInputValue))
        return;
    shownOutputValue = outputValue;
    shownInputValue = inputValue;

    Readouts now { getOutputText(), getInputText(), outputColour, inputColour };
    if (readoutsShown && now == lastReadouts)
        return;

    lastReadouts = std::move (now);
    readoutsShown = true;
    repaint();
}

juce::Colour IOMeter::colourFor (float peakDb) noexcept
{
    return peakDb >= 0.0f ? overColour : normalColour;
}

juce::String IOMeter::textFor (float peakDb, const juce::SmoothedValue<float>& shown) const
{
    return juce::String (displayMode == showRms ? shown.getCurrentValue() : peakDb, 1);
}

juce::String IOMeter::getOutputText() const
{
    return textFor (outputPeakDb, outputRmsShown);
}

juce::String IOMeter::getInputText() const
{
    return textFor (inputPeakDb, inputRmsShown);
}

void IOMeter::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = (float) getHeight();

    const auto fontHeight = juce::jlimit (0.1f, 10000.0f, fontHeightFraction * h);
    g.setFont (juce::Font (juce::FontOptions (fontHeight)).withHorizontalScale (fontHorizontalScale));

    g.setColour (getOutputColour());
    g.drawFittedText (getOutputText(), 0, (int) (outputTop * h), w, (int) (readoutHeight * h),
                      juce::Justification::centred, 1);

    g.setColour (getInputColour());
    g.drawFittedText (getInputText(), 0, (int) (inputTop * h), w, (int) (readoutHeight * h),
                      juce::Justification::centred, 1);
}
