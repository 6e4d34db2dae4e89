#include "EditorMenu.h"

#include "Identifiers.h"
#include "PluginProcessor.h"

namespace editormenu
{
namespace
{
const juce::String guideFolder { ids::companyName + "/" + ids::productName + "/User Guides/" };
const juce::String guidePrefix { ids::productName + " User Guide-" };

const juce::Colour warningTextColour { 0xfff5f5f5 };
const juce::Colour warningBackgroundColour { 0xff555555 };
constexpr int warningWidth = 300, warningHeight = 200;

// A missing value (0) counts as on.
bool labelsShown (int storedValue) { return storedValue - 1 != 0; }
} // namespace

const std::array<UserGuide, 6>& userGuides()
{
    static const std::array<UserGuide, 6> guides { {
        { 4, false, "English", "EN.pdf" },
        { 6, false, "German", "DE.pdf" },
        { 8, false, "Japanese", "JA.pdf" },
        { 11, true, "English", "EN_D.pdf" },
        { 13, true, "German", "DE_D.pdf" },
        { 15, true, "Japanese", "JA_D.pdf" },
    } };
    return guides;
}

int userGuideIndexFor (int menuId)
{
    const auto& guides = userGuides();
    for (size_t i = 0; i < guides.size(); ++i)
        if (guides[i].menuId == menuId)
            return (int) i;
    return -1;
}

juce::StringArray userGuidePathsIn (const juce::File& documentsFolder)
{
    juce::StringArray paths;
    for (const auto& guide : userGuides())
        paths.add (documentsFolder.getChildFile (guideFolder + guidePrefix + guide.suffix).getFullPathName());
    return paths;
}

juce::String showLabelsText (int storedValue)
{
    return labelsShown (storedValue) ? "Show Labels: ON" : "Show Labels: OFF";
}

int toggledShowLabels (int storedValue)
{
    return labelsShown (storedValue) ? 1 : 2;
}

juce::PopupMenu build (int storedLabelsValue)
{
    juce::PopupMenu printMode, darkMode, guides, menu;

    for (const auto& guide : userGuides())
        (guide.darkMode ? darkMode : printMode).addItem (guide.menuId, guide.language);

    guides.addSubMenu ("Print Mode", printMode);
    guides.addSubMenu ("Dark Mode", darkMode);

    menu.addItem (aboutId, "About", true, false);
    menu.addSubMenu ("User Guide", guides);
    menu.addItem (showLabelsId, showLabelsText (storedLabelsValue), true, true);
    menu.addItem (setDefaultSizeId, "Set Default Size", true, false);
    return menu;
}

void toggleShowLabels (PluginProcessor& processor)
{
    const int stored = static_cast<int> (processor.readExtraSettingFromDefaultPreset (ids::glbl, ids::extraTag));
    const int newValue = toggledShowLabels (stored);

    processor.writeExtraSettingToAllPresets (newValue, ids::glbl, ids::extraTag, 1);
    processor.setExtraSetting (newValue, ids::glbl, ids::extraTag);
    processor.hostNudge = true;
}

bool isOpenableGuide (const juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return false;

    const juce::File file (path);
    return file.existsAsFile();
}

void fillFileMissingWarning (juce::DialogWindow::LaunchOptions& options)
{
    auto label = std::make_unique<juce::Label>();
    label->setText ("File does not exist!", juce::dontSendNotification);
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, warningTextColour);
    label->setSize (warningWidth, warningHeight);

    options.content.setOwned (label.release());
    options.dialogTitle = "WARNING";
    options.dialogBackgroundColour = warningBackgroundColour;
    options.componentToCentreAround = nullptr;
}
} // namespace editormenu
