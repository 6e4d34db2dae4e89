#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace LAFs
{
// Draws a toggle button as one picture of an embedded button strip, chosen
// by a style number: frame 0 while the button is off, frame 1 while it is on.
// One instance may draw several buttons of the same look.
//
// The instance also listens to the mouse of the button it draws (it attaches
// itself on the first draw after construction or after setGeometry) and can
// then make that button momentary (it switches itself off shortly after a
// release) and blink its on picture after a release.
//
// It removes itself from every button it attached to when it is destroyed,
// and tracks those buttons weakly, so either may go first.
class ButtonLAF : public juce::Component,
                  public juce::LookAndFeel_V4,
                  public juce::MultiTimer,
                  public juce::Button::Listener
{
public:
    enum TimerIds
    {
        momentaryTimerId = 3,
        blinkTimerId = 4
    };

    static constexpr int blinkPeriodMs = 500;
    static constexpr int defaultMomentaryDelayMs = 300;
    static constexpr int copyStyle = 17;
    static constexpr int hpfPositionStyle = 26;

    ButtonLAF (int style, bool blinkOnRelease, bool momentaryOnRelease);
    ~ButtonLAF() override;

    // Called by the placing code after it has set the button's bounds: the
    // button's size and an optional picture size and centre (0 or less asks
    // for the default: the whole button, centred). Re-arms the attach step.
    void setGeometry (float width, float height, float drawWidth, float drawHeight, float centreX, float centreY);

    // Style 17 only: cut the copy picture again and show the pair that copies
    // into A (frames 2 and 3) or into B (frames 0 and 1). Does not repaint.
    void recutFrames (bool copyToA);

    // Style 26 only: draw the hold picture over the button's picture.
    void setHoldOverlay (bool shouldShow);

    void setMomentaryDelayMs (int milliseconds);

    int getStyle() const noexcept { return style; }
    int getFrameCount() const noexcept { return frameCount; }
    const juce::Array<juce::Image>& getFrames() const noexcept { return frames; }
    const juce::Image& getOnImage() const noexcept { return onImage; }
    const juce::Image& getOffImage() const noexcept { return offImage; }
    juce::Rectangle<float> getDrawArea() const noexcept { return drawArea; }
    juce::Button* getAttachedButton() const noexcept { return attachedButton.getComponent(); }
    int getMomentaryDelayMs() const noexcept { return momentaryDelayMs; }
    bool isShowingHold() const noexcept { return showHold; }

    //==============================================================================
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    void mouseUp (const juce::MouseEvent& event) override;
    void timerCallback (int timerID) override;
    void buttonClicked (juce::Button* button) override;

private:
    void loadStyleImage();
    void applyFrames();
    void attachTo (juce::Button& button);
    void detachFromAll();

    int style;
    bool blinkPhase = true;
    bool blinkOnRelease;
    juce::Component::SafePointer<juce::Button> attachedButton;
    bool momentaryOnRelease;
    int frameCount = 2;
    juce::Array<juce::Image> frames;
    juce::Image strip;
    juce::Image onImage;
    juce::Image offImage;
    juce::Rectangle<float> drawArea;
    float width = 90.0f, height = 90.0f;
    float drawWidth = 0.0f, drawHeight = 0.0f;
    float centreX = 0.0f, centreY = 0.0f;
    bool needsAttach = true;
    int momentaryDelayMs = defaultMomentaryDelayMs;
    juce::Image holdImage;
    bool showHold = false;

    // The frame that is the on picture while nothing blinks (3 after a re-cut
    // that copies into A), and every button this instance registered with.
    int restingOnFrame = 1;
    juce::Array<juce::Component::SafePointer<juce::Button>> registeredButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonLAF)
};
} // namespace LAFs
