#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class PluginProcessor;

// The editor's popup menu: its items, the user-guide files it opens, the
// "Show Labels" switch and the warning for a missing guide. The editor's
// menu button and its menu result use these (PluginEditorMenu.cpp); they run
// on the message thread.
namespace editormenu
{
enum ItemIds
{
    aboutId = 1,
    setDefaultSizeId = 19,
    showLabelsId = 20
};

struct UserGuide
{
    int menuId;
    bool darkMode;
    const char* language;   // item text
    const char* suffix;     // end of the file name
};

// The six guides, in menu order: print mode EN, DE, JA, then dark mode.
const std::array<UserGuide, 6>& userGuides();

// Index into userGuides() of a menu id, or -1.
int userGuideIndexFor (int menuId);

// The full paths of the six guides below the documents folder, in the order
// of userGuides().
juce::StringArray userGuidePathsIn (const juce::File& documentsFolder);

// The labels switch is stored as state + 1 (2 on, 1 off, 0 or missing on).
juce::String showLabelsText (int storedValue);
int toggledShowLabels (int storedValue);

// The menu for the given stored labels value.
juce::PopupMenu build (int storedLabelsValue);

// Switches "Show Labels" in every preset file and in the state and nudges
// the host; the caller then lets the control strip apply it.
void toggleShowLabels (PluginProcessor& processor);

// Whether a guide path names a file that can be opened (not empty, not a
// folder, present).
bool isOpenableGuide (const juce::String& path);

// The "WARNING" window with "File does not exist!".
void fillFileMissingWarning (juce::DialogWindow::LaunchOptions& options);
} // namespace editormenu
