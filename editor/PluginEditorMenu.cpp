// The editor's menu, user guides and About overlay (the rest of PluginEditor
// is in PluginEditor.cpp).

#include "PluginEditor.h"

#include "EditorMenu.h"
#include "Identifiers.h"
#include "PlatformServices.h"
#include "PluginProcessor.h"

namespace
{
constexpr int blurKernelSize = 7;
constexpr float blurRadius = 3.0f;
constexpr float veilOpacity = 0.2f;
} // namespace

void PluginEditor::buildUserGuidePaths()
{
    userGuidePaths = editormenu::userGuidePathsIn (PlatformServices::get().getDocumentsFolder());
}

void PluginEditor::showMenu()
{
    menu.clear();
    menu = editormenu::build (static_cast<int> (processor.readExtraSettingFromDefaultPreset (ids::glbl, ids::extraTag)));

    // The result arrives after the menu closed, when the editor may be gone.
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                        [self = juce::Component::SafePointer<PluginEditor> (this)] (int id)
                        {
                            if (self != nullptr)
                                self->handleMenuResult (id);
                        });
}

void PluginEditor::handleMenuResult (int id)
{
    if (id == editormenu::aboutId)
    {
        processor.updateAboutInfo();
        showAbout();
    }
    else if (const int guide = editormenu::userGuideIndexFor (id); guide >= 0)
    {
        openUserGuide (userGuidePaths[guide]);
    }
    else if (id == editormenu::setDefaultSizeId)
    {
        saveDefaultSize ((float) getWidth(), (float) getHeight());
        pluginGUI.storeWindowSize();
        processor.hostNudge = true;
    }
    else if (id == editormenu::showLabelsId)
    {
        editormenu::toggleShowLabels (processor);
        pluginGUI.reloadShowLabels();
    }
}

void PluginEditor::openUserGuide (const juce::String& path)
{
    if (! editormenu::isOpenableGuide (path))
    {
        showFileMissingWarning();
        return;
    }

    // Handed to the desktop's opener as a document: a guide is never run.
    PlatformServices::get().openDocument (juce::File (path));
}

void PluginEditor::showFileMissingWarning()
{
    juce::DialogWindow::LaunchOptions options;
    editormenu::fillFileMissingWarning (options);
    PlatformServices::get().launchDialog (options);
}

//==============================================================================
void PluginEditor::setMainControlsVisible (bool visible)
{
    for (auto* control : std::initializer_list<juce::Component*> { &menuButton, &pluginGUI, &irGraph,
                                                                   &plotterButton, &hpfPosButton })
        control->setVisible (visible);
}

void PluginEditor::showAbout()
{
    // The snapshot is taken in the editor's own coordinates, whatever its
    // position in the host's window.
    const auto area = getLocalBounds();
    const auto snapshot = createComponentSnapshot (area, true, 1.0f);

    versionWindow.setVisible (versionWindow.showRequested != 0);
    setMainControlsVisible (versionWindow.showRequested == 0);

    versionWindow.showRequested = 1;

    overlayImage = snapshot.createCopy();
    juce::ImageConvolutionKernel blur (blurKernelSize);
    blur.createGaussianBlur (blurRadius);
    blur.applyToImage (overlayImage, snapshot, area);
}

void PluginEditor::applyAboutRequest()
{
    auto& about = versionWindow;
    if (about.showRequested == about.appliedShowState)
        return;

    about.setVisible (about.showRequested != 0);
    setMainControlsVisible (about.showRequested == 0);
    about.appliedShowState = about.showRequested != 0 ? 1 : 0;
    repaint();
}

void PluginEditor::paintAboutBackdrop (juce::Graphics& g)
{
    if (versionWindow.showRequested == 0)
        return;

    if (overlayImage.isValid())
        g.drawImage (overlayImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

    g.setColour (overlayColour.withAlpha (veilOpacity));
    g.fillAll();
}

void PluginEditor::placeAboutBox()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    if (getWidth() > getHeight())
        versionWindow.setBounds ((int) (w * 0.25f), (int) (h * 0.25f), (int) (w * 0.5f), (int) (h * 0.5f));
    else
        versionWindow.setBounds (0, (int) (h * 0.25f), getWidth(), (int) (h * 0.5f));
}

void PluginEditor::dismissAbout()
{
    if (versionWindow.showRequested != 0 && ! versionWindow.link.isMouseOver (false))
        versionWindow.showRequested = 0;
}
