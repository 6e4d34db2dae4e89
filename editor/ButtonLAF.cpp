#include "ButtonLAF.h"

#include "ImageStrip.h"

#include <BinaryData.h>

namespace LAFs
{
namespace
{
struct StylePicture
{
    const char* data = nullptr;
    int size = 0;
    int frames = 2;
};

// The picture of each style; styles 0, 6, 7 and every other number have none
// and draw nothing.
StylePicture pictureOf (int style)
{
    using namespace BinaryData;
    switch (style)
    {
        case 1: return { ICON_Close_BTN_png, ICON_Close_BTN_pngSize };
        case 2: return { ICON_bypass_png, ICON_bypass_pngSize };
        case 3: return { ICON_phase_png, ICON_phase_pngSize };
        case 4: return { ICON_os_png, ICON_os_pngSize };
        case 5: return { ICON_dual_mono_png, ICON_dual_mono_pngSize };
        case 8: return { PCT_flt_hicut_png, PCT_flt_hicut_pngSize };
        case 9: return { PCT_flt_locut_png, PCT_flt_locut_pngSize };
        case 10: return { PCT_shelf_low_png, PCT_shelf_low_pngSize };
        case 11: return { PCT_shelf_high_png, PCT_shelf_high_pngSize };
        case 12: return { PCT_step_png, PCT_step_pngSize };
        case 13: return { LED_green_png, LED_green_pngSize };
        case 14: return { LED_blue_png, LED_blue_pngSize };
        case 15: return { ICON_Punch_png, ICON_Punch_pngSize };
        case 16: return { ICON_state_switch_png, ICON_state_switch_pngSize };
        case 17: return { ICON_state_copy_png, ICON_state_copy_pngSize, 4 };
        case 18: return { ICON_menu_png, ICON_menu_pngSize };
        case 19: return { ICON_08_save_png, ICON_08_save_pngSize };
        case 20: return { ICON_12_save_as_png, ICON_12_save_as_pngSize };
        case 21: return { ICON_arrow_LEFT_png, ICON_arrow_LEFT_pngSize };
        case 22: return { ICON_arrow_RIGHT_png, ICON_arrow_RIGHT_pngSize };
        case 23: return { S_button_png, S_button_pngSize };
        case 24: return { BTN_meter_mode_IN_png, BTN_meter_mode_IN_pngSize };
        case 25: return { BTN_meter_mode_OUT_png, BTN_meter_mode_OUT_pngSize };
        case 26: return { PCT_hpf_hammer_mode_png, PCT_hpf_hammer_mode_pngSize };
        case 27: return { Q_button_png, Q_button_pngSize };
        case 28: return { ICONX_freq_spec_png, ICONX_freq_spec_pngSize };
        default: return {};
    }
}

juce::Image frameOrNull (const juce::Array<juce::Image>& frames, int index)
{
    return juce::isPositiveAndBelow (index, frames.size()) ? frames.getReference (index) : juce::Image();
}
} // namespace

ButtonLAF::ButtonLAF (int styleToUse, bool shouldBlinkOnRelease, bool shouldBeMomentary)
    : style (styleToUse),
      blinkOnRelease (shouldBlinkOnRelease),
      momentaryOnRelease (shouldBeMomentary)
{
    loadStyleImage();
}

ButtonLAF::~ButtonLAF()
{
    stopTimer (momentaryTimerId);
    stopTimer (blinkTimerId);
    detachFromAll();
}

void ButtonLAF::loadStyleImage()
{
    const auto picture = pictureOf (style);
    if (picture.data != nullptr)
    {
        strip = loadEmbeddedImage (picture.data, picture.size);
        frameCount = picture.frames;
    }
    frames.addArray (cutFrames (strip, frameCount));
    applyFrames();
}

void ButtonLAF::applyFrames()
{
    offImage = frameOrNull (frames, 0);
    onImage = frameOrNull (frames, 1);
    restingOnFrame = 1;
}

void ButtonLAF::setGeometry (float newWidth, float newHeight, float newDrawWidth, float newDrawHeight,
                             float newCentreX, float newCentreY)
{
    width = newWidth;
    height = newHeight;
    centreX = newCentreX > 0.0f ? newCentreX : width / 2.0f;
    centreY = newCentreY > 0.0f ? newCentreY : height / 2.0f;

    // The picture width decides for both sides of the picture.
    if (newDrawWidth > 0.0f)
    {
        drawWidth = newDrawWidth;
        drawHeight = newDrawHeight;
    }
    else
    {
        drawWidth = width;
        drawHeight = height;
    }
    needsAttach = true;
}

void ButtonLAF::recutFrames (bool copyToA)
{
    if (style != copyStyle)
        return;

    const auto picture = pictureOf (copyStyle);
    strip = loadEmbeddedImage (picture.data, picture.size);
    frameCount = picture.frames;
    frames = cutFrames (strip, frameCount);

    restingOnFrame = copyToA ? 3 : 1;
    offImage = frameOrNull (frames, restingOnFrame - 1);
    onImage = frameOrNull (frames, restingOnFrame);
}

void ButtonLAF::setHoldOverlay (bool shouldShow)
{
    showHold = shouldShow;
}

void ButtonLAF::setMomentaryDelayMs (int milliseconds)
{
    momentaryDelayMs = juce::jmax (1, milliseconds);
}

void ButtonLAF::attachTo (juce::Button& button)
{
    attachedButton = &button;
    button.addMouseListener (this, true);
    button.addListener (this);

    registeredButtons.removeIf ([] (const auto& b) { return b == nullptr; });
    for (const auto& b : registeredButtons)
        if (b.getComponent() == &button)
            return;
    registeredButtons.add (&button);
}

void ButtonLAF::detachFromAll()
{
    for (auto& b : registeredButtons)
    {
        if (auto* button = b.getComponent())
        {
            button->removeMouseListener (this);
            button->removeListener (this);
        }
    }
    registeredButtons.clear();
    attachedButton = nullptr;
}

void ButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    if (needsAttach)
    {
        attachTo (button);
        needsAttach = false;
    }

    drawArea = { centreX - drawWidth / 2.0f, centreY - drawHeight / 2.0f, drawWidth, drawHeight };

    const auto& picture = button.getToggleState() ? onImage : offImage;
    if (picture.isValid())
        g.drawImage (picture, drawArea, juce::RectanglePlacement::stretchToFit);

    if (showHold && style == hpfPositionStyle)
    {
        holdImage = loadEmbeddedImage (BinaryData::PCT_hpf_hammer_mode_hold_png,
                                       BinaryData::PCT_hpf_hammer_mode_hold_pngSize);
        if (holdImage.isValid())
            g.drawImage (holdImage, drawArea, juce::RectanglePlacement::stretchToFit);
    }
}

void ButtonLAF::mouseUp (const juce::MouseEvent&)
{
    // The button's own click handling (the toggle) has already run.
    if (momentaryOnRelease)
        startTimer (momentaryTimerId, momentaryDelayMs);

    if (blinkOnRelease)
    {
        blinkPhase = true;
        startTimer (blinkTimerId, blinkPeriodMs);
    }
}

void ButtonLAF::timerCallback (int timerID)
{
    if (timerID == momentaryTimerId)
    {
        if (auto* button = attachedButton.getComponent())
            button->setToggleState (false, juce::dontSendNotification);
        stopTimer (momentaryTimerId);
        return;
    }

    if (timerID == blinkTimerId)
    {
        auto* button = attachedButton.getComponent();

        // Blinking lasts while the button is on: once it is off (or gone)
        // the on picture is put back and the timer stops.
        if (button == nullptr || ! button->getToggleState())
        {
            stopTimer (blinkTimerId);
            blinkPhase = true;
            onImage = frameOrNull (frames, restingOnFrame);
            if (button != nullptr && style != 0)
                button->repaint();
            return;
        }

        onImage = frameOrNull (frames, blinkPhase ? 0 : 1);
        blinkPhase = ! blinkPhase;
        if (style != 0)
            button->repaint();
    }
}

void ButtonLAF::buttonClicked (juce::Button*)
{
}
} // namespace LAFs
