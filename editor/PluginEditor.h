#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ButtonLAF.h"
#include "DesignGrid.h"
#include "IRGraph.h"
#include "PluginGUI.h"
#include "SliderLAF.h"
#include "TransitionComponent.h"
#include "VersionWindowGui.h"

#include <vector>

class PluginProcessor;

// The plug-in's editor window: the control strip, and beside it the graph
// panel (response graph with its spectrum analyser, and the dB-range column)
// that the graph-panel switch opens and closes through a fade to black.
//
// Geometry is in design units: 689 high, baseWidth wide (240 with the panel
// closed, 840 open). The strip takes the first 240 units, the graph the next
// 575 and the range column the last 25. The window keeps that aspect ratio
// at every size between the design size and nine tenths of the displays.
//
// Threads. Everything runs on the message thread. From the processor the
// editor reads baseWidth and the settings (message thread only), the
// chain's set-up sample rate through PluginProcessor::getSampleRateForEditor
// (an atomic: the host's thread writes it while preparing), and the response
// measurement, which runs the "IIR" chain here while the audio thread runs
// "Main". It takes no lock.
class PluginEditor : public juce::AudioProcessorEditor,
                     public juce::Button::Listener,
                     public juce::Slider::Listener,
                     public juce::MultiTimer
{
public:
    enum TimerIds
    {
        overlayTimerId = 0,
        sampleRateTimerId = 11,
        measureTimerId = 12,
        repaintTimerId = 13
    };

    static constexpr int overlayPeriodMs = 100;
    static constexpr int sampleRatePeriodMs = 30;
    static constexpr int measurePeriodMs = 10;
    static constexpr int firstRepaintPeriodMs = 100;
    static constexpr int lastRepaintPeriodMs = 126;

    static constexpr float designHeight = designgrid::height;
    static constexpr float closedWidth = designgrid::width, openWidth = 840.0f;
    static constexpr float stripWidth = designgrid::width, graphWidth = 575.0f, rangeLeft = 815.0f, rangeWidth = 25.0f;
    static constexpr float displayFraction = 0.9f;
    static constexpr double rangeMinimum = 2.0, rangeMaximum = 12.0, rangeStep = 2.0;

    explicit PluginEditor (PluginProcessor& processorToUse);
    ~PluginEditor() override;

    //==============================================================================
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    int getControlParameterIndex (juce::Component& component) override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void timerCallback (int timerID) override;

    //==============================================================================
    void applyStoredSize();
    void initialiseSize();
    void togglePlotterSize();
    void saveDefaultSize (float width, float height);
    std::vector<double> getResponseMagnitudes();

    void placeButton (int x, int y, int width, int height, juce::Button& button, LAFs::ButtonLAF& look);
    void setUpButton (juce::ToggleButton& button, LAFs::ButtonLAF& look);
    void setUpSlider (juce::Slider& slider, LAFs::SliderLAF& look);

    // The menu, the user guides and the About overlay (PluginEditorMenu.cpp).
    void setMainControlsVisible (bool visible);
    void showAbout();
    void handleMenuResult (int id);
    void buildUserGuidePaths();
    void openUserGuide (const juce::String& path);
    void showFileMissingWarning();

    // The smallest and the largest window for the current base width: the
    // design size, and nine tenths of the displays but never less than that.
    juce::Rectangle<int> getMinimumSize() const;
    juce::Rectangle<int> getMaximumSize() const;

    //==============================================================================
    LAFs::ButtonLAF menuButtonLAF { 18, false, true };
    juce::ToggleButton menuButton;
    LAFs::ButtonLAF hpfPosButtonLAF { LAFs::ButtonLAF::hpfPositionStyle, false, false };
    juce::ToggleButton hpfPosButton;
    int lastHammerState = -1;
    juce::PopupMenu menu;
    PluginGUI pluginGUI;
    juce::Image overlayImage;
    juce::Colour overlayColour { 0xff232323 };
    VersionWindowGui versionWindow;
    juce::StringArray userGuidePaths;
    PluginProcessor& processor;
    TransitionComponent transition;
    LAFs::ButtonLAF plotterButtonLAF { 27, false, false };
    juce::ToggleButton plotterButton;
    IRGraph irGraph;
    juce::Image rangeScaleImage;
    LAFs::SliderLAF rangeSliderLAF { 0 };
    juce::Slider rangeSlider;
    LAFs::ButtonLAF rangeUpButtonLAF { 0, false, false }, rangeDownButtonLAF { 0, false, false };
    juce::ToggleButton rangeUpButton, rangeDownButton;
    juce::AudioProcessorValueTreeState::ButtonAttachment hpfPosAttachment;

private:
    void showMenu();
    void applyAboutRequest();
    void paintAboutBackdrop (juce::Graphics& g);
    void placeAboutBox();
    void dismissAbout();

    bool isPanelOpen() const { return plotterButton.getToggleState(); }
    float scaleX (float units) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
