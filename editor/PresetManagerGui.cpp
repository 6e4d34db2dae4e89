#include "PresetManagerGui.h"

#include "Identifiers.h"
#include "PlatformServices.h"
#include "PluginProcessor.h"
#include "PresetStore.h"

#include <utility>

namespace
{
const juce::Colour markerColour { 0xffff0000 };
const juce::Colour boxBackgroundColour { 0xff008000 };
const juce::Colour boxArrowColour { 0xff000000 };

// Sentinel texts of readPresetName.
const juce::String noSettingsName { "Empty" };
const juce::String noNameSetting { "false" };

// The folder's presets in list order (Default first, the others by name).
juce::Array<juce::File> orderedPresets (const juce::File& folder)
{
    return sortPresetsByName (moveDefaultPresetFirst (findPresetFiles (folder, {})));
}

// Position of the preset with this name in the list, or -1.
int findPresetNamed (const juce::Array<juce::File>& list, const juce::String& name)
{
    for (int i = 0; i < list.size(); ++i)
        if (presetNameOf (list.getReference (i)) == name)
            return i;
    return -1;
}

// Some save dialogs return the typed name as it is: the preset extension is
// added (or its case corrected), so the file is listed as a preset.
juce::File withPresetExtension (const juce::File& chosen)
{
    const auto name = chosen.getFileName();
    if (name.endsWith (ids::presetExtension))
        return chosen;
    if (name.endsWithIgnoreCase (ids::presetExtension))
        return chosen.getSiblingFile (name.dropLastCharacters (ids::presetExtensionLength) + ids::presetExtension);
    return chosen.getSiblingFile (name + ids::presetExtension);
}

void warnSaveFailed (const juce::String& message)
{
    PlatformServices::get().showWarning (juce::translate ("Error whilst saving"), message);
}

void warnLoadFailed (const juce::String& presetName)
{
    PlatformServices::get().showWarning (juce::translate ("Error whilst loading"),
                                         juce::translate ("The preset \"NAME\" could not be read. "
                                                          "It may be damaged or not a Q738 Tavenu preset.")
                                             .replace ("NAME", presetName));
}
} // namespace

//==============================================================================
PresetManagerGui::PresetManagerGui (PluginProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      presetsFolder (p.presetsFolder)
{
    for (auto [button, look] : { std::pair { &saveButton, &saveLaf }, { &saveAsButton, &saveAsLaf },
                                 { &previousButton, &previousLaf }, { &nextButton, &nextLaf } })
    {
        look->setMomentaryDelayMs (buttonDelayMs);
        setUpButton (*button, *look);
    }

    presetBox.onChange = [this] { attachItemCallbacks(); };
    presetBox.setLookAndFeel (&comboLaf);
    presetBox.addListener (this);

    comboLaf.setColour (juce::ComboBox::backgroundColourId, boxBackgroundColour);
    comboLaf.setColour (juce::ComboBox::arrowColourId, boxArrowColour);
    presetBox.setTextWhenNothingSelected ("\t  " + ids::defaultPresetName);
    presetBox.setJustificationType (juce::Justification::left);
    addAndMakeVisible (presetBox);

    refreshPresetList();

    startTimer (markerRepaintTimerId, 1000);
    startTimer (markerResetTimerId, 1000);
}

PresetManagerGui::~PresetManagerGui()
{
    presetBox.setLookAndFeel (nullptr);

    // The marker is only raised while a preset bar exists.
    processor.stopTimer (0);
    fileChooser.reset();
}

//==============================================================================
void PresetManagerGui::setUpButton (juce::ToggleButton& button, LAFs::ButtonLAF& look)
{
    if (&button.getLookAndFeel() != &look)
        button.setLookAndFeel (&look);
    addAndMakeVisible (button);
    button.addListener (this);
}

void PresetManagerGui::placeComponent (int x, int y, int width, int height,
                                       juce::ToggleButton& button, LAFs::ButtonLAF& look)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    button.setBounds ((int) ((float) x * 0.5f * w / scaleBaseWidth), (int) ((float) y * 0.5f * h / scaleBaseHeight),
                      (int) ((float) width * 0.5f * w / scaleBaseWidth), (int) ((float) height * 0.5f * h / scaleBaseHeight));
    look.setGeometry ((float) button.getWidth(), (float) button.getHeight(), 0.0f, 0.0f, 0.0f, 0.0f);
}

void PresetManagerGui::resized()
{
    const auto designRight = (int) designWidth;
    placeComponent (0, 0, 56, 38, saveButton, saveLaf);
    placeComponent (62, 0, 22, 38, previousButton, previousLaf);
    placeComponent (designRight - 83, 0, 22, 38, nextButton, nextLaf);
    placeComponent (designRight - 56, 0, 56, 38, saveAsButton, saveAsLaf);

    const float w = (float) getWidth(), h = (float) getHeight();
    const int boxWidth = (int) (w * 110.0f / scaleBaseWidth);
    const int boxHeight = (int) (h * 19.0f / scaleBaseHeight);
    presetBox.setBounds ((int) (w * 0.5f) - boxWidth / 2, (int) (h * 0.5f) - boxHeight / 2, boxWidth, boxHeight);
}

void PresetManagerGui::paintOverChildren (juce::Graphics& g)
{
    g.setColour (markerColour);
    if (static_cast<bool> (processor.getExtraSetting (ids::reddotstate, ids::extraTag)))
    {
        const float diameter = (float) getWidth() / 50.0f;
        g.fillEllipse (0.0f, 0.0f, diameter, diameter);
    }
}

void PresetManagerGui::timerCallback (int timerID)
{
    if (timerID == markerRepaintTimerId)
    {
        repaint (0, 0, (int) (0.25f * (float) saveAsButton.getWidth()), (int) ((float) saveAsButton.getHeight() / 3.0f));
    }
    else if (timerID == markerResetTimerId)
    {
        clearModifiedMarker();
        stopTimer (markerResetTimerId);
        processor.startTimer (0, 1000);
    }
}

//==============================================================================
void PresetManagerGui::clearModifiedMarker()
{
    processor.setExtraSetting (0, ids::reddotstate, ids::extraTag);
    processor.changedSinceLoad = false;
}

juce::String PresetManagerGui::readPresetName()
{
    auto& state = processor.apvts.state;
    juce::String result = noSettingsName;

    if (state.getChildWithName (juce::Identifier (ids::extraTag)).isValid())
    {
        for (auto child : state)
        {
            if (! child.getType().toString().equalsIgnoreCase (ids::extraTag))
                continue;

            if (child.getProperty ("id").toString() == ids::presetname)
                return child.getProperty ("value").toString();

            result = noNameSetting;
        }
    }

    return result;
}

void PresetManagerGui::writePresetName (const juce::String& name)
{
    auto& state = processor.apvts.state;

    for (auto child : state)
    {
        if (child.getType().toString().equalsIgnoreCase (ids::extraTag)
            && child.getProperty ("id").toString() == ids::presetname)
        {
            child.setProperty ("id", ids::presetname, &processor.undoManager);
            child.setProperty ("value", name, &processor.undoManager);
            return;
        }
    }

    // A state without a name setting (one that never came from a preset file)
    // gets one, so that the name it is saved under is the name it shows.
    processor.setExtraSetting (name, ids::presetname, ids::extraTag);
}

//==============================================================================
void PresetManagerGui::refreshPresetList()
{
    fillPresetBox (juce::sendNotificationAsync);
}

void PresetManagerGui::fillPresetBox (juce::NotificationType notification)
{
    repaint();

    const auto list = syncPresetNames (syncPresetIndices (orderedPresets (processor.presetsFolder)));

    presetBox.clear (notification);
    for (int i = 0; i < list.size(); ++i)
    {
        const auto name = presetNameOf (list.getReference (i));
        if (name.isNotEmpty())
            presetBox.addItem (name, i + 1);
    }

    presetFiles = list;

    const int index = storedPresetIndex();
    presetBox.setText (juce::isPositiveAndBelow (index, list.size()) ? presetNameOf (list.getReference (index)) : juce::String(),
                       notification);
    presetBox.setSelectedId (presetBox.getItemId (storedPresetIndex()), notification);

    // A quiet refill sends no change, which would otherwise re-attach the
    // list's item actions.
    if (notification == juce::dontSendNotification)
        attachItemCallbacks();
}

void PresetManagerGui::attachItemCallbacks()
{
    auto* menu = presetBox.getRootMenu();
    if (menu == nullptr)
        return;

    const int selectedId = presetBox.getSelectedId();
    juce::Component::SafePointer<PresetManagerGui> self (this);

    for (juce::PopupMenu::MenuItemIterator it (*menu); it.next();)
    {
        auto& item = it.getItem();
        if (selectedId != 0 && item.itemID == selectedId)
            item.setAction ([self]
            {
                if (self != nullptr)
                    self->comboBoxChanged (&self->presetBox);
            });
        else
            item.setAction ([] {});
    }
}

//==============================================================================
void PresetManagerGui::comboBoxChanged (juce::ComboBox*)
{
    if (std::exchange (ignoreNextChange, false))
        return;

    loadChosenPreset (std::exchange (arrowWarnedAbout, {}));
}

juce::String PresetManagerGui::loadChosenPreset (const juce::String& warnedAlready)
{
    const auto plotter = static_cast<float> (static_cast<double> (processor.getExtraSetting (ids::plotter, ids::extraTag)));

    // The list is read again: the folder may have changed since the box was
    // filled (another instance, the user's file manager), so the preset to act
    // on is the listed file that carries the chosen item's name, not the file
    // at the item's old position.
    const auto list = orderedPresets (processor.presetsFolder);
    const int chosen = presetBox.getSelectedItemIndex();
    bool chosenIsListed = chosen < 0, listMoved = false;
    juce::String unreadable;

    for (int i = 0; i < list.size(); ++i)
    {
        // Asked again at every position: a name set below may move the selection.
        const int selected = presetBox.getSelectedItemIndex();
        if (selected < 0 || presetBox.getItemText (selected) != presetNameOf (list.getReference (i)))
            continue;

        chosenIsListed = true;
        listMoved = listMoved || selected != i;

        juce::MemoryBlock data;
        const bool usable = readPresetAsListed (list, i, data)
                         && PluginProcessor::canRestoreState (data.getData(), static_cast<int> (data.getSize()));

        // Whatever the restore would ignore is not applied at all: applying
        // it would still force the bypass, clear the marker and re-prepare,
        // and the box would go back to the name of the state left in place.
        // Nor is it recorded: the stored index names the preset whose values
        // the state holds, which is what Save goes by. The box stays on the
        // chosen item, so that the arrows move past it.
        const bool loading = comboLaf.loadOnChange != 0;
        if (! usable)
        {
            if (loading)
                unreadable = presetNameOf (list.getReference (i));
            continue;
        }

        processor.setExtraSetting (i, ids::presetindex, ids::extraTag);

        if (loading)
        {
            applyPreset (data, plotter);

            // The file's own stored index is as old as the list the user chose from.
            if (selected != i)
                processor.setExtraSetting (i, ids::presetindex, ids::extraTag);
        }

        const auto name = readPresetName();
        if (! name.equalsIgnoreCase (noNameSetting))
            presetBox.setText (name, juce::sendNotificationAsync);
    }

    chosenPresetMissing = ! chosenIsListed;
    if (! chosenIsListed || listMoved)
        fillPresetBox (juce::dontSendNotification);

    if (unreadable.isNotEmpty() && unreadable != warnedAlready)
        warnLoadFailed (unreadable);

    repaint();
    return unreadable;
}

void PresetManagerGui::applyPreset (const juce::MemoryBlock& data, float plotter)
{
    // The "Main" chain passes its delayed dry signal while its state changes
    // under it; the re-prepare below writes the Bypass parameter back.
    processor.mainChain.getBypassValue().exchange (1.0f);

    processor.setExtraSetting (0, ids::version, ids::extraTag);
    processor.setStateInformation (data.getData(), static_cast<int> (data.getSize()));
    processor.setExtraSetting (static_cast<double> (plotter), ids::plotter, ids::extraTag);
    clearModifiedMarker();
    presetLoaded = 1;

    // prepareToPlay suspends processing while it prepares (it waits for a
    // running block and keeps the next ones out). Before the host has
    // prepared the processor there is no rate to prepare at: the chains only
    // get every parameter again, which is what the prepare would end with.
    processor.prepareAgainAtHostSetUp();
}

//==============================================================================
void PresetManagerGui::buttonClicked (juce::Button* button)
{
    if (button == &saveButton)
    {
        saveSelectedPreset();
    }
    else if (button == &saveAsButton)
    {
        repaint();
        askUserToSavePreset();
    }
    else if (button == &previousButton)
    {
        if (presetBox.getSelectedId() > 1)
            stepSelection (-1);
    }
    else if (button == &nextButton)
    {
        if (presetBox.getSelectedId() < presetBox.getNumItems())
            stepSelection (1);
    }
}

void PresetManagerGui::stepSelection (int delta)
{
    comboLaf.loadOnChange = 1;
    presetBox.setSelectedId (presetBox.getSelectedId() + delta, juce::sendNotificationAsync);
    arrowWarnedAbout = loadChosenPreset ({});
    ignoreNextChange = chosenPresetMissing;
}

void PresetManagerGui::saveSelectedPreset()
{
    const int selected = presetBox.getSelectedItemIndex();
    if (selected < 0)
    {
        warnSaveFailed (juce::translate ("No preset is selected, so there is nothing to overwrite. "
                                         "Choose a preset first, or use Save As to save a new one."));
        return;
    }

    const auto text = presetBox.getItemText (selected);
    const auto list = orderedPresets (processor.presetsFolder);
    const int position = findPresetToOverwrite (list, text);
    if (position < 0)
        return;

    // The box can stay on a preset that was not loaded: one that was refused
    // stays selected, so that the arrows move past it. The state then holds
    // another preset's values, and writing them over this file is only done
    // when the user says so. The state's stored index names the preset whose
    // values it holds.
    if (selected != storedPresetIndex())
    {
        juce::Component::SafePointer<PresetManagerGui> self (this);
        PlatformServices::get().askOkCancel (juce::translate ("Overwrite preset"),
                                             juce::translate ("The preset \"NAME\" was not loaded, so the current "
                                                              "settings are not its own. Write them over the file "
                                                              "\"FILE\" anyway?")
                                                 .replace ("NAME", text)
                                                 .replace ("FILE", list.getReference (position).getFullPathName()),
                                             [self, text] (bool overwrite)
        {
            if (self == nullptr || ! overwrite)
                return;

            // The folder may have changed while the question was open.
            const auto now = orderedPresets (self->processor.presetsFolder);
            const int at = self->findPresetToOverwrite (now, text);
            if (at >= 0)
                self->overwritePreset (now, at);
        });
        return;
    }

    overwritePreset (list, position);
}

int PresetManagerGui::findPresetToOverwrite (const juce::Array<juce::File>& list, const juce::String& name)
{
    const int position = findPresetNamed (list, name);
    if (position < 0)
    {
        fillPresetBox (juce::dontSendNotification);
        warnSaveFailed (juce::translate ("The preset \"NAME\" is no longer in the presets folder, "
                                         "so nothing was overwritten. Use Save As to save it again.")
                            .replace ("NAME", name));
        return -1;
    }

    // A file this large is never read as a preset, so it holds nobody's
    // saved settings, and whatever it does hold stays.
    const auto& file = list.getReference (position);
    if (file.getSize() > static_cast<juce::int64> (maxPresetFileBytes))
    {
        warnSaveFailed (juce::translate ("The file \"FILE\" is larger than any preset, so it is not overwritten. "
                                         "Use Save As to save the current settings.")
                            .replace ("FILE", file.getFullPathName()));
        return -1;
    }

    return position;
}

void PresetManagerGui::overwritePreset (const juce::Array<juce::File>& list, int position)
{
    const auto& file = list.getReference (position);

    writePresetName (presetNameOf (file));
    processor.setExtraSetting (position, ids::presetindex, ids::extraTag);
    clearModifiedMarker();
    repaint();

    juce::MemoryBlock blob;
    processor.getStateInformation (blob);

    if (! replaceFileChecked (file, blob))
    {
        // Still unsaved: the marker comes back.
        processor.setExtraSetting (1, ids::reddotstate, ids::extraTag);
        warnSaveFailed (juce::translate ("Couldn't write to the specified file!"));
        return;
    }

    // The box follows the saved file, which may have moved in the folder.
    if (position != presetBox.getSelectedItemIndex())
        fillPresetBox (juce::dontSendNotification);

    presetLoaded = 1;
}

int PresetManagerGui::storedPresetIndex()
{
    return static_cast<int> (processor.getExtraSetting (ids::presetindex, ids::extraTag));
}

void PresetManagerGui::askUserToSavePreset()
{
    const auto wildcard = "*" + ids::presetExtension;
    juce::Component::SafePointer<PresetManagerGui> self (this);

    fileChooser.reset();
    fileChooser = PlatformServices::get().launchSaveDialog (juce::translate ("Save Current Preset"), presetsFolder,
                                                            wildcard, [self] (const juce::File& chosen)
    {
        if (self != nullptr)
            self->savePresetAs (chosen);
    });
}

void PresetManagerGui::savePresetAs (const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty())
        return;

    const auto file = withPresetExtension (chosen);

    // The dialog only warned about the name it returned.
    if (file != chosen && file.exists())
    {
        juce::Component::SafePointer<PresetManagerGui> self (this);
        PlatformServices::get().askToReplace (file, [self, file] (bool replace)
        {
            if (self != nullptr && replace)
                self->writeChosenPreset (file);
        });
        return;
    }

    writeChosenPreset (file);
}

void PresetManagerGui::writeChosenPreset (const juce::File& file)
{
    writePresetName (presetNameOf (file));
    clearModifiedMarker();

    juce::MemoryBlock blob;
    processor.getStateInformation (blob);

    if (! replaceFileChecked (file, blob))
    {
        warnSaveFailed (juce::translate ("Couldn't write to the specified file!"));
        return;
    }

    refreshPresetList();

    // The very file just written, not one of the same name elsewhere: a
    // preset saved outside the presets folder selects and loads nothing.
    const int position = presetFiles.indexOf (file);
    if (position < 0)
        return;

    juce::MemoryBlock data;
    if (readPresetBytes (presetFiles.getReference (position), data))
        processor.setStateInformation (data.getData(), static_cast<int> (data.getSize()));

    processor.setExtraSetting (position, ids::presetindex, ids::extraTag);
    processor.hostNudge = true;
    presetBox.setSelectedId (position + 1, juce::sendNotificationAsync);
    clearModifiedMarker();
}
