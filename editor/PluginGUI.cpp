#include "PluginGUI.h"

#include "ImageStrip.h"
#include "PluginProcessor.h"
#include "StepTables.h"
#include "Identifiers.h"

#include <BinaryData.h>

namespace
{
// Slider settings that follow from a look's style: the hit shape and the
// drag distance of a full-range move, as a multiple of the slider's height.
struct SliderShape
{
    int hitShape = MSlider::wholeBounds;
    float centreX = -1.0f, centreY = -1.0f, radius = -1.0f;  // below 0: keep the slider's own
    int curveVariant = -1;
    juce::Rectangle<float> extraRect;                          // empty: keep the slider's own
    float dragFactor = 1.0f;
};

SliderShape shapeForStyle (int style)
{
    switch (style)
    {
        case 0: case 1: case 2: case 3: case 4:
            return { MSlider::circle, 1.0f, 0.816f, 1.0f, -1, {}, 2.0f };
        case 15: case 17:
            return { MSlider::circle, 1.0f, 0.8f, 1.0f, -1, { 0.1f, 0.75f, 0.8f, 0.25f }, 2.0f };
        case 9: case 13:
            return { MSlider::circle, 1.0f, 0.816f, 0.8f, -1, { 0.05f, 0.72f, 0.9f, 0.3f }, 3.0f };
        case 19:
            return { MSlider::circle, 1.0f, 0.5f, 0.6f, -1, { 0.0f, 0.5f, 1.0f, 0.5f }, 3.0f };
        case 10: case 11:
            return { MSlider::curveBand, -1.0f, -1.0f, -1.0f, 0, {}, 1.0f };
        case 5: case 6: case 7: case 8:
            return { MSlider::curveBand, -1.0f, -1.0f, -1.0f, 1, {}, 1.0f };
        case 12:
            return { MSlider::curveBand, -1.0f, -1.0f, -1.0f, 2, { 0.25f, 0.6f, 0.5f, 0.3f }, 1.0f };
        default:
            return {};
    }
}

bool isVerticalArcStyle (int style)
{
    switch (style)
    {
        case 5: case 6: case 7: case 8: case 10: case 11: case 16: case 18:
            return true;
        default:
            return false;
    }
}

bool containsHalfOpen (juce::Rectangle<int> r, juce::Point<int> p)
{
    return p.x >= r.getX() && p.y >= r.getY() && p.x < r.getRight() && p.y < r.getBottom();
}
} // namespace

//==============================================================================
PluginGUI::Band::Band (int bandTableIndex, int switchStyle, int gainStyle, int frequencyStyle,
                       const juce::String& gainId, const juce::String& frequencyId, const juce::String& steppedId,
                       const juce::String& typeId)
    : nominal (tables::band (bandTableIndex).nominal),
      switchLook (switchStyle, false, false),
      gainLook (gainStyle),
      gain (gainId),
      frequencyLook (frequencyStyle),
      frequency (frequencyId),
      stepped (steppedId),
      type (typeId)
{
}

float PluginGUI::Band::nearestStepIndex (int frequencyValue) const
{
    auto result = (float) stepped.getValue();
    float best = 99999.0f;
    for (int i = 0; i < nominal.size(); ++i)
    {
        const float d = std::abs (nominal.getUnchecked (i) - (float) frequencyValue);
        if (d < best)
        {
            best = d;
            result = (float) i;
        }
    }
    return result;
}

//==============================================================================
PluginGUI::PluginGUI (PluginProcessor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse),
      presetBar (processorToUse),
      processor (processorToUse),
      mix (ids::mix),
      lpFreq (ids::lpf),
      hb (3, 13, 8, 4, ids::eq4gain, ids::eq4freq, ids::eq4stpfreq, ids::hbtype),
      voicing (ids::voicing),
      hmb (2, 13, 7, 3, ids::eq3gain, ids::eq3freq, ids::eq3stpfreq, ids::mhbtype),
      mainOut (ids::outgain),
      ioMeter ([&p = processorToUse] { return p.getFastLevel (0); },
               [&p = processorToUse] { return p.getPeakLevel (0); },
               [&p = processorToUse] { return p.getFastLevel (1); },
               [&p = processorToUse] { return p.getPeakLevel (1); }),
      lmb (1, 14, 6, 2, ids::eq2gain, ids::eq2freq, ids::eq2stpfreq, ids::lmbtype),
      hpFreq (ids::hpf),
      lb (0, 14, 5, 1, ids::eq1gain, ids::eq1freq, ids::eq1stpfreq, ids::lbtype),
      tremor (ids::trgain),
      lsGain (ids::lsgain),
      lsFreq (ids::lsfreq),
      hsFreq (ids::hsfreq),
      hsGain (ids::hsgain)
{
    // Not opaque, although the faceplate covers it: the editor re-synchronises
    // after a preset load in its own paint, which JUCE skips wherever an
    // opaque child covers it (with the panel closed, the whole window).

    bypass.setName (ids::bypass);
    polarity.setName (ids::polarity);
    os.setName (ids::os);

    createAttachments();

    background = loadEmbeddedImage (BinaryData::_Q738_background_png, BinaryData::_Q738_background_pngSize);
    addMouseListener (this, true);
    startTimer (stripTimerId, stripPeriodMs);
    startTimer (labelsTimerId, labelsPeriodMs);

    buildRows();
    setUpControls();

    for (auto* band : bandsBottomUp())
        buttonClicked (&band->stepToggle);

    applyShowLabels();

    hbOverlay = loadEmbeddedImage (BinaryData::xOVER1_png, BinaryData::xOVER1_pngSize);
    hmbOverlay = loadEmbeddedImage (BinaryData::xOVER2_png, BinaryData::xOVER2_pngSize);
    lmbOverlay = loadEmbeddedImage (BinaryData::xOVER3_png, BinaryData::xOVER3_pngSize);
    lbOverlay = loadEmbeddedImage (BinaryData::xOVER4_png, BinaryData::xOVER4_pngSize);

    buildGroups();
}

PluginGUI::~PluginGUI()
{
    stopTimer (stripTimerId);
    stopTimer (labelsTimerId);

    // A group that Ctrl+Alt holds off must not stay off in the audio once the
    // window that would have switched it back on is gone.
    restoreAllGroups();
    removeMouseListener (this);
}

void PluginGUI::createAttachments()
{
    auto& state = processor.apvts;
    const auto attachButton = [this, &state] (const juce::String& id, juce::Button& b)
    { buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, id, b)); };
    const auto attachSlider = [this, &state] (const juce::String& id, juce::Slider& s)
    {
        if (state.getParameter (id) != nullptr)
            sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, id, s));
    };

    attachButton (ids::infodump, dumpInfo);
    attachButton (ids::bypass, bypass);
    attachButton (ids::polarity, polarity);
    attachButton (ids::os, os);
    attachButton (ids::eq1act, lb.bandSwitch);
    attachButton (ids::eq2act, lmb.bandSwitch);
    attachButton (ids::eq3act, hmb.bandSwitch);
    attachButton (ids::eq4act, hb.bandSwitch);
    attachButton (ids::lbstp, lb.stepToggle);
    attachButton (ids::lmbstp, lmb.stepToggle);
    attachButton (ids::mhbstp, hmb.stepToggle);
    attachButton (ids::hbstp, hb.stepToggle);
    attachSlider (ids::eq1freq, lb.frequency);
    attachSlider (ids::eq2freq, lmb.frequency);
    attachSlider (ids::eq3freq, hmb.frequency);
    attachSlider (ids::eq4freq, hb.frequency);
    attachSlider (ids::eq1gain, lb.gain);
    attachSlider (ids::eq2gain, lmb.gain);
    attachSlider (ids::eq3gain, hmb.gain);
    attachSlider (ids::eq4gain, hb.gain);
    attachSlider (ids::voicing, voicing);
    attachButton (ids::hammeractv, hammer);
    attachButton (ids::hpactv, hpSwitch);
    attachSlider (ids::hpf, hpFreq);
    attachButton (ids::lpactv, lpSwitch);
    attachSlider (ids::lpf, lpFreq);
    attachSlider (ids::trgain, tremor);
    attachSlider (ids::outgain, mainOut);
    attachSlider (ids::lbtype, lb.type);
    attachSlider (ids::lmbtype, lmb.type);
    attachSlider (ids::mhbtype, hmb.type);
    attachSlider (ids::hbtype, hb.type);
    attachButton (ids::lsactv, lsSwitch);
    attachSlider (ids::lsfreq, lsFreq);
    attachSlider (ids::lsgain, lsGain);
    attachButton (ids::hsactv, hsSwitch);
    attachSlider (ids::hsfreq, hsFreq);
    attachSlider (ids::hsgain, hsGain);
    attachSlider (ids::mix, mix);
    attachButton (ids::dualmono, dualMono);
}

//==============================================================================
void PluginGUI::addRow (MSlider& slider, LAFs::SliderLAF& look, int x, int y, int w, int h)
{
    rows.push_back ({ &slider, &slider, &look, nullptr, nullptr, { x, y, w, h } });
}

void PluginGUI::addRow (MToggleButton& button, LAFs::ButtonLAF& look, int x, int y, int w, int h)
{
    rows.push_back ({ &button, nullptr, nullptr, &button, &look, { x, y, w, h } });
}

void PluginGUI::addRow (juce::Component& component, int x, int y, int w, int h)
{
    rows.push_back ({ &component, nullptr, nullptr, nullptr, nullptr, { x, y, w, h } });
}

// The control table, top of the faceplate down: set-up order, child order
// (a later row lies above an earlier one) and design-grid places.
void PluginGUI::buildRows()
{
    rows.clear();
    addRow (mix, mixLook, 408, 68, 70, 70);
    addRow (lpFreq, lpFreqLook, 76, 164, 119, 194);
    addRow (lpSwitch, lpSwitchLook, 101, 136, 65, 38);

    const auto addBandTop = [this] (Band& b, juce::Rectangle<int> sw, juce::Rectangle<int> gain,
                                    juce::Rectangle<int> freq, juce::Rectangle<int> type, juce::Rectangle<int> step)
    {
        addRow (b.bandSwitch, b.switchLook, sw.getX(), sw.getY(), sw.getWidth(), sw.getHeight());
        addRow (b.gain, b.gainLook, gain.getX(), gain.getY(), gain.getWidth(), gain.getHeight());
        addRow (b.frequency, b.frequencyLook, freq.getX(), freq.getY(), freq.getWidth(), freq.getHeight());
        addRow (b.stepped, b.steppedLook, freq.getX(), freq.getY(), freq.getWidth(), freq.getHeight());
        addRow (b.type, b.typeLook, type.getX(), type.getY(), type.getWidth(), type.getHeight());
        addRow (b.stepToggle, stepLook, step.getX(), step.getY(), step.getWidth(), step.getHeight());
    };
    // Areas 0, 1 and 2 over the type strip: 45, 38 and 38 units wide, the
    // last two overlapping by a unit.
    const auto addTypeAreas = [this] (Band& b, int y, int x0, int x1, int x2)
    {
        addRow (b.typeAreas[0], hitAreaLook, x0, y, 45, 42);
        addRow (b.typeAreas[1], hitAreaLook, x1, y, 38, 42);
        addRow (b.typeAreas[2], hitAreaLook, x2, y, 38, 42);
    };

    addBandTop (hb, { 174, 130, 120, 54 }, { 284, 165, 119, 194 }, { 175, 187, 129, 160 }, { 278, 133, 120, 42 },
                { 376, 235, 45, 45 });
    addTypeAreas (hb, 133, 278, 323, 360);
    addRow (voicing, voicingLook, 35, 405, 100, 125);
    addBandTop (hmb, { 168, 341, 120, 54 }, { 292, 381, 121, 203 }, { 168, 398, 143, 176 }, { 282, 346, 120, 42 },
                { 384, 452, 45, 45 });
    addTypeAreas (hmb, 346, 282, 327, 364);
    addRow (mainOut, mainOutLook, 35, 543, 100, 125);
    addRow (ioMeter, 50, 685, 70, 105);
    addRow (meterIn, meterInLook, 50, 731, 69, 53);
    addRow (meterOut, meterOutLook, 50, 667, 69, 53);
    addBandTop (lmb, { 165, 564, 120, 54 }, { 303, 605, 119, 214 }, { 162, 623, 155, 192 }, { 288, 569, 120, 42 },
                { 396, 683, 45, 45 });
    addTypeAreas (lmb, 569, 288, 333, 370);
    addRow (hpSwitch, hpSwitchLook, 85, 810, 65, 38);
    addRow (hpFreq, hpFreqLook, 43, 838, 124, 236);
    addBandTop (lb, { 178, 803, 120, 54 }, { 312, 843, 124, 236 }, { 151, 861, 177, 219 }, { 293, 808, 120, 42 },
                { 410, 931, 45, 45 });
    addRow (tremor, tremorLook, 128, 1041, 214, 135);
    addTypeAreas (lb, 808, 293, 338, 374);
    addRow (lsGain, lsGainLook, 14, 1160, 109, 161);
    addRow (lsFreq, lsFreqLook, 106, 1179, 105, 140);
    addRow (lsSwitch, lsSwitchLook, 43, 1132, 160, 38);
    addRow (hsFreq, hsFreqLook, 269, 1179, 104, 140);
    addRow (hsGain, hsGainLook, 357, 1160, 109, 161);
    addRow (hsSwitch, hsSwitchLook, 279, 1133, 160, 38);
    addRow (bypass, bypassLook, 7, 1334, 45, 38);
    addRow (polarity, polarityLook, 56, 1334, 45, 38);
    addRow (os, osLook, 105, 1334, 45, 38);
    addRow (hammer, hammerLook, 154, 1334, 45, 38);
    addRow (dualMono, dualMonoLook, 203, 1334, 45, 38);
    addRow (abSwitch, abSwitchLook, 255, 1334, 80, 38);
    addRow (abCopy, abCopyLook, 340, 1334, 56, 38);
    addRow (storeSize, storeSizeLook, 410, 1334, 79, 38);
}

void PluginGUI::buildGroups()
{
    groups = {
        { &lpFreq, &lpFreq, &lpFreq },
        { &hb.frequency, &hb.stepped, &hb.gain },
        { &hmb.frequency, &hmb.stepped, &hmb.gain },
        { &lmb.frequency, &lmb.stepped, &lmb.gain },
        { &lb.frequency, &lb.stepped, &lb.gain },
        { &hpFreq, &hpFreq, &hpFreq },
        { &lsFreq, &lsGain, &lsGain },
        { &hsFreq, &hsGain, &hsGain },
        { &tremor, &tremor, &tremor },
        { &mix, &mix, &mix },
        { &voicing, &voicing, &voicing },
    };
}

void PluginGUI::setUpControls()
{
    // The preset bar comes first, below every control of the table.
    addAndMakeVisible (presetBar);

    // Never placed: it only ever changes when clicked by program.
    setUpButton (dumpInfo, hitAreaLook);

    for (const auto& row : rows)
    {
        if (row.slider != nullptr)
        {
            for (auto* band : bandsTopDown())
            {
                if (row.slider == &band->stepped)
                {
                    band->stepped.setRange (0.0, (double) juce::jmax (0, band->nominal.size() - 1), 1.0);
                    band->steppedLook.setShowTextBox (false);
                }
            }
            setUpSlider (*row.slider, *row.sliderLook);
        }
        else if (row.button != nullptr)
        {
            setUpButton (*row.button, *row.buttonLook);

            for (auto* band : bandsTopDown())
                if (row.button == &band->stepToggle)
                    band->stepped.setValue (nearestStepIndex (*band, (int) band->frequency.getValue()),
                                            juce::sendNotificationAsync);

            if (row.button == &abCopy)
            {
                abSwitch.setToggleState (processor.stateSlotFlag != 0, juce::dontSendNotification);
                abCopyLook.recutFrames (processor.stateSlotFlag != 0);
            }
        }
        else
        {
            addAndMakeVisible (row.component);

            if (row.component == &ioMeter)
            {
                const int mode = (int) processor.getExtraSetting (ids::iometermode, ids::extraTag);
                meterIn.setToggleState (mode != 0, juce::dontSendNotification);
                meterOut.setToggleState (mode != 0, juce::dontSendNotification);
                ioMeter.displayMode = mode == 0 ? IOMeter::showRms : IOMeter::showPeak;
            }
        }
    }
}

void PluginGUI::setUpSlider (MSlider& slider, LAFs::SliderLAF& look)
{
    if (look.getStyle() == 14)
        look.setShowTextBox (false);

    slider.setSliderStyle (isVerticalArcStyle (look.getStyle()) ? juce::Slider::RotaryVerticalDrag
                                                                 : juce::Slider::RotaryHorizontalVerticalDrag);
    if (&slider.getLookAndFeel() != &look)
        slider.setLookAndFeel (&look);
    slider.removeListener (this);
    slider.addListener (this);
    addAndMakeVisible (slider);
}

void PluginGUI::setUpButton (MToggleButton& button, LAFs::ButtonLAF& look)
{
    if (&button == &hb.bandSwitch || &button == &lb.bandSwitch)
    {
        button.hitArea = { 0.1f, 0.2f, 0.7f, 0.6f };
        button.repaint();
    }
    else if (&button == &hmb.bandSwitch || &button == &lmb.bandSwitch)
    {
        button.hitArea = { 0.1f, 0.2f, 0.83f, 0.6f };
        button.repaint();
    }

    if (look.getStyle() == hitAreaLook.getStyle())
        button.setAlpha (0.5f);

    button.setClickingTogglesState (true);
    button.setLookAndFeel (&look);
    addAndMakeVisible (button);
    button.removeListener (this);
    button.addListener (this);
}

//==============================================================================
// Multiplied before dividing: a grid value that falls exactly on a pixel
// stays on it, where a rounded scale factor would land a pixel short.
float PluginGUI::gridToX (float units) const
{
    return units * 0.5f * (float) getWidth() / designWidth;
}

float PluginGUI::gridToY (float units) const
{
    return units * 0.5f * (float) getHeight() / designHeight;
}

void PluginGUI::placeComponent (int x, int y, int w, int h, juce::Component& component)
{
    component.setBounds ((int) gridToX ((float) x), (int) gridToY ((float) y), (int) gridToX ((float) w),
                         (int) gridToY ((float) h));
}

void PluginGUI::placeButton (int x, int y, int w, int h, juce::Button& button, LAFs::ButtonLAF& look,
                             float g1, float g2, float g3, float g4)
{
    placeComponent (x, y, w, h, button);
    look.setGeometry ((float) button.getWidth(), (float) button.getHeight(), gridToX (g1), gridToY (g2), gridToX (g3),
                      gridToY (g4));
}

void PluginGUI::placeSlider (int x, int y, int w, int h, MSlider& slider, LAFs::SliderLAF& look,
                             float g1, float g2, float g3, float g4)
{
    placeComponent (x, y, w, h, slider);
    look.setGeometry ((float) slider.getWidth(), (float) slider.getHeight(), gridToX (g1), gridToY (g2), gridToX (g3),
                      gridToY (g4));

    const auto height = (float) slider.getHeight();
    slider.setMouseDragSensitivity (juce::jmax (1, (int) height));

    // The stepped sliders get the band knobs' shape whatever their look says.
    const auto shape = shapeForStyle (look.getStyle());
    slider.hitShape = shape.hitShape;
    if (shape.centreX >= 0.0f)
    {
        slider.circleCentreX = shape.centreX;
        slider.circleCentreY = shape.centreY;
        slider.circleRadius = shape.radius;
    }
    if (shape.curveVariant >= 0)
        slider.curveVariant = shape.curveVariant;
    if (! shape.extraRect.isEmpty())
        slider.extraRectFractions = shape.extraRect;
    slider.setMouseDragSensitivity (juce::jmax (1, (int) (shape.dragFactor * height)));
}

void PluginGUI::resized()
{
    placeComponent (0, 5, presetBarGridWidth, presetBarGridHeight, presetBar);
    for (const auto& row : rows)
    {
        const auto& r = row.grid;
        if (row.slider != nullptr)
            placeSlider (r.getX(), r.getY(), r.getWidth(), r.getHeight(), *row.slider, *row.sliderLook);
        else if (row.button != nullptr)
            placeButton (r.getX(), r.getY(), r.getWidth(), r.getHeight(), *row.button, *row.buttonLook);
        else
            placeComponent (r.getX(), r.getY(), r.getWidth(), r.getHeight(), *row.component);
    }
}

void PluginGUI::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    if (background.isValid())
        g.drawImage (background, area, juce::RectanglePlacement::stretchToFit);

    const std::pair<Band*, juce::Image*> overlays[] = {
        { &lb, &lbOverlay }, { &lmb, &lmbOverlay }, { &hmb, &hmbOverlay }, { &hb, &hbOverlay }
    };
    for (const auto& [band, overlay] : overlays)
    {
        if (band->bandSwitch.getToggleState())
            continue;

        // A switched-off band lights its ring red, brighter as its gain rises.
        const auto p = (float) band->gain.getNormalisableRange().convertTo0to1 (band->gain.getValue());
        g.setOpacity (0.4f + 0.6f * p);
        if (overlay->isValid())
            g.drawImage (*overlay, area, juce::RectanglePlacement::stretchToFit);
        g.setOpacity (1.0f);
    }
}

//==============================================================================
void PluginGUI::timerCallback (int timerID)
{
    if (timerID == labelsTimerId)
    {
        applyShowLabels();
        return;
    }
    if (timerID != stripTimerId)
        return;

    if (processor.hostNudge)
    {
        processor.hostNudge = false;
        dumpInfo.triggerClick();
    }

    updateArcLooks();
    updateGainLook (hsSwitch, hsGain, hsGainLook, 1.0f);
    updateGainLook (lsSwitch, lsGain, lsGainLook, 1.0f);
    for (auto* band : bandsTopDown())
        updateGainLook (band->bandSwitch, band->gain, band->gainLook, 0.97f);
    updateStepModes();
    updateOsAvailability();

    for (const auto& group : groups)
        bypassGroupUnderMouse (*group[0], *group[1], *group[2]);
    for (const auto& group : groups)
        restoreGroup (*group[0], *group[1], *group[2]);
}

void PluginGUI::updateArcLooks()
{
    // The end of each filter's range is its "OFF" step: the arc is unlit there.
    const bool lpLit = lpSwitch.getToggleState() && (int) lpFreq.getValue() != (int) lpFreq.getMaximum();
    if (lpLit != lpFreqLook.isLit())
        lpFreqLook.setActive (lpLit);

    const bool hpLit = hpSwitch.getToggleState() && (int) hpFreq.getValue() != (int) hpFreq.getMinimum();
    if (hpLit != hpFreqLook.isLit())
        hpFreqLook.setActive (hpLit);
}

void PluginGUI::updateGainLook (MToggleButton& bandSwitch, MSlider& gainSlider, LAFs::SliderLAF& look, float litBelow)
{
    const float a = gainSlider.getAlpha();
    const bool active = processor.isControlActive (gainSlider.getName());
    if (! active)
        return;

    if (bandSwitch.getToggleState() && a < litBelow)
    {
        look.setActive (true);
        gainSlider.setAlpha (1.0f);
        repaint();
    }
    else if (! bandSwitch.getToggleState() && a > 0.97f)
    {
        look.setActive (false);
        gainSlider.setAlpha (0.95f);
        repaint();
    }
}

void PluginGUI::updateStepModes()
{
    for (auto* band : bandsBottomUp())
    {
        if (band->stepToggle.getToggleState() && ! band->stepped.isVisible())
        {
            band->stepped.setValue (nearestStepIndex (*band, (int) band->frequency.getValue()),
                                    juce::sendNotificationAsync);
            band->stepped.setVisible (true);
            sliderValueChanged (&band->stepped);
            repaint();
        }
        else if (! band->stepToggle.getToggleState() && band->stepped.isVisible())
        {
            band->stepped.setVisible (false);
            repaint();
        }
    }
}

void PluginGUI::updateOsAvailability()
{
    const float a = os.getAlpha();
    const double rate = processor.getSampleRateForEditor();
    const bool hammerOn = hammer.getToggleState();

    if (hammerOn && a < 0.75f && rate <= 96000.0)
    {
        os.setAlpha (1.0f);
        os.setEnabled (true);
        repaint();
    }
    else if (a > 0.75f && (! hammerOn || rate > 96000.0))
    {
        os.setAlpha (0.6f);
        os.setEnabled (false);
        repaint();
    }
}

//==============================================================================
void PluginGUI::bypassGroupUnderMouse (juce::Component& c1, juce::Component& c2, juce::Component& c3)
{
    const auto mods = juce::ModifierKeys::currentModifiers;
    if (! (mods.isCtrlDown() && mods.isAltDown()))
        return;

    const auto mouse = getMouseXYRelative();
    if (! (containsHalfOpen (c1.getBounds(), mouse) || containsHalfOpen (c2.getBounds(), mouse)
           || containsHalfOpen (c3.getBounds(), mouse)))
        return;

    if (! processor.isControlActive (c1.getName()) && ! processor.isControlActive (c2.getName())
        && ! processor.isControlActive (c3.getName()))
        return;

    for (auto* c : { &c1, &c2, &c3 })
        processor.setControlActive (c->getName(), 0);
    for (auto* c : { &c1, &c2, &c3 })
    {
        c->setAlpha (0.5f);
        c->setEnabled (false);
        c->repaint();
    }
}

void PluginGUI::restoreGroup (juce::Component& c1, juce::Component& c2, juce::Component& c3)
{
    const auto mods = juce::ModifierKeys::currentModifiers;
    if (mods.isCtrlDown() || mods.isAltDown())
        return;

    if (processor.isControlActive (c1.getName()) && processor.isControlActive (c2.getName())
        && processor.isControlActive (c3.getName()))
        return;

    for (auto* c : { &c1, &c2, &c3 })
        processor.setControlActive (c->getName(), 1);
    for (auto* c : { &c1, &c2, &c3 })
    {
        c->setAlpha (1.0f);
        c->setEnabled (true);
        c->repaint();
    }
}

void PluginGUI::restoreAllGroups()
{
    for (const auto& group : groups)
        for (auto* c : group)
            if (! processor.isControlActive (c->getName()))
                processor.setControlActive (c->getName(), 1);
}

//==============================================================================
void PluginGUI::sliderValueChanged (juce::Slider* slider)
{
    for (auto* band : bandsBottomUp())
    {
        if (slider == &band->stepped && band->stepToggle.getToggleState())
        {
            const int index = (int) band->stepped.getValue();
            if (juce::isPositiveAndBelow (index, band->nominal.size()))
                band->frequency.setValue (band->nominal.getUnchecked (index), juce::sendNotificationAsync);
        }
    }

    for (auto* band : bandsTopDown())
        if (slider == &band->gain)
            repaint();
}

void PluginGUI::buttonClicked (juce::Button* button)
{
    if (button == &meterIn)
        handleMeterMode (meterIn, meterOut);
    else if (button == &meterOut)
        handleMeterMode (meterOut, meterIn);
    else if (button == &abSwitch || button == &abCopy)
        handleStateSlots (button);
    else if (button == &storeSize)
    {
        storeWindowSize();
        processor.hostNudge = true;
        processor.changedSinceLoad.store (true);
    }

    for (auto* band : bandsTopDown())
    {
        for (size_t i = 0; i < band->typeAreas.size(); ++i)
            if (button == &band->typeAreas[i])
                band->type.setValue ((double) i, juce::sendNotificationSync);

        if (button == &band->stepToggle)
        {
            // Step mode works in half-dB steps; the value text follows.
            band->gain.pendingInterval = band->stepToggle.getToggleState() ? 0.5f : 0.01f;
            band->gain.updateText();
        }
    }
}

void PluginGUI::handleMeterMode (MToggleButton& clicked, MToggleButton& other)
{
    const bool state = clicked.getToggleState();
    if (other.getToggleState() != state)
        other.setToggleState (state, juce::dontSendNotification);

    ioMeter.displayMode = state ? IOMeter::showPeak : IOMeter::showRms;
    processor.setExtraSetting (state, ids::iometermode, ids::extraTag);
    processor.hostNudge = true;
}

void PluginGUI::handleStateSlots (juce::Button* button)
{
    if (button == &abSwitch)
    {
        const bool toB = abSwitch.getToggleState();
        abCopyLook.recutFrames (toB);
        processor.stateSlotFlag = toB ? 1 : 0;
        auto& leaving = toB ? processor.stateBlockA : processor.stateBlockB;
        auto& entering = toB ? processor.stateBlockB : processor.stateBlockA;
        processor.getStateInformation (leaving);
        processor.setStateInformation (entering.getData(), (int) entering.getSize());
        abCopy.repaint();
    }
    else
    {
        processor.getStateInformation (abSwitch.getToggleState() ? processor.stateBlockA : processor.stateBlockB);
    }
}

void PluginGUI::storeWindowSize()
{
    if (auto* editor = getParentComponent())
    {
        processor.setExtraSetting (editor->getWidth(), ids::wwidth, ids::extraTag);
        processor.setExtraSetting (editor->getHeight(), ids::wheight, ids::extraTag);
    }
    processor.hostNudge = true;
}

//==============================================================================
std::array<LAFs::SliderLAF*, 18> PluginGUI::labelledLooks() noexcept
{
    return { &mixLook, &voicingLook, &mainOutLook, &lpFreqLook, &hb.frequencyLook, &hb.gainLook,
             &hmb.frequencyLook, &hmb.gainLook, &lmb.frequencyLook, &lmb.gainLook, &lb.frequencyLook,
             &lb.gainLook, &hpFreqLook, &tremorLook, &lsFreqLook, &lsGainLook, &hsFreqLook, &hsGainLook };
}

void PluginGUI::applyShowLabels()
{
    // The setting lives in the Default preset so that every instance shares
    // it; the file is only read again once it may have changed on disk. File
    // times can be whole seconds and the setting is one character, so a write
    // within the second of the last read shows neither in the time nor in the
    // size: until that second is clearly over, the file is read every time.
    const auto file = processor.presetsFolder.getChildFile (ids::defaultPresetName + ids::presetExtension);
    const auto time = file.getLastModificationTime();
    const auto size = file.existsAsFile() ? file.getSize() : (juce::int64) -2;
    const bool mayHaveChangedUnseen = time >= labelsReadTime - juce::RelativeTime::seconds (1.5);
    if (time != labelsFileTime || size != labelsFileSize || mayHaveChangedUnseen)
    {
        labelsFileTime = time;
        labelsFileSize = size;
        labelsReadTime = juce::Time::getCurrentTime();
        labelsSetting = (int) processor.readExtraSettingFromDefaultPreset (ids::glbl, ids::extraTag);
    }

    const bool show = (labelsSetting - 1 != 0) || juce::ModifierKeys::currentModifiers.isShiftDown();
    if (show == mixLook.isShowingTextBox())
        return;

    for (auto* look : labelledLooks())
        look->setShowTextBox (show);
}

void PluginGUI::reloadShowLabels()
{
    labelsFileSize = -1;
    applyShowLabels();
}

//==============================================================================
void PluginGUI::mouseMove (const juce::MouseEvent& event)
{
    for (auto* band : bandsTopDown())
        if (event.eventComponent == &band->stepped)
            forwardMouseEvent (band->frequencyLook, 0);
}

void PluginGUI::mouseExit (const juce::MouseEvent& event)
{
    for (auto* band : bandsTopDown())
        if (event.eventComponent == &band->stepped)
            forwardMouseEvent (band->frequencyLook, 1);
}

void PluginGUI::mouseEnter (const juce::MouseEvent& event)
{
    for (auto* band : bandsTopDown())
        if (event.eventComponent == &band->stepped)
            forwardMouseEvent (band->frequencyLook, 2);
}

void PluginGUI::mouseDown (const juce::MouseEvent& event)
{
    for (auto* band : bandsTopDown())
        if (event.eventComponent == &band->stepped)
            forwardMouseEvent (band->frequencyLook, 3);
}

void PluginGUI::forwardMouseEvent (juce::Component& target, int kind)
{
    const juce::Point<float> centre ((float) (target.getWidth() / 2), (float) (target.getHeight() / 2));
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), centre,
                                  juce::ModifierKeys::currentModifiers, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                  &target, &target, now, centre, now, 0, false);
    switch (kind)
    {
        case 0: target.mouseMove (event); break;
        case 1: target.mouseExit (event); break;
        case 2: target.mouseEnter (event); break;
        case 3: target.mouseDown (event); break;
        default: break;
    }
}

float PluginGUI::nearestStepIndex (Band& band, int frequency)
{
    const float index = band.nearestStepIndex (frequency);
    if (&band == &lb)
    {
        lb.frequency.updateText();
        lb.frequency.repaint();
    }
    return index;
}

void PluginGUI::snapStepSliders()
{
    for (auto* band : bandsTopDown())
        band->stepped.setValue (nearestStepIndex (*band, (int) band->frequency.getValue()), juce::sendNotificationAsync);
}
