#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace LAFs
{
// Draws a rotary slider (knob, arc slider or three-way selector) as one frame
// of an embedded film strip, chosen by the slider's position, and styles its
// value text box: a small label under the control that fades in while the
// mouse is over the control and fades out after it has left.
//
// Arc styles have a lit and an unlit strip; setActive switches between them.
// Each slider gets its own instance. The instance attaches itself to its
// slider on the first draw (and again after setGeometry/setShowTextBox), as a
// slider, mouse and key listener. It tracks the slider and its text box
// weakly and removes itself from the slider when destroyed, so either may go
// first.
class SliderLAF : public juce::Component,
                  public juce::LookAndFeel_V4,
                  public juce::MultiTimer,
                  public juce::Label::Listener,
                  public juce::KeyListener,
                  public juce::Slider::Listener
{
public:
    enum TimerIds
    {
        fadeInTimerId = 0,
        fadeOutTimerId = 1,
        leaveCheckTimerId = 2
    };

    static constexpr int fadeInPeriodMs = 25;
    static constexpr int fadeOutPeriodMs = 50;
    static constexpr int leaveCheckPeriodMs = 50;

    explicit SliderLAF (int style);
    ~SliderLAF() override;

    // Chooses the lit (true) or unlit strip of an arc style and repaints.
    void setActive (bool shouldBeLit);

    // Gives the slider a value text box below it, or none.
    void setShowTextBox (bool shouldShow);

    // Called by the placing code after it has set the slider's bounds: the
    // slider's size and an optional picture size and centre (0 or less asks
    // for the default: the whole slider, centred). Re-arms the attach step.
    void setGeometry (float width, float height, float drawWidth, float drawHeight, float centreX, float centreY);

    int getStyle() const noexcept { return style; }
    bool isLit() const noexcept { return lit; }
    bool isShowingTextBox() const noexcept { return showTextBox; }
    int getFrameCount() const noexcept { return frameCount; }
    const juce::Array<juce::Image>& getFrames() const noexcept { return frames; }
    juce::Rectangle<float> getDrawArea() const noexcept { return drawArea; }
    juce::Label* getTextBox() const noexcept { return textBox.getComponent(); }
    juce::Slider* getAttachedSlider() const noexcept { return attachedSlider.getComponent(); }
    const juce::Font& getTextFont() const noexcept { return textFont; }

    // Vertical-centre factor of the picture and text-box offset factor of a style.
    static float centreFactorOf (int style);
    static float textOffsetFactorOf (int style);

    //==============================================================================
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    juce::Label* createSliderTextBox (juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;

    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    void timerCallback (int timerID) override;

    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

    void labelTextChanged (juce::Label* label) override;
    void editorShown (juce::Label* label, juce::TextEditor& editor) override;
    void editorHidden (juce::Label* label, juce::TextEditor& editor) override;
    void sliderValueChanged (juce::Slider* slider) override;

private:
    void loadStyleImage();
    void attachTo (juce::Slider& slider);
    void detach();
    void applyTextBoxStyle (juce::Slider& slider);
    void restartFadeIn();

    int style;
    bool lit = true;
    bool showTextBox = true;
    int frameCount = 100;
    juce::Array<juce::Image> frames;
    juce::Rectangle<float> drawArea;
    float width = 90.0f, height = 90.0f;
    float drawWidth = 0.0f, drawHeight = 0.0f;
    float centreX = 0.0f, centreY = 0.0f;
    bool needsAttach = true;
    juce::Component::SafePointer<juce::Label> textBox;
    juce::Component::SafePointer<juce::Slider> attachedSlider;
    juce::Font textFont { juce::FontOptions (17.0f) };

    // The slider this instance registered with (at most one at a time).
    juce::Component::SafePointer<juce::Slider> registeredSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderLAF)
};
} // namespace LAFs
