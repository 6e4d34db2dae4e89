#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ButtonLAF.h"
#include "DesignGrid.h"
#include "IOMeter.h"
#include "MSlider.h"
#include "MToggleButton.h"
#include "PresetManagerGui.h"
#include "SliderLAF.h"

#include <array>
#include <memory>
#include <vector>

class PluginProcessor;

// The control strip: the left-hand panel of the editor with every knob and
// switch over the faceplate, the level readouts and the A/B state buttons,
// laid out on a 480 x 1378 design grid that scales with the strip.
//
// Threads. Everything here runs on the message thread: construction, layout,
// painting, the timers, the listeners and the meter level functions. What
// the strip reads from the processor that another thread writes goes through
// atomics: the meters (drained on the message thread by their getters), the
// set-up sample rate (PluginProcessor::getSampleRateForEditor) and
// changedSinceLoad. The control-active flags that Ctrl+Alt switches are
// atomics that the audio thread reads.
//
// Lifetime. Looks are declared before the controls they draw and the
// attachments last, so destruction detaches every control from its
// parameter first and frees every look after its controls.
class PluginGUI : public juce::AudioProcessorEditor,
                  public juce::Button::Listener,
                  public juce::Slider::Listener,
                  public juce::MultiTimer
{
public:
    enum TimerIds
    {
        stripTimerId = 0,
        labelsTimerId = 1
    };

    static constexpr int stripPeriodMs = 100;
    static constexpr int labelsPeriodMs = 500;
    static constexpr float gridWidth = designgrid::doubledWidth, gridHeight = designgrid::doubledHeight;
    static constexpr float designWidth = designgrid::width, designHeight = designgrid::height;
    static constexpr int presetBarGridWidth = 400, presetBarGridHeight = 38;

    struct Band;

    explicit PluginGUI (PluginProcessor& processorToUse);
    ~PluginGUI() override;

    //==============================================================================
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void timerCallback (int timerID) override;

    //==============================================================================
    void placeComponent (int x, int y, int w, int h, juce::Component& component);
    void placeButton (int x, int y, int w, int h, juce::Button& button, LAFs::ButtonLAF& look,
                      float g1 = 0.0f, float g2 = 0.0f, float g3 = 0.0f, float g4 = 0.0f);
    void placeSlider (int x, int y, int w, int h, MSlider& slider, LAFs::SliderLAF& look,
                      float g1 = 0.0f, float g2 = 0.0f, float g3 = 0.0f, float g4 = 0.0f);
    void setUpSlider (MSlider& slider, LAFs::SliderLAF& look);
    void setUpButton (MToggleButton& button, LAFs::ButtonLAF& look);

    void forwardMouseEvent (juce::Component& target, int kind);
    float nearestStepIndex (Band& band, int frequency);
    void snapStepSliders();
    void bypassGroupUnderMouse (juce::Component& c1, juce::Component& c2, juce::Component& c3);
    void restoreGroup (juce::Component& c1, juce::Component& c2, juce::Component& c3);
    void applyShowLabels();

    // applyShowLabels right after the labels switch was written: the file is
    // read again even when its time and size look unchanged (file times have
    // whole seconds here, and both values are one character long).
    void reloadShowLabels();
    void storeWindowSize();

    // Every switched-off control group back on (after Ctrl+Alt), whether or
    // not a key is still held.
    void restoreAllGroups();

    //==============================================================================
    // One band: switch, gain, frequency knob, the stepped slider that lies over
    // the knob in step mode, type strip, step toggle and the three type areas.
    struct Band
    {
        Band (int bandTableIndex, int switchStyle, int gainStyle, int frequencyStyle,
              const juce::String& gainId, const juce::String& frequencyId, const juce::String& steppedId,
              const juce::String& typeId);

        // The nominal step nearest to the frequency (the first of equally near
        // ones); the stepped slider's current value when the table is empty.
        float nearestStepIndex (int frequency) const;

        const juce::Array<float>& nominal;
        LAFs::ButtonLAF switchLook;
        MToggleButton bandSwitch;
        LAFs::SliderLAF gainLook;
        MSlider gain;
        LAFs::SliderLAF frequencyLook;
        MSlider frequency;
        LAFs::SliderLAF steppedLook { 0 };
        MSlider stepped;
        LAFs::SliderLAF typeLook { 14 };
        MSlider type;
        MToggleButton stepToggle;
        std::array<MToggleButton, 3> typeAreas;

        JUCE_DECLARE_NON_COPYABLE (Band)
    };

    // One row of the control table: the control, its look and its place on
    // the design grid, in set-up (and child) order.
    struct Row
    {
        juce::Component* component = nullptr;
        MSlider* slider = nullptr;
        LAFs::SliderLAF* sliderLook = nullptr;
        MToggleButton* button = nullptr;
        LAFs::ButtonLAF* buttonLook = nullptr;
        juce::Rectangle<int> grid;
    };
    const std::vector<Row>& getRows() const noexcept { return rows; }

    // The eleven Ctrl+Alt groups, three controls each.
    using Group = std::array<juce::Component*, 3>;
    const std::vector<Group>& getGroups() const noexcept { return groups; }

    //==============================================================================
    // The preset bar, first among the members: built first, destroyed last.
    PresetManagerGui presetBar;

    // The bar's own flag, under the name the editor reads: set when a preset
    // was loaded or saved, so that the editor re-synchronises at its next paint.
    int& presetLoaded = presetBar.presetLoaded;

    PluginProcessor& processor;
    juce::Image background;

    LAFs::ButtonLAF hitAreaLook { 0, false, false };

    LAFs::SliderLAF mixLook { 19 };
    MSlider mix;
    LAFs::SliderLAF lpFreqLook { 11 };
    MSlider lpFreq;
    LAFs::ButtonLAF lpSwitchLook { 8, false, false };
    MToggleButton lpSwitch;

    LAFs::ButtonLAF stepLook { 12, false, false };  // shared by the four step toggles
    Band hb;
    LAFs::SliderLAF voicingLook { 9 };
    MSlider voicing;
    Band hmb;
    LAFs::SliderLAF mainOutLook { 13 };
    MSlider mainOut;
    IOMeter ioMeter;
    LAFs::ButtonLAF meterInLook { 24, false, false };
    MToggleButton meterIn;
    LAFs::ButtonLAF meterOutLook { 25, false, false };
    MToggleButton meterOut;
    Band lmb;
    LAFs::ButtonLAF hpSwitchLook { 9, false, false };
    MToggleButton hpSwitch;
    LAFs::SliderLAF hpFreqLook { 10 };
    MSlider hpFreq;
    Band lb;
    LAFs::SliderLAF tremorLook { 12 };
    MSlider tremor;

    LAFs::SliderLAF lsGainLook { 16 };
    MSlider lsGain;
    LAFs::SliderLAF lsFreqLook { 15 };
    MSlider lsFreq;
    LAFs::ButtonLAF lsSwitchLook { 10, false, false };
    MToggleButton lsSwitch;
    LAFs::SliderLAF hsFreqLook { 17 };
    MSlider hsFreq;
    LAFs::SliderLAF hsGainLook { 18 };
    MSlider hsGain;
    LAFs::ButtonLAF hsSwitchLook { 11, false, false };
    MToggleButton hsSwitch;

    LAFs::ButtonLAF bypassLook { 2, false, false };
    MToggleButton bypass;
    LAFs::ButtonLAF polarityLook { 3, false, false };
    MToggleButton polarity;
    LAFs::ButtonLAF osLook { 4, false, false };
    MToggleButton os;
    LAFs::ButtonLAF hammerLook { 15, false, false };
    MToggleButton hammer;
    LAFs::ButtonLAF dualMonoLook { 5, false, false };
    MToggleButton dualMono;
    LAFs::ButtonLAF abSwitchLook { 16, false, false };
    MToggleButton abSwitch;
    LAFs::ButtonLAF abCopyLook { 17, false, true };
    MToggleButton abCopy;
    LAFs::ButtonLAF storeSizeLook { 23, false, true };
    MToggleButton storeSize;

    juce::Image hbOverlay, hmbOverlay, lmbOverlay, lbOverlay;

    MToggleButton dumpInfo;

    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;

private:
    float gridToX (float units) const;
    float gridToY (float units) const;

    void addRow (MSlider& slider, LAFs::SliderLAF& look, int x, int y, int w, int h);
    void addRow (MToggleButton& button, LAFs::ButtonLAF& look, int x, int y, int w, int h);
    void addRow (juce::Component& component, int x, int y, int w, int h);
    void buildRows();
    void buildGroups();
    void createAttachments();
    void setUpControls();

    void updateArcLooks();
    void updateGainLook (MToggleButton& bandSwitch, MSlider& gainSlider, LAFs::SliderLAF& look, float litBelow);
    void updateStepModes();
    void updateOsAvailability();
    void handleMeterMode (MToggleButton& clicked, MToggleButton& other);
    void handleStateSlots (juce::Button* button);

    std::array<Band*, 4> bandsTopDown() noexcept { return { &hb, &hmb, &lmb, &lb }; }
    std::array<Band*, 4> bandsBottomUp() noexcept { return { &lb, &lmb, &hmb, &hb }; }
    std::array<LAFs::SliderLAF*, 18> labelledLooks() noexcept;

    // Show Labels comes from the Default preset file; it is read again only
    // when that file changed.
    juce::Time labelsFileTime;
    juce::Time labelsReadTime;
    juce::int64 labelsFileSize = -1;
    int labelsSetting = 0;

    std::vector<Row> rows;
    std::vector<Group> groups;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginGUI)
};
