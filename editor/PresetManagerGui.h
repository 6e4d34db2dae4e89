#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ButtonLAF.h"
#include "ComboBoxLAF.h"

class PluginProcessor;

// The preset bar at the top of the control strip: save, previous, the preset
// list, next and save-as, with a red dot in its corner while the loaded
// preset has been changed. A chosen preset that cannot be read, or that the
// processor could not restore, changes nothing, its stored index included: a
// warning box names it, and the box stays on it, so that the arrows move on
// past it. Save over an item whose preset the state does not hold asks
// first; a file too large to be a preset is never overwritten.
//
// Threads: everything here, the timers and the save dialog's completion
// included, runs on the message thread and takes no lock. A preset load runs
// on the message thread while the host may be processing: it forces the
// "Main" chain's Bypass value (an atomic the audio thread reads) before the
// state is replaced, and the processor's prepareToPlay suspends processing
// (waiting out a running block) while it prepares the chains again.
//
// Every asynchronous arrival (list item actions, the dialog's completion,
// the answer to the Save question, change notifications) goes through a
// SafePointer and does nothing once the bar is gone. No box it opens holds
// the caller: each opens once the caller has returned.
class PresetManagerGui : public juce::AudioProcessorEditor,
                         public juce::Button::Listener,
                         public juce::ComboBox::Listener,
                         public juce::PopupMenu,
                         public juce::MultiTimer
{
public:
    explicit PresetManagerGui (PluginProcessor& processor);
    ~PresetManagerGui() override;

    void mouseMove (const juce::MouseEvent&) override {}
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void timerCallback (int timerID) override;

    // Lists the presets folder (bringing each file's stored index and name up
    // to date), refills the box and selects the stored preset.
    void refreshPresetList();

    // Clears the red dot, and the processor's pending change with it.
    void clearModifiedMarker();

    // The preset name kept in the state: "Empty" when the state holds no
    // settings, "false" when it holds settings but no name.
    juce::String readPresetName();
    void writePresetName (const juce::String& name);

    void askUserToSavePreset();
    void savePresetAs (const juce::File& chosen);

    // Runs after every change notification of the box: gives the selected
    // item of the list an action that loads it again, so that choosing the
    // preset that is already selected still loads it.
    void attachItemCallbacks();

    // Timer ids.
    enum TimerIds
    {
        markerRepaintTimerId = 0,
        markerResetTimerId = 3
    };

    static constexpr int buttonDelayMs = 100;

    //==============================================================================
    juce::ComboBox presetBox;
    int presetLoaded = 0;   // 1 after a load or save, until the editor's next paint

    LAFs::ButtonLAF saveLaf { 19, false, true };
    LAFs::ButtonLAF saveAsLaf { 20, true, true };
    LAFs::ButtonLAF previousLaf { 21, true, true };
    LAFs::ButtonLAF nextLaf { 22, true, true };

    PluginProcessor& processor;

    juce::ToggleButton saveButton, saveAsButton, previousButton, nextButton;

    ComboBoxLAF comboLaf;

    juce::File presetsFolder;               // where the save dialog starts
    juce::Array<juce::File> presetFiles;    // the ordered list of the last refresh
    std::unique_ptr<juce::FileChooser> fileChooser;

    float scaleBaseWidth = 200.0f, scaleBaseHeight = 19.0f;
    float designWidth = 400.0f;

private:
    void setUpButton (juce::ToggleButton& button, LAFs::ButtonLAF& look);
    void placeComponent (int x, int y, int width, int height, juce::ToggleButton& button, LAFs::ButtonLAF& look);

    void fillPresetBox (juce::NotificationType notification);

    // Loads the listed preset that carries the chosen item's name. A preset
    // that cannot be read, or that the processor could not restore, is not
    // applied and is named in a warning, unless `warnedAlready` names it.
    // Returns the name of that preset, or nothing when none failed.
    juce::String loadChosenPreset (const juce::String& warnedAlready);
    void applyPreset (const juce::MemoryBlock& data, float plotter);
    void saveSelectedPreset();

    // The position in `list` of the preset to overwrite under this name, or
    // -1 (the user told why) when it is gone or too large to be a preset.
    int findPresetToOverwrite (const juce::Array<juce::File>& list, const juce::String& name);
    void overwritePreset (const juce::Array<juce::File>& list, int position);
    int storedPresetIndex();
    void writeChosenPreset (const juce::File& file);
    void stepSelection (int delta);

    // Set when an arrow chose a preset that is no longer in the folder: the
    // list was refilled with the loaded preset selected, and the change the
    // arrow posted must not load that one again over the user's edits.
    bool chosenPresetMissing = false;
    bool ignoreNextChange = false;

    // The preset that an arrow's load has just warned about: the change the
    // arrow posted runs the load again, and one press gives one warning.
    juce::String arrowWarnedAbout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerGui)
};
