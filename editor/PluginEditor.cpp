/*
 * Builds the editor window, ties its size and proportions to processor.baseWidth, and keeps the
 * graph panel up to date from timers on the message thread. Size limits, aspect ratio and child
 * positions are all computed from baseWidth, so it has to be right before any of them is worked
 * out. A click on the panel switch starts a fade whose action calls togglePlotterSize, which
 * changes baseWidth, stores the new size and then sizes the window through initialiseSize, as the
 * constructor does. Window size, panel state and graph range live in the processor's extra
 * settings. A preset load arrives as a flag that paint picks up and clears.
 */
#include "PluginEditor.h"

#include "DisplayArea.h"
#include "Identifiers.h"
#include "ImageStrip.h"
#include "PluginProcessor.h"
#include "PresetStore.h"

#include <BinaryData.h>

#include <cmath>

PluginEditor::PluginEditor (PluginProcessor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse),
      pluginGUI (processorToUse),
      versionWindow (processorToUse),
      processor (processorToUse),
      irGraph (&processorToUse, [this] { return getResponseMagnitudes(); }),
      rangeSlider (ids::iirrange),
      hpfPosAttachment (processorToUse.apvts, ids::hpfpos, hpfPosButton)
{
    // An opaque component promises to cover every pixel of its bounds; paint keeps that promise by
    // filling the whole window with solid black first.
    setOpaque (true);

    // Every text that names no typeface is drawn in the embedded face.
    if (auto face = juce::Typeface::createSystemTypefaceFor (BinaryData::InterDisplayMedium_otf,
                                                             (size_t) BinaryData::InterDisplayMedium_otfSize))
    {
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (face);
        getLookAndFeel().setDefaultSansSerifTypeface (face);
    }

    rangeScaleImage = loadEmbeddedImage (BinaryData::Q_zoom_png, BinaryData::Q_zoom_pngSize);

    buildUserGuidePaths();

    // Stored as state + 1: 0 (never stored) and 1 are closed, anything else open.
    const int storedPanel = (int) processor.getExtraSetting (ids::plotter, ids::extraTag);
    const bool panelOpen = storedPanel - 1 != 0 && storedPanel - 1 != -1;
    plotterButton.setToggleState (panelOpen, juce::dontSendNotification);
    // Must be set before initialiseSize, which takes the limits, the aspect ratio and the fallback
    // size from it.
    processor.baseWidth = panelOpen ? openWidth : closedWidth;

    // resized() already runs inside this call, before most children are added. That works because
    // they are members that exist by now, and they keep the bounds they are given here.
    initialiseSize();
    setUpButton (plotterButton, plotterButtonLAF);

    addAndMakeVisible (irGraph);
    irGraph.setSampleRate ((float) processor.getSampleRateForEditor());

    // The range comes before the value, because setValue clamps and snaps to it: a stored 7
    // becomes 8, and a stored 20 becomes 12.
    rangeSlider.setRange (rangeMinimum, rangeMaximum, rangeStep);
    // The listener is attached only in setUpSlider below. The asynchronous message is delivered
    // after that, so a changed value still reaches sliderValueChanged and, through it, the graph.
    rangeSlider.setValue ((double) processor.getExtraSetting (ids::iirrange, ids::extraTag), juce::sendNotificationAsync);
    setUpSlider (rangeSlider, rangeSliderLAF);
    rangeSliderLAF.setShowTextBox (false);

    startTimer (sampleRateTimerId, sampleRatePeriodMs);
    startTimer (measureTimerId, measurePeriodMs);

    setUpButton (rangeUpButton, rangeUpButtonLAF);
    setUpButton (rangeDownButton, rangeDownButtonLAF);
    setUpButton (menuButton, menuButtonLAF);
    setUpButton (hpfPosButton, hpfPosButtonLAF);

    addAndMakeVisible (versionWindow);
    versionWindow.setVisible (false);

    startTimer (overlayTimerId, overlayPeriodMs);

    // Read before the next line overwrites the same setting, so that lastVersion keeps what was
    // stored when the editor opened.
    processor.lastVersion = processor.getExtraSetting (ids::version, ids::extraTag).toString();
    processor.setExtraSetting (ids::versionText, ids::version, ids::extraTag);

    // With true, clicks on nested children are reported as well, so mouseDown can dismiss the
    // About overlay wherever in the window the click lands.
    addMouseListener (this, true);
}

PluginEditor::~PluginEditor()
{
    removeMouseListener (this);
    menu.clear();
    // Closes every open JUCE popup menu in the process, not only the one this editor opened.
    juce::PopupMenu::dismissAllActiveMenus();
}

//==============================================================================
juce::Rectangle<int> PluginEditor::getMinimumSize() const
{
    return { (int) processor.baseWidth, (int) designHeight };
}

// For displays totalling 1920 by 1080 this gives 1728 by 972. With a height of 700, nine tenths
// would be 630, so the design height of 689 is used instead.
juce::Rectangle<int> PluginEditor::getMaximumSize() const
{
    const auto area = displays::getTotalUserArea();
    const auto minimum = getMinimumSize();
    // A display smaller than the design size still allows the design size.
    return { juce::jmax (minimum.getWidth(), (int) (displayFraction * (float) area.getWidth())),
             juce::jmax (minimum.getHeight(), (int) (displayFraction * (float) area.getHeight())) };
}

// Falls back to the design size unless both stored sides are usable. With the panel open and a
// maximum of 1728 by 972, a stored 2520 by 2067 is scaled by the smaller ratio, 972 / 2067, to
// about 1185 by 972.
void PluginEditor::applyStoredSize()
{
    int w = (int) processor.baseWidth;
    int h = (int) designHeight;

    const auto sw = (float) (double) processor.getExtraSetting (ids::wwidth, ids::extraTag);
    const auto sh = (float) (double) processor.getExtraSetting (ids::wheight, ids::extraTag);
    // A side too large for a float is as unusable as a missing one.
    if (sw > 0.0f && sh > 0.0f && std::isfinite (sw) && std::isfinite (sh))
    {
        // A stored size comes from files and hosts: bring it inside the
        // limits, scaled as a whole so that it keeps its proportions.
        const auto minimum = getMinimumSize();
        const auto maximum = getMaximumSize();
        float scale = 1.0f;
        if (sw > (float) maximum.getWidth() || sh > (float) maximum.getHeight())
            scale = juce::jmin ((float) maximum.getWidth() / sw, (float) maximum.getHeight() / sh);
        // The larger ratio is taken, so that both sides reach their minimum. It replaces the scale
        // found above rather than multiplying it, since both are relative to the stored size.
        if (sw * scale < (float) minimum.getWidth() || sh * scale < (float) minimum.getHeight())
            scale = juce::jmax ((float) minimum.getWidth() / sw, (float) minimum.getHeight() / sh);

        // The limits have the last word, even over the proportions: with the panel closed and a
        // maximum height of 972, a stored 120 by 600 is scaled by 2 to 240 by 1200, and the height
        // is then cut to 972.
        w = juce::jlimit (minimum.getWidth(), maximum.getWidth(), (int) (sw * scale));
        h = juce::jlimit (minimum.getHeight(), maximum.getHeight(), (int) (sh * scale));
    }

    setBounds (getX(), getY(), w, h);
    repaint();
}

void PluginEditor::initialiseSize()
{
    applyStoredSize();

    // About 0.35 with the panel closed and 1.22 with it open, so it has to be set again after each
    // change of baseWidth.
    getConstrainer()->setFixedAspectRatio (juce::jmax (0.0, (double) processor.baseWidth / (double) designHeight));
    setResizable (true, true);

    const auto minimum = getMinimumSize();
    const auto maximum = getMaximumSize();
    setResizeLimits (minimum.getWidth(), minimum.getHeight(), maximum.getWidth(), maximum.getHeight());

    addAndMakeVisible (pluginGUI);

    // The one-pixel change makes the host and resized() hear of the size even
    // when the stored size equals the current one.
    setBounds (getX(), getY(), getWidth() + 1, getHeight() + 1);
    applyStoredSize();
}

// Runs as the action of the fade, when the switch already shows its new state but the window still
// has its old size. Opening the panel on a 480 by 1378 window stores 480 * 840 / 240 = 1680 as the
// width and keeps the height.
void PluginEditor::togglePlotterSize()
{
    const float oldWidth = processor.baseWidth;
    const float newWidth = isPanelOpen() ? openWidth : closedWidth;
    processor.baseWidth = newWidth;

    // The window keeps its scale: only its width changes.
    processor.setExtraSetting ((double) ((float) getWidth() * newWidth / oldWidth), ids::wwidth, ids::extraTag);
    processor.setExtraSetting (getHeight(), ids::wheight, ids::extraTag);
    processor.writeExtraSettingToDefaultPreset (processor.getExtraSetting (ids::wwidth, ids::extraTag), ids::wwidth,
                                                ids::extraTag);
    processor.writeExtraSettingToDefaultPreset (processor.getExtraSetting (ids::wheight, ids::extraTag), ids::wheight,
                                                ids::extraTag);

    // Reads the size back from the settings, so both sides must be stored before this call. It may
    // still shrink the window to fit the displays.
    initialiseSize();
    startTimer (repaintTimerId, firstRepaintPeriodMs);
}

void PluginEditor::saveDefaultSize (float width, float height)
{
    // Only the Default preset itself takes the size; without a readable one
    // nothing is written.
    const auto list = moveDefaultPresetFirst (findPresetFiles (processor.presetsFolder, {}));
    // The first entry is checked too, because a folder that holds only other presets gives a list
    // that is not empty.
    if (list.isEmpty() || ! isDefaultPresetFile (list.getReference (0)))
        return;

    juce::MemoryBlock content;
    // Reading only proves that the file is usable; the content itself is not needed here.
    if (readPresetFile (list.getReference (0), content) == nullptr)
        return;

    processor.writeExtraSettingToDefaultPreset ((double) width, ids::wwidth, ids::extraTag);
    processor.writeExtraSettingToDefaultPreset ((double) height, ids::wheight, ids::extraTag);
}

std::vector<double> PluginEditor::getResponseMagnitudes()
{
    return processor.irProcessor.getMagnitudes();
}

//==============================================================================
float PluginEditor::scaleX (float units) const
{
    // In a window 1680 pixels wide with the panel open, 815 units become 1630 pixels.
    return (float) getWidth() * units / processor.baseWidth;
}

// Positions and sizes are given in half design units, hence the factor 0.5: an x of 426 means 213
// units, which is pixel 426 in a window 1680 wide with the panel open. The look gets the button's
// final whole-pixel size, so picture and bounds agree.
void PluginEditor::placeButton (int x, int y, int width, int height, juce::Button& button, LAFs::ButtonLAF& look)
{
    // Multiplied before dividing, so that a value on a pixel stays on it.
    const auto gx = [this] (int v) { return (int) ((float) v * 0.5f * (float) getWidth() / processor.baseWidth); };
    const auto gy = [this] (int v) { return (int) ((float) v * 0.5f * (float) getHeight() / designHeight); };
    button.setBounds (gx (x), gy (y), gx (width), gy (height));
    look.setGeometry ((float) button.getWidth(), (float) button.getHeight(), 0.0f, 0.0f, 0.0f, 0.0f);
}

void PluginEditor::setUpButton (juce::ToggleButton& button, LAFs::ButtonLAF& look)
{
    // The state flips before listeners are called, so buttonClicked reads the new state.
    button.setClickingTogglesState (true);
    // The button does not own its look. Each look is declared before its button in the class, so
    // the button is destroyed first; keep that order.
    button.setLookAndFeel (&look);
    button.addListener (this);
    addAndMakeVisible (button);
}

void PluginEditor::setUpSlider (juce::Slider& slider, LAFs::SliderLAF& look)
{
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 300, 20);
    slider.addListener (this);
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setLookAndFeel (&look);
    addAndMakeVisible (slider);
}

void PluginEditor::resized()
{
    pluginGUI.setBounds (0, 0, (int) scaleX (stripWidth), getHeight());

    placeAboutBox();

    placeButton (426, 5, 46, 38, menuButton, menuButtonLAF);
    placeButton (19, 911, 56, 84, hpfPosButton, hpfPosButtonLAF);
    placeButton (454, 150, 26, 82, plotterButton, plotterButtonLAF);

    // With the panel closed, 240 units are the whole window width, so the graph and the range
    // column lie beyond the right edge and are clipped without being hidden.
    irGraph.setBounds ((int) scaleX (stripWidth), 0, (int) scaleX (graphWidth), getHeight());

    rangeSlider.setBounds ((int) scaleX (rangeLeft), 0, (int) scaleX (rangeWidth), getHeight());
    rangeSliderLAF.setGeometry ((float) rangeSlider.getWidth(), (float) rangeSlider.getHeight(), 0.0f, 0.0f, 0.0f, 0.0f);
    // A drag over nine tenths of the height sweeps the whole range. The lower bound of 1 keeps the
    // distance positive while the slider has no height.
    rangeSlider.setMouseDragSensitivity (juce::jmax (1, (int) (0.9f * (float) rangeSlider.getHeight())));

    placeButton (1630, 0, 50, 80, rangeUpButton, rangeUpButtonLAF);
    placeButton (1630, 1298, 50, 80, rangeDownButton, rangeDownButtonLAF);
}

void PluginEditor::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.fillAll (juce::Colour (0xff000000));

    paintAboutBackdrop (g);

    if (pluginGUI.presetLoaded)
    {
        // A preset was loaded or saved: the stepped sliders, the stored size,
        // the meter mode and the graph range follow it once.
        for (auto* band : { &pluginGUI.hb, &pluginGUI.hmb, &pluginGUI.lmb, &pluginGUI.lb })
            band->stepped.setValue (pluginGUI.nearestStepIndex (*band, (int) band->frequency.getValue()),
                                    juce::sendNotificationAsync);
        // Cleared so that the block runs once per load. It is only noticed when the window is
        // painted, so whatever sets the flag relies on a repaint.
        pluginGUI.presetLoaded = false;

        // The settings take the window's present size here, not the other way round: a preset load
        // does not resize the window.
        processor.setExtraSetting (getWidth(), ids::wwidth, ids::extraTag);
        processor.setExtraSetting (getHeight(), ids::wheight, ids::extraTag);

        const int mode = (int) processor.getExtraSetting (ids::iometermode, ids::extraTag);
        pluginGUI.meterIn.setToggleState (mode != 0, juce::sendNotification);
        pluginGUI.meterOut.setToggleState (mode != 0, juce::sendNotification);

        pluginGUI.presetBar.clearModifiedMarker();

        rangeSlider.setValue ((double) processor.getExtraSetting (ids::iirrange, ids::extraTag),
                              juce::sendNotificationAsync);
    }

    if (rangeScaleImage.isValid())
    {
        const auto B = processor.baseWidth;
        // The picture is 20 units wide and centred in the 25-unit range column, which starts at
        // 815. Children are painted afterwards, so the slider is drawn over it.
        g.drawImage (rangeScaleImage, { w * 817.5f / B, h * 25.0f / designHeight, w * 20.0f / B, h * 640.0f / designHeight },
                     juce::RectanglePlacement::stretchToFit);
    }
}

void PluginEditor::mouseDown (const juce::MouseEvent&)
{
    dismissAbout();
}

// Relies on controls being named after their parameter IDs; a component with any other name yields
// -1, meaning no parameter.
int PluginEditor::getControlParameterIndex (juce::Component& component)
{
    if (auto* parameter = processor.apvts.getParameter (component.getName()))
        return parameter->getParameterIndex();
    return -1;
}

//==============================================================================
void PluginEditor::timerCallback (int timerID)
{
    switch (timerID)
    {
        case overlayTimerId:
        {
            applyAboutRequest();

            // The grey hammer lies over the HPF-position picture while the
            // Hammer section is off.
            if (auto* raw = processor.apvts.getRawParameterValue (ids::hammeractv))
            {
                const float h = raw->load();
                // lastHammerState starts at -1, which matches neither off nor on, so the first
                // tick sets the overlay; later ticks repaint only after a change.
                if (! juce::exactlyEqual (h, (float) lastHammerState))
                {
                    hpfPosButtonLAF.setHoldOverlay (juce::exactlyEqual (h, 0.0f));
                    hpfPosButton.repaint();
                    lastHammerState = (int) h;
                }
            }
            break;
        }

        case sampleRateTimerId:
        {
            // Compared as whole hertz, as the graph keeps it.
            const auto rate = processor.getSampleRateForEditor();
            if (irGraph.getSampleRate() != (int) rate)
                irGraph.setSampleRate ((float) rate);
            break;
        }

        case measureTimerId:
            // The measurement runs on the message thread, so it is skipped while the panel is
            // closed and its graph is out of sight.
            if (isPanelOpen() && processor.irProcessor.isReady())
                processor.irProcessor.measure();
            break;

        case repaintTimerId:
        {
            repaint();
            const int interval = getTimerInterval (repaintTimerId);
            stopTimer (repaintTimerId);
            // Each tick restarts the timer one millisecond longer, from 100 up to 126, which gives
            // 27 repaints over about three seconds before it stops.
            if (interval < lastRepaintPeriodMs)
                startTimer (repaintTimerId, interval + 1);
            break;
        }

        default:
            break;
    }
}

void PluginEditor::buttonClicked (juce::Button* button)
{
    if (button == &menuButton)
    {
        showMenu();
    }
    else if (button == &plotterButton)
    {
        // The overlay spans four widths so that it still covers the window
        // once the panel has widened it; local bounds, since it is our child.
        auto area = getLocalBounds();
        // Opening the panel widens the window by 840 / 240 = 3.5 times, so four widths are enough.
        area.setWidth (4 * area.getWidth());
        addAndMakeVisible (transition);
        transition.setBounds (area);
        transition.startTimer (TransitionComponent::fadeInTimerId, TransitionComponent::fadeInPeriodMs);
        // Setting the action after starting the timer is fine, because timer callbacks come
        // through this same thread's message loop and cannot run before this method returns. The
        // safe pointer turns the action into a no-op once the editor is gone.
        transition.action = [safeThis = juce::Component::SafePointer<PluginEditor> (this)]
        {
            if (safeThis != nullptr)
                safeThis->togglePlotterSize();
        };

        // 2 means open and 1 closed, matching the offset the constructor subtracts. The state is
        // stored at once, while the resize waits for the fade.
        const int stored = plotterButton.getToggleState() ? 2 : 1;
        processor.writeExtraSettingToDefaultPreset (stored, ids::plotter, ids::extraTag);
        processor.setExtraSetting (stored, ids::plotter, ids::extraTag);
    }
    else if (button == &rangeUpButton || button == &rangeDownButton)
    {
        const double step = button == &rangeUpButton ? rangeStep : -rangeStep;
        // The slider clamps the result, so a click at either end of the range changes nothing.
        rangeSlider.setValue (rangeSlider.getValue() + step, juce::sendNotificationAsync);
        irGraph.repaint();
    }
}

void PluginEditor::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &rangeSlider)
        return;

    const auto v = rangeSlider.getValue();
    // The range is symmetrical about zero: a value of 6 shows -6 to +6 dB. It is also stored, so
    // that the next editor opens with it.
    irGraph.setDbRange ((float) -v, (float) v);
    processor.setExtraSetting (v, ids::iirrange, ids::extraTag);
    processor.hostNudge = true;
}
