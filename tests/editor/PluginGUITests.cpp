/*
 * Checks the control strip inside the editor: where its controls sit, which parameter they move,
 * and how they react to ticks, keys, mouse events and stored settings. Two tables pair a control
 * with its place or its parameter and reach it through a function, so that tests can walk them on
 * whichever editor is currently open. Much of the strip's state is refreshed by its timers, so the
 * usual path is to change a control or parameter, call tickStrip or tick, and then read the
 * result. Clicks made with triggerClick are posted and need the message loop to run first. Held
 * keys are global state and must be released before a test ends.
 */
#include "EditorTestSupport.h"
#include "Identifiers.h"
#include "StepTables.h"
#include "ProcessorTestAccess.h"

#include "BareXServer.h"

#include <functional>

namespace
{
using ControlStrip = EditorFixture;

using ControlOf = std::function<juce::Component& (PluginGUI&)>;

// One row of the place table. The control is kept as a function and not as a pointer, because the
// table outlives the editors and each test opens a new one.
struct PlacedControl
{
    // Used in failure messages only; it need not match the component's own name.
    const char* name;
    ControlOf control;
    juce::Rectangle<int> grid;  // design-grid units (480 x 1378)
};

// The control table's places, as the faceplate artwork expects them.
const std::vector<PlacedControl>& placedControls()
{
    // Built once, on the first call. The lambdas spell out the return type because a deduced one
    // would be a value, and a component cannot be copied. A band's stepped slider shares the exact
    // place of its frequency knob, and its three type areas divide the type slider: for HB, 278 +
    // 120 and 360 + 38 both end at 398.
    static const std::vector<PlacedControl> table {
        { "Mix", [] (PluginGUI& g) -> juce::Component& { return g.mix; }, { 408, 68, 70, 70 } },
        { "LP Freq", [] (PluginGUI& g) -> juce::Component& { return g.lpFreq; }, { 76, 164, 119, 194 } },
        { "LP SW", [] (PluginGUI& g) -> juce::Component& { return g.lpSwitch; }, { 101, 136, 65, 38 } },
        { "HB SW", [] (PluginGUI& g) -> juce::Component& { return g.hb.bandSwitch; }, { 174, 130, 120, 54 } },
        { "HB Gain", [] (PluginGUI& g) -> juce::Component& { return g.hb.gain; }, { 284, 165, 119, 194 } },
        { "HB Freq", [] (PluginGUI& g) -> juce::Component& { return g.hb.frequency; }, { 175, 187, 129, 160 } },
        { "HB stepped", [] (PluginGUI& g) -> juce::Component& { return g.hb.stepped; }, { 175, 187, 129, 160 } },
        { "HB Type", [] (PluginGUI& g) -> juce::Component& { return g.hb.type; }, { 278, 133, 120, 42 } },
        { "HB Step SW", [] (PluginGUI& g) -> juce::Component& { return g.hb.stepToggle; }, { 376, 235, 45, 45 } },
        { "HB area 0", [] (PluginGUI& g) -> juce::Component& { return g.hb.typeAreas[0]; }, { 278, 133, 45, 42 } },
        { "HB area 1", [] (PluginGUI& g) -> juce::Component& { return g.hb.typeAreas[1]; }, { 323, 133, 38, 42 } },
        { "HB area 2", [] (PluginGUI& g) -> juce::Component& { return g.hb.typeAreas[2]; }, { 360, 133, 38, 42 } },
        { "Voicing", [] (PluginGUI& g) -> juce::Component& { return g.voicing; }, { 35, 405, 100, 125 } },
        { "HMB SW", [] (PluginGUI& g) -> juce::Component& { return g.hmb.bandSwitch; }, { 168, 341, 120, 54 } },
        { "HMB Gain", [] (PluginGUI& g) -> juce::Component& { return g.hmb.gain; }, { 292, 381, 121, 203 } },
        { "HMB Freq", [] (PluginGUI& g) -> juce::Component& { return g.hmb.frequency; }, { 168, 398, 143, 176 } },
        { "HMB stepped", [] (PluginGUI& g) -> juce::Component& { return g.hmb.stepped; }, { 168, 398, 143, 176 } },
        { "HMB Type", [] (PluginGUI& g) -> juce::Component& { return g.hmb.type; }, { 282, 346, 120, 42 } },
        { "HMB Step SW", [] (PluginGUI& g) -> juce::Component& { return g.hmb.stepToggle; }, { 384, 452, 45, 45 } },
        { "HMB area 0", [] (PluginGUI& g) -> juce::Component& { return g.hmb.typeAreas[0]; }, { 282, 346, 45, 42 } },
        { "HMB area 1", [] (PluginGUI& g) -> juce::Component& { return g.hmb.typeAreas[1]; }, { 327, 346, 38, 42 } },
        { "HMB area 2", [] (PluginGUI& g) -> juce::Component& { return g.hmb.typeAreas[2]; }, { 364, 346, 38, 42 } },
        { "Main Out", [] (PluginGUI& g) -> juce::Component& { return g.mainOut; }, { 35, 543, 100, 125 } },
        { "level readouts", [] (PluginGUI& g) -> juce::Component& { return g.ioMeter; }, { 50, 685, 70, 105 } },
        { "meter IN", [] (PluginGUI& g) -> juce::Component& { return g.meterIn; }, { 50, 731, 69, 53 } },
        { "meter OUT", [] (PluginGUI& g) -> juce::Component& { return g.meterOut; }, { 50, 667, 69, 53 } },
        { "LMB SW", [] (PluginGUI& g) -> juce::Component& { return g.lmb.bandSwitch; }, { 165, 564, 120, 54 } },
        { "LMB Gain", [] (PluginGUI& g) -> juce::Component& { return g.lmb.gain; }, { 303, 605, 119, 214 } },
        { "LMB Freq", [] (PluginGUI& g) -> juce::Component& { return g.lmb.frequency; }, { 162, 623, 155, 192 } },
        { "LMB stepped", [] (PluginGUI& g) -> juce::Component& { return g.lmb.stepped; }, { 162, 623, 155, 192 } },
        { "LMB Type", [] (PluginGUI& g) -> juce::Component& { return g.lmb.type; }, { 288, 569, 120, 42 } },
        { "LMB Step SW", [] (PluginGUI& g) -> juce::Component& { return g.lmb.stepToggle; }, { 396, 683, 45, 45 } },
        { "LMB area 0", [] (PluginGUI& g) -> juce::Component& { return g.lmb.typeAreas[0]; }, { 288, 569, 45, 42 } },
        { "LMB area 1", [] (PluginGUI& g) -> juce::Component& { return g.lmb.typeAreas[1]; }, { 333, 569, 38, 42 } },
        { "LMB area 2", [] (PluginGUI& g) -> juce::Component& { return g.lmb.typeAreas[2]; }, { 370, 569, 38, 42 } },
        { "HP SW", [] (PluginGUI& g) -> juce::Component& { return g.hpSwitch; }, { 85, 810, 65, 38 } },
        { "HP Freq", [] (PluginGUI& g) -> juce::Component& { return g.hpFreq; }, { 43, 838, 124, 236 } },
        { "LB SW", [] (PluginGUI& g) -> juce::Component& { return g.lb.bandSwitch; }, { 178, 803, 120, 54 } },
        { "LB Gain", [] (PluginGUI& g) -> juce::Component& { return g.lb.gain; }, { 312, 843, 124, 236 } },
        { "LB Freq", [] (PluginGUI& g) -> juce::Component& { return g.lb.frequency; }, { 151, 861, 177, 219 } },
        { "LB stepped", [] (PluginGUI& g) -> juce::Component& { return g.lb.stepped; }, { 151, 861, 177, 219 } },
        { "LB Type", [] (PluginGUI& g) -> juce::Component& { return g.lb.type; }, { 293, 808, 120, 42 } },
        { "LB Step SW", [] (PluginGUI& g) -> juce::Component& { return g.lb.stepToggle; }, { 410, 931, 45, 45 } },
        { "Tremor Gain", [] (PluginGUI& g) -> juce::Component& { return g.tremor; }, { 128, 1041, 214, 135 } },
        { "LB area 0", [] (PluginGUI& g) -> juce::Component& { return g.lb.typeAreas[0]; }, { 293, 808, 45, 42 } },
        { "LB area 1", [] (PluginGUI& g) -> juce::Component& { return g.lb.typeAreas[1]; }, { 338, 808, 38, 42 } },
        { "LB area 2", [] (PluginGUI& g) -> juce::Component& { return g.lb.typeAreas[2]; }, { 374, 808, 38, 42 } },
        { "LS Gain", [] (PluginGUI& g) -> juce::Component& { return g.lsGain; }, { 14, 1160, 109, 161 } },
        { "LS Freq", [] (PluginGUI& g) -> juce::Component& { return g.lsFreq; }, { 106, 1179, 105, 140 } },
        { "LS SW", [] (PluginGUI& g) -> juce::Component& { return g.lsSwitch; }, { 43, 1132, 160, 38 } },
        { "HS Freq", [] (PluginGUI& g) -> juce::Component& { return g.hsFreq; }, { 269, 1179, 104, 140 } },
        { "HS Gain", [] (PluginGUI& g) -> juce::Component& { return g.hsGain; }, { 357, 1160, 109, 161 } },
        { "HS SW", [] (PluginGUI& g) -> juce::Component& { return g.hsSwitch; }, { 279, 1133, 160, 38 } },
        { "Bypass", [] (PluginGUI& g) -> juce::Component& { return g.bypass; }, { 7, 1334, 45, 38 } },
        { "Polarity", [] (PluginGUI& g) -> juce::Component& { return g.polarity; }, { 56, 1334, 45, 38 } },
        { "OS", [] (PluginGUI& g) -> juce::Component& { return g.os; }, { 105, 1334, 45, 38 } },
        { "Hammer SW", [] (PluginGUI& g) -> juce::Component& { return g.hammer; }, { 154, 1334, 45, 38 } },
        { "Dual Mono", [] (PluginGUI& g) -> juce::Component& { return g.dualMono; }, { 203, 1334, 45, 38 } },
        { "A/B switch", [] (PluginGUI& g) -> juce::Component& { return g.abSwitch; }, { 255, 1334, 80, 38 } },
        { "A/B copy", [] (PluginGUI& g) -> juce::Component& { return g.abCopy; }, { 340, 1334, 56, 38 } },
        { "store size", [] (PluginGUI& g) -> juce::Component& { return g.storeSize; }, { 410, 1334, 79, 38 } },
    };
    return table;
}

// Position and size are halved one by one and cut to whole pixels, so the right edge is not half
// of the old right edge: x 101 and width 65 become 50 and 32, which ends at 82 and not at 83.
juce::Rectangle<int> halved (juce::Rectangle<int> grid)
{
    const auto half = [] (int v) { return (int) ((float) v * 0.5f); };
    return { half (grid.getX()), half (grid.getY()), half (grid.getWidth()), half (grid.getHeight()) };
}

// Every attached control with its parameter.
struct AttachedControl
{
    // A reference, so the string it is bound to has to live as long as the static table.
    const juce::String& id;
    ControlOf control;
};

const std::vector<AttachedControl>& attachedControls()
{
    // The stepped sliders are absent here: they act on the parameter through their band's
    // frequency knob and have no row of their own.
    static const std::vector<AttachedControl> table {
        { ids::infodump, [] (PluginGUI& g) -> juce::Component& { return g.dumpInfo; } },
        { ids::bypass, [] (PluginGUI& g) -> juce::Component& { return g.bypass; } },
        { ids::polarity, [] (PluginGUI& g) -> juce::Component& { return g.polarity; } },
        { ids::os, [] (PluginGUI& g) -> juce::Component& { return g.os; } },
        { ids::eq1act, [] (PluginGUI& g) -> juce::Component& { return g.lb.bandSwitch; } },
        { ids::eq2act, [] (PluginGUI& g) -> juce::Component& { return g.lmb.bandSwitch; } },
        { ids::eq3act, [] (PluginGUI& g) -> juce::Component& { return g.hmb.bandSwitch; } },
        { ids::eq4act, [] (PluginGUI& g) -> juce::Component& { return g.hb.bandSwitch; } },
        { ids::lbstp, [] (PluginGUI& g) -> juce::Component& { return g.lb.stepToggle; } },
        { ids::lmbstp, [] (PluginGUI& g) -> juce::Component& { return g.lmb.stepToggle; } },
        { ids::mhbstp, [] (PluginGUI& g) -> juce::Component& { return g.hmb.stepToggle; } },
        { ids::hbstp, [] (PluginGUI& g) -> juce::Component& { return g.hb.stepToggle; } },
        { ids::eq1freq, [] (PluginGUI& g) -> juce::Component& { return g.lb.frequency; } },
        { ids::eq2freq, [] (PluginGUI& g) -> juce::Component& { return g.lmb.frequency; } },
        { ids::eq3freq, [] (PluginGUI& g) -> juce::Component& { return g.hmb.frequency; } },
        { ids::eq4freq, [] (PluginGUI& g) -> juce::Component& { return g.hb.frequency; } },
        { ids::eq1gain, [] (PluginGUI& g) -> juce::Component& { return g.lb.gain; } },
        { ids::eq2gain, [] (PluginGUI& g) -> juce::Component& { return g.lmb.gain; } },
        { ids::eq3gain, [] (PluginGUI& g) -> juce::Component& { return g.hmb.gain; } },
        { ids::eq4gain, [] (PluginGUI& g) -> juce::Component& { return g.hb.gain; } },
        { ids::hammeractv, [] (PluginGUI& g) -> juce::Component& { return g.hammer; } },
        { ids::voicing, [] (PluginGUI& g) -> juce::Component& { return g.voicing; } },
        { ids::hpactv, [] (PluginGUI& g) -> juce::Component& { return g.hpSwitch; } },
        { ids::hpf, [] (PluginGUI& g) -> juce::Component& { return g.hpFreq; } },
        { ids::lpactv, [] (PluginGUI& g) -> juce::Component& { return g.lpSwitch; } },
        { ids::lpf, [] (PluginGUI& g) -> juce::Component& { return g.lpFreq; } },
        { ids::trgain, [] (PluginGUI& g) -> juce::Component& { return g.tremor; } },
        { ids::outgain, [] (PluginGUI& g) -> juce::Component& { return g.mainOut; } },
        { ids::lbtype, [] (PluginGUI& g) -> juce::Component& { return g.lb.type; } },
        { ids::lmbtype, [] (PluginGUI& g) -> juce::Component& { return g.lmb.type; } },
        { ids::mhbtype, [] (PluginGUI& g) -> juce::Component& { return g.hmb.type; } },
        { ids::hbtype, [] (PluginGUI& g) -> juce::Component& { return g.hb.type; } },
        { ids::lsactv, [] (PluginGUI& g) -> juce::Component& { return g.lsSwitch; } },
        { ids::lsfreq, [] (PluginGUI& g) -> juce::Component& { return g.lsFreq; } },
        { ids::lsgain, [] (PluginGUI& g) -> juce::Component& { return g.lsGain; } },
        { ids::hsactv, [] (PluginGUI& g) -> juce::Component& { return g.hsSwitch; } },
        { ids::hsfreq, [] (PluginGUI& g) -> juce::Component& { return g.hsFreq; } },
        { ids::hsgain, [] (PluginGUI& g) -> juce::Component& { return g.hsGain; } },
        { ids::mix, [] (PluginGUI& g) -> juce::Component& { return g.mix; } },
        { ids::dualmono, [] (PluginGUI& g) -> juce::Component& { return g.dualMono; } },
    };
    return table;
}

// Replaces JUCE's global modifier state. It stays in force until the next call, also beyond the
// end of a test, so a test that holds keys has to call this with an empty value afterwards.
void holdKeys (juce::ModifierKeys keys)
{
    juce::ModifierKeys::currentModifiers = keys;
}

const auto ctrlAlt = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);

//==============================================================================
TEST_F (ControlStrip, EveryControlSitsOnTheDesignGridAtOneAndTwiceTheDesignSize)
{
    auto& editor = openEditor();
    auto& gui = editor.pluginGUI;

    for (int scale : { 1, 2 })
    {
        editor.setSize (240 * scale, 689 * scale);
        // Stops the test here if the strip does not fill the window, since nearly every row below
        // would then fail for the same reason.
        ASSERT_EQ (gui.getBounds(), juce::Rectangle<int> (0, 0, 240 * scale, 689 * scale));

        for (const auto& row : placedControls())
        {
            // At twice the design size one grid unit is one pixel; at the design size two units
            // share a pixel.
            const auto expected = scale == 1 ? halved (row.grid) : row.grid;
            EXPECT_EQ (row.control (gui).getBounds(), expected) << row.name << " at " << scale << "x";
            // Bounds are relative to the parent, so equal numbers mean the right place only while
            // the strip itself is the parent.
            EXPECT_EQ (row.control (gui).getParentComponent(), &gui) << row.name;
        }

        // The editor's own buttons, on the doubled grid of the whole window.
        const auto onEditorGrid = [scale] (int x, int y, int w, int h)
        {
            // With the panel closed the strip and the window have the same size, so the editor's
            // buttons can use the same grid and the same halving.
            const auto r = juce::Rectangle<int> (x, y, w, h);
            return scale == 1 ? halved (r) : r;
        };
        EXPECT_EQ (editor.menuButton.getBounds(), onEditorGrid (426, 5, 46, 38));
        EXPECT_EQ (editor.hpfPosButton.getBounds(), onEditorGrid (19, 911, 56, 84));
        EXPECT_EQ (editor.plotterButton.getBounds(), onEditorGrid (454, 150, 26, 82));
    }

    // Every row of the table has a place, and nothing else of the strip does.
    EXPECT_EQ (gui.getRows().size(), placedControls().size());
    EXPECT_TRUE (gui.dumpInfo.getBounds().isEmpty());
}

// Sizes between the whole scales, where a grid value lands exactly on a
// pixel: the place is the grid rectangle times the size, rounded down.
TEST_F (ControlStrip, ControlsLandOnTheirPixelAtEverySize)
{
    auto& editor = openEditor();
    auto& gui = editor.pluginGUI;
    // Works in whole numbers, multiplying before dividing, so exact results stay exact. A width of
    // 120 units at 252 pixels gives 120 * 252 / 480 = 63; a floating-point product slightly below
    // 63 would be cut to 62. The 64-bit type keeps the product from overflowing.
    const auto scaled = [] (juce::Rectangle<int> grid, int width, int height, int gridWidth)
    {
        const auto x = [&] (int v) { return (int) ((juce::int64) v * width / gridWidth); };
        const auto y = [&] (int v) { return (int) ((juce::int64) v * height / 1378); };
        return juce::Rectangle<int> (x (grid.getX()), y (grid.getY()), x (grid.getWidth()), y (grid.getHeight()));
    };

    for (const auto& size : { juce::Point<int> (252, 741), juce::Point<int> (280, 780), juce::Point<int> (312, 896),
                              juce::Point<int> (500, 1435) })
    {
        editor.setSize (size.x, size.y);
        ASSERT_EQ (gui.getBounds(), juce::Rectangle<int> (0, 0, size.x, size.y));
        for (const auto& row : placedControls())
            EXPECT_EQ (row.control (gui).getBounds(), scaled (row.grid, size.x, size.y, 480))
                << row.name << " at " << size.x << " x " << size.y;
        // The preset bar is not in the place table, so it is checked separately, like the editor's
        // three buttons.
        EXPECT_EQ (gui.presetBar.getBounds(), scaled ({ 0, 5, 400, 38 }, size.x, size.y, 480));
        EXPECT_EQ (editor.menuButton.getBounds(), scaled ({ 426, 5, 46, 38 }, size.x, size.y, 480));
        EXPECT_EQ (editor.hpfPosButton.getBounds(), scaled ({ 19, 911, 56, 84 }, size.x, size.y, 480));
        EXPECT_EQ (editor.plotterButton.getBounds(), scaled ({ 454, 150, 26, 82 }, size.x, size.y, 480));
    }
}

TEST_F (ControlStrip, LaterRowsLieAboveEarlierOnes)
{
    auto& gui = openEditor().pluginGUI;
    for (auto* band : { &gui.hb, &gui.hmb, &gui.lmb, &gui.lb })
    {
        // JUCE draws children with a higher index in front and offers them the mouse first. The
        // stepped slider has the same bounds as the knob, so below it the slider would never get a
        // click.
        EXPECT_GT (gui.getIndexOfChildComponent (&band->stepped), gui.getIndexOfChildComponent (&band->frequency));
        // The same holds for the click areas, which lie inside the bounds of the type slider.
        EXPECT_GT (gui.getIndexOfChildComponent (&band->typeAreas[0]), gui.getIndexOfChildComponent (&band->type));
    }
}

TEST_F (ControlStrip, DragSensitivityAndHitShapesFollowTheSize)
{
    auto& editor = openEditor();
    auto& gui = editor.pluginGUI;

    // factor is multiplied by the slider's height in pixels to give the drag distance for the full
    // range.
    struct Case { MSlider* slider; float factor; int hitShape; };
    const Case cases[] = {
        { &gui.lb.frequency, 2.0f, MSlider::circle }, { &gui.lb.stepped, 2.0f, MSlider::circle },
        { &gui.lsFreq, 2.0f, MSlider::circle }, { &gui.voicing, 3.0f, MSlider::circle },
        { &gui.mix, 3.0f, MSlider::circle }, { &gui.hpFreq, 1.0f, MSlider::curveBand },
        { &gui.lb.gain, 1.0f, MSlider::curveBand }, { &gui.tremor, 1.0f, MSlider::curveBand },
        { &gui.lb.type, 1.0f, MSlider::wholeBounds }, { &gui.hsGain, 1.0f, MSlider::wholeBounds },
    };

    for (int scale : { 1, 2 })
    {
        editor.setSize (240 * scale, 689 * scale);
        for (const auto& c : cases)
        {
            // Follows the current height, so it has to be set anew at each resize. Mix is 35
            // pixels high at the design size, giving 3 * 35 = 105, and 70 pixels high at twice the
            // size, giving 210.
            EXPECT_EQ (c.slider->getMouseDragSensitivity(), (int) (c.factor * (float) c.slider->getHeight()))
                << c.slider->getName();
            EXPECT_EQ (c.slider->hitShape, c.hitShape) << c.slider->getName();
        }
    }

    EXPECT_EQ (gui.tremor.curveVariant, 2);
    EXPECT_EQ (gui.lb.gain.curveVariant, 1);
    EXPECT_EQ (gui.lpFreq.curveVariant, 0);
    EXPECT_FLOAT_EQ (gui.mix.circleRadius, 0.6f);
    EXPECT_EQ (gui.hb.bandSwitch.hitArea, juce::Rectangle<float> (0.1f, 0.2f, 0.7f, 0.6f));
    EXPECT_EQ (gui.lmb.bandSwitch.hitArea, juce::Rectangle<float> (0.1f, 0.2f, 0.83f, 0.6f));
    EXPECT_EQ (gui.bypass.hitArea, juce::Rectangle<float> (0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ (gui.hb.gain.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (gui.tremor.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
}

TEST_F (ControlStrip, EveryAttachmentMovesItsParameterAndFollowsAutomation)
{
    auto& gui = openEditor().pluginGUI;
    // Guards against a row dropping out of the table, which would silently shorten the loop.
    ASSERT_EQ (attachedControls().size(), 40u);

    for (const auto& row : attachedControls())
    {
        SCOPED_TRACE (row.id.toStdString());
        auto& param = parameter (row.id);
        auto& component = row.control (gui);

        // The table hands out plain components, so the cast decides how the control is driven:
        // buttons by their toggle state, sliders by their value.
        if (auto* button = dynamic_cast<juce::Button*> (&component))
        {
            const bool before = raw (row.id) >= 0.5f;
            // First direction, control to parameter. The opposite of the present state is set
            // because setting the same state again would send no notification.
            button->setToggleState (! before, juce::sendNotificationSync);
            EXPECT_EQ (raw (row.id) >= 0.5f, ! before);

            // Second direction, parameter to control. It also puts the parameter back to its first
            // state, so the rows that follow start with this switch as they found it.
            param.setValueNotifyingHost (before ? 1.0f : 0.0f);
            EXPECT_EQ (button->getToggleState(), before);
        }
        else if (auto* slider = dynamic_cast<juce::Slider*> (&component))
        {
            // Slider and raw value use the parameter's own units, while the host side uses 0 to 1,
            // hence the conversion.
            const auto target = param.convertFrom0to1 (0.75f);
            slider->setValue (target, juce::sendNotificationSync);
            // The tolerance is a thousandth of the parameter's range, so it suits wide and narrow
            // ranges alike: a range of 100 allows 0.1.
            EXPECT_NEAR (raw (row.id), target, 1e-3f * (param.getNormalisableRange().getRange().getLength()));

            // Far from the 0.75 set before, so a slider that did not follow would be clearly off.
            param.setValueNotifyingHost (0.25f);
            EXPECT_NEAR (slider->getValue(), param.convertFrom0to1 (0.25f),
                         1e-3f * (param.getNormalisableRange().getRange().getLength()));
        }
        else
        {
            ADD_FAILURE() << "not a control";
        }
    }
}

TEST_F (ControlStrip, HostLearnsTheParameterUnderEveryControl)
{
    auto& editor = openEditor();
    auto& gui = editor.pluginGUI;

    // Named controls answer with their parameter; the GUI-only ones, the
    // nameless switches and the editor's own widgets with -1.
    int named = 0;
    for (const auto& row : gui.getRows())
    {
        const auto index = editor.getControlParameterIndex (*row.component);
        // A component counts as named when its name is a parameter ID. The lookup gives null for
        // any other name, and the expected index is then -1.
        if (auto* p = processor->apvts.getParameter (row.component->getName()))
        {
            EXPECT_EQ (index, p->getParameterIndex()) << row.component->getName();
            ++named;
        }
        else
        {
            EXPECT_EQ (index, -1) << row.component->getName();
        }
    }
    EXPECT_EQ (named, 25);  // 22 attached sliders + Bypass, Polarity, OS

    struct Case { juce::Component* component; int index; };
    // Fixed numbers and not looked-up ones, so a change in the order of the parameters shows up
    // here even though the loop above would still agree with itself.
    const Case cases[] = {
        { &gui.bypass, 1 }, { &gui.polarity, 2 }, { &gui.os, 3 }, { &gui.lb.frequency, 12 },
        { &gui.mix, 38 }, { &gui.lb.bandSwitch, -1 }, { &gui.lb.stepped, -1 }, { &editor.rangeSlider, -1 },
        { &editor.menuButton, -1 }, { &editor.irGraph, -1 }, { &editor.hpfPosButton, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (editor.getControlParameterIndex (*c.component), c.index) << c.component->getName();
}

TEST_F (ControlStrip, StateSlotsSwitchAndCopyRoundTrip)
{
    auto& gui = openEditor().pluginGUI;
    auto& mix = parameter (ids::mix);

    // A change in slot A survives a trip to B and back.
    gui.mix.setValue (40.0, juce::sendNotificationSync);
    gui.abSwitch.setToggleState (true, juce::sendNotificationSync);
    // The flag is 0 while slot A is active and 1 while slot B is.
    EXPECT_EQ (processor->stateSlotFlag, 1);
    EXPECT_NEAR (mix.convertFrom0to1 (mix.getValue()), 0.0f, 1e-3f);  // slot B holds the start state
    gui.abSwitch.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (processor->stateSlotFlag, 0);
    EXPECT_NEAR (raw (ids::mix), 40.0f, 1e-3f);

    // Copy while on A puts the current state into B.
    gui.mix.setValue (70.0, juce::sendNotificationSync);
    // The copy button acts on a change of its toggle state in either direction, so the state is
    // flipped instead of being set to a fixed value.
    gui.abCopy.setToggleState (! gui.abCopy.getToggleState(), juce::sendNotificationSync);
    EXPECT_EQ (processor->stateSlotFlag, 0);
    // Changed after the copy, so the two slots now differ: B must show the copied 70, and A must
    // come back with 10.
    gui.mix.setValue (10.0, juce::sendNotificationSync);
    gui.abSwitch.setToggleState (true, juce::sendNotificationSync);
    EXPECT_NEAR (raw (ids::mix), 70.0f, 1e-3f);
    gui.abSwitch.setToggleState (false, juce::sendNotificationSync);
    EXPECT_NEAR (raw (ids::mix), 10.0f, 1e-3f);

    // A reopened editor shows the active slot.
    gui.abSwitch.setToggleState (true, juce::sendNotificationSync);
    closeEditor();
    // The strip is fetched again here because gui belonged to the editor that was just closed.
    EXPECT_TRUE (openEditor().pluginGUI.abSwitch.getToggleState());
}

TEST_F (ControlStrip, CtrlAltSwitchesTheGroupUnderTheMouseOffUntilReleased)
{
    if (! canOpenXDisplay())
        GTEST_SKIP() << "needs an X display: this test moves the real mouse pointer";

    auto& editor = openEditor();
    auto& gui = editor.pluginGUI;
    // Puts the window at a known place, as the pointer is moved in screen coordinates derived from
    // it.
    editor.setTopLeftPosition (0, 0);

    // Members of a group may share a name, so each name is kept once.
    const auto names = [] (const PluginGUI::Group& group)
    {
        juce::StringArray n;
        for (auto* c : group)
            n.addIfNotAlreadyThere (c->getName());
        return n;
    };
    // True only if each name has the expected state in both the main chain and the graph's filter
    // chain. With false as the second argument it therefore means that all of them are off, not
    // merely that one is.
    const auto allActive = [this] (const juce::StringArray& n, bool expected)
    {
        for (const auto& name : n)
        {
            if (processor->mainChain.isControlActive (name) != expected || internals (*processor).iirChain.isControlActive (name) != expected)
                return false;
        }
        return true;
    };

    ASSERT_EQ (gui.getGroups().size(), 11u);
    for (const auto& group : gui.getGroups())
    {
        const auto n = names (group);
        SCOPED_TRACE (n.joinIntoString (", ").toStdString());
        // The third member serves as the target, so a group needs at least three members.
        auto* target = group[2];
        auto centre = gui.getLocalPoint (target, target->getLocalBounds().getCentre());
        // Inside the group's own bounds, away from any other group.
        juce::Desktop::setMousePosition (gui.localPointToGlobal (centre));
        // Gives the pointer's new position time to arrive before it is read back.
        pump (20);
        // If the pointer did not get there, the key checks below would say nothing about this
        // group.
        ASSERT_TRUE (target->getBounds().contains (gui.getMouseXYRelative()));

        holdKeys (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
        tickStrip();
        EXPECT_TRUE (allActive (n, true)) << "Ctrl alone does nothing";

        holdKeys (ctrlAlt);
        tickStrip();
        EXPECT_TRUE (allActive (n, false));
        for (auto* c : group)
        {
            // JUCE keeps a component's alpha in eight bits, so 0.5 does not come back exactly; 1.0
            // further down does.
            EXPECT_NEAR (c->getAlpha(), 0.5f, 0.01f);
            EXPECT_FALSE (c->isEnabled());
        }

        // The release is noticed at the next tick, like the press. It also makes the next group
        // start switched on.
        holdKeys ({});
        tickStrip();
        EXPECT_TRUE (allActive (n, true));
        for (auto* c : group)
        {
            EXPECT_FLOAT_EQ (c->getAlpha(), 1.0f);
            EXPECT_TRUE (c->isEnabled());
        }
    }
}

TEST_F (ControlStrip, ClosingTheEditorSwitchesHeldGroupsBackOn)
{
    if (! canOpenXDisplay())
        GTEST_SKIP() << "needs an X display: this test moves the real mouse pointer";

    auto& editor = openEditor();
    auto& gui = editor.pluginGUI;
    editor.setTopLeftPosition (0, 0);
    // The bounds of the gain slider are already in the strip's coordinates, so their centre
    // converts straight to the screen.
    juce::Desktop::setMousePosition (gui.localPointToGlobal (gui.hb.gain.getBounds().getCentre()));
    pump (20);

    holdKeys (ctrlAlt);
    tickStrip();
    // Confirms that the group really is off in both chains; otherwise the checks after closing
    // would hold without anything being restored.
    ASSERT_FALSE (processor->mainChain.isControlActive (ids::eq4gain));
    ASSERT_FALSE (internals (*processor).iirChain.isControlActive (ids::eq4freq));

    // Closed with the keys still held and without another tick, so the controls can only have been
    // switched back on by the closing itself.
    closeEditor();
    holdKeys ({});
    // The group covers the stepped frequency as well as the gain and the continuous frequency, and
    // each has to be back in both chains.
    for (const auto& id : { ids::eq4gain, ids::eq4freq, ids::eq4stpfreq })
    {
        EXPECT_TRUE (processor->mainChain.isControlActive (id)) << id;
        EXPECT_TRUE (internals (*processor).iirChain.isControlActive (id)) << id;
    }
}

TEST_F (ControlStrip, SteppedFrequenciesSnapToTheNominalTables)
{
    auto& gui = openEditor().pluginGUI;
    tickStrip();  // the first tick enters step mode (all step toggles start on)

    // steps is the expected number of table entries, written out here so that a table of the wrong
    // length is noticed.
    struct BandCase { PluginGUI::Band* band; int tableIndex; const juce::String& frequencyId; int steps; };
    const BandCase bands[] = {
        { &gui.lb, 0, ids::eq1freq, 14 }, { &gui.lmb, 1, ids::eq2freq, 14 }, { &gui.hmb, 2, ids::eq3freq, 10 },
        { &gui.hb, 3, ids::eq4freq, 9 },
    };

    for (const auto& b : bands)
    {
        const auto& nominal = tables::band (b.tableIndex).nominal;
        SCOPED_TRACE (b.frequencyId.toStdString());
        ASSERT_TRUE (b.band->stepToggle.getToggleState());
        EXPECT_TRUE (b.band->stepped.isVisible());
        // The stepped slider's value is an index into the table, so 14 entries give a range of 0
        // to 13.
        EXPECT_EQ ((int) b.band->stepped.getMaximum(), nominal.size() - 1);
        EXPECT_EQ (nominal.size(), b.steps);
        // Compares addresses: the band has to use the shared table itself, not a copy with equal
        // contents.
        EXPECT_EQ (&b.band->nominal, &nominal);

        // Every step of the stepped slider lands the knob, and the
        // parameter, on that table entry.
        for (int i = 0; i < nominal.size(); ++i)
        {
            b.band->stepped.setValue (i, juce::sendNotificationSync);
            // The step reaches the knob and its parameter by way of the message loop, so it has to
            // run before the value is read.
            pump (5);
            EXPECT_NEAR (raw (b.frequencyId), nominal[i], 0.5f) << i;
        }

        // Midway between two entries: the lower one wins.
        const float mid = 0.5f * (nominal[1] + nominal[2]);
        // nearestStepIndex is given a whole number. Entries 50 and 60 meet at 55 and can be
        // tested; 55 and 70 meet at 62.5, which would be cut to 62 and no longer be a tie, so such
        // a table is skipped.
        if (juce::exactlyEqual (std::floor (mid), mid))
        {
            EXPECT_FLOAT_EQ (gui.nearestStepIndex (*b.band, (int) mid), 1.0f);
        }

        // Step mode off: the stepped slider hides and moves nothing.
        b.band->stepToggle.setToggleState (false, juce::sendNotificationSync);
        // The strip notices the changed step mode at its tick, not inside the toggle's own
        // notification.
        tickStrip();
        EXPECT_FALSE (b.band->stepped.isVisible());
        const auto before = raw (b.frequencyId);
        // The loop above left the slider on its last step, so 0 is a real change that would move
        // the knob if step mode were still on.
        b.band->stepped.setValue (0, juce::sendNotificationSync);
        pump (5);
        EXPECT_FLOAT_EQ (raw (b.frequencyId), before);
    }

    // LB at 105 Hz: turning step mode on moves it to the nearest entry.
    const auto& lbTable = tables::band (0).nominal;
    // Step mode is off for this band after the loop, so the knob can take a value between the
    // steps. It has to be set before the toggle goes on.
    gui.lb.frequency.setValue (105.0, juce::sendNotificationSync);
    gui.lb.stepToggle.setToggleState (true, juce::sendNotificationSync);
    tickStrip();
    int nearest = 0;
    // Works out the expected entry independently of the strip. The strict comparison keeps the
    // earlier entry on a tie, the same choice as at the midpoints above.
    for (int i = 1; i < lbTable.size(); ++i)
        if (std::abs (lbTable[i] - 105.0f) < std::abs (lbTable[nearest] - 105.0f))
            nearest = i;
    EXPECT_TRUE (gui.lb.stepped.isVisible());
    EXPECT_NEAR (raw (ids::eq1freq), lbTable[nearest], 0.5f);
}

// While a stepped slider covers its knob, the knob's look still hears the
// mouse (its value box fades in and out), and only that band's look does.
TEST_F (ControlStrip, MouseOverASteppedSliderReachesItsKnobsLook)
{
    auto& gui = openEditor().pluginGUI;
    const std::array<PluginGUI::Band*, 4> bands { &gui.lb, &gui.lmb, &gui.hmb, &gui.hb };
    // Builds a mouse event by hand, with the given component as both receiver and origin. The
    // strip's handlers are called with it directly, so no real pointer or display is involved; the
    // positions are mere fillers.
    const auto eventOn = [] (juce::Component& c)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 1.0f, 1.0f, 1.0f,
                                 1.0f, &c, &c, now, {}, now, 0, false);
    };
    // One flag for each band, in the order of bands. Comparing the whole array shows both that the
    // right look reacts and that the other three stay quiet.
    const auto running = [&bands] (int timerId)
    {
        juce::Array<bool> r;
        for (auto* b : bands)
            r.add (b->frequencyLook.isTimerRunning (timerId));
        return r;
    };
    // Clears what an earlier event started, so that each check sees the effect of its own event
    // alone.
    const auto stopAll = [&bands]
    {
        for (auto* b : bands)
            for (int id : { (int) LAFs::SliderLAF::fadeInTimerId, (int) LAFs::SliderLAF::leaveCheckTimerId })
                b->frequencyLook.stopTimer (id);
    };

    for (size_t i = 0; i < bands.size(); ++i)
    {
        // The expected pattern: true at this band's place and false elsewhere, for example false,
        // true, false, false for the second band.
        juce::Array<bool> only;
        for (size_t j = 0; j < bands.size(); ++j)
            only.add (i == j);

        stopAll();
        gui.mouseEnter (eventOn (bands[i]->stepped));
        EXPECT_EQ (running (LAFs::SliderLAF::fadeInTimerId), only) << "enter " << i;

        stopAll();
        // A move starts the fade-in as an enter does, so the box also appears when the enter event
        // was missed.
        gui.mouseMove (eventOn (bands[i]->stepped));
        EXPECT_EQ (running (LAFs::SliderLAF::fadeInTimerId), only) << "move " << i;

        stopAll();
        // Leaving starts a different timer, which checks for the leave, instead of hiding the box
        // at once.
        gui.mouseExit (eventOn (bands[i]->stepped));
        EXPECT_EQ (running (LAFs::SliderLAF::leaveCheckTimerId), only) << "exit " << i;
    }

    // Events of any other control are not passed on.
    stopAll();
    gui.mouseEnter (eventOn (gui.lb.gain));
    gui.mouseEnter (eventOn (gui.lb.frequency));
    // The knob's own events are included: the strip forwards for the stepped slider alone, even
    // though both belong to the same band.
    EXPECT_EQ (running (LAFs::SliderLAF::fadeInTimerId), juce::Array<bool> (false, false, false, false));
}

TEST_F (ControlStrip, StepTogglesSwitchTheGainInterval)
{
    auto& gui = openEditor().pluginGUI;
    EXPECT_FLOAT_EQ (gui.lb.gain.pendingInterval, 0.5f);  // step mode is on by default
    gui.lb.stepToggle.setToggleState (false, juce::sendNotificationSync);
    // No tick is needed in between, because the interval changes within the toggle's notification:
    // 0.5 with steps and 0.01 without.
    EXPECT_FLOAT_EQ (gui.lb.gain.pendingInterval, 0.01f);
}

TEST_F (ControlStrip, TypeAreasSelectTheBandType)
{
    auto& gui = openEditor().pluginGUI;
    for (auto* band : { &gui.hb, &gui.hmb, &gui.lmb, &gui.lb })
    {
        // Each click picks an area other than the one before, so every expected value after the
        // first needs a real change. The order ends on 1, which the check after the loop relies
        // on.
        for (int area : { 2, 0, 1 })
        {
            band->typeAreas[(size_t) area].triggerClick();
            pump (5);
            // The type slider's name is also its parameter ID, which lets the loop serve all four
            // bands.
            EXPECT_FLOAT_EQ (raw (band->type.getName()), (float) area) << band->type.getName();
        }
        // Area 1 was chosen last, so area 0 stands for an unselected one here.
        EXPECT_NEAR (band->typeAreas[0].getAlpha(), 0.5f, 0.01f);
    }
}

TEST_F (ControlStrip, MeterModeTogglesShowTheSameModeAndStoreIt)
{
    auto& gui = openEditor().pluginGUI;
    EXPECT_EQ (gui.ioMeter.displayMode, IOMeter::showRms);
    tickStrip();   // whatever nudge the opening left is given first

    const auto dumpInfo = raw (ids::infodump);
    gui.meterIn.triggerClick();
    EXPECT_TRUE (hostWasNudged (dumpInfo));
    EXPECT_TRUE (gui.meterOut.getToggleState());
    EXPECT_EQ (gui.ioMeter.displayMode, IOMeter::showPeak);
    // The stored value 1 stands for the peak display.
    EXPECT_EQ ((int) processor->getExtraSetting (ids::iometermode, ids::extraTag), 1);

    // The other button switches the shared mode back, so the two toggles act as one switch.
    gui.meterOut.triggerClick();
    pump (5);
    EXPECT_FALSE (gui.meterIn.getToggleState());
    EXPECT_EQ (gui.ioMeter.displayMode, IOMeter::showRms);

    // A reopened editor starts in the stored mode.
    gui.meterIn.triggerClick();
    pump (5);
    closeEditor();
    // A new reference is needed, as gui belonged to the closed editor.
    auto& reopened = openEditor().pluginGUI;
    EXPECT_TRUE (reopened.meterIn.getToggleState());
    EXPECT_EQ (reopened.ioMeter.displayMode, IOMeter::showPeak);
}

TEST_F (ControlStrip, HostNudgeFlipsDumpInfoWithoutMarkingThePreset)
{
    openEditor();
    processor->startTimer (0, 50);  // the modified-marker timer, as the preset bar runs it
    // Opening the editor may have changed parameters, so the flag is cleared to make any later
    // change visible.
    processor->changedSinceLoad.store (false);

    const auto before = raw (ids::infodump);
    // The flag is a request that the strip's next tick answers by flipping the dump-info parameter
    // and clearing the flag again.
    processor->hostNudge = true;
    tickStrip();
    // The marker timer's tick is what would turn a noted change into the stored marker, so it has
    // to run before the marker is read.
    tick (*processor, 0);
    EXPECT_FALSE (processor->hostNudge);
    EXPECT_NE (raw (ids::infodump), before);
    EXPECT_FALSE (processor->changedSinceLoad.load());
    // Compared with 1 instead of expecting 0, so a marker that was never written passes as well.
    EXPECT_NE ((int) processor->getExtraSetting (ids::reddotstate, ids::extraTag), 1);

    // A real change still marks it.
    parameter (ids::mix).setValueNotifyingHost (0.5f);
    EXPECT_TRUE (processor->changedSinceLoad.load());
    // Undoes the start at the top of this test, as the timer was started by hand.
    processor->stopTimer (0);
}

TEST_F (ControlStrip, StoreSizeButtonStoresTheWindowAndMarksThePreset)
{
    auto& editor = openEditor();
    editor.setSize (360, 1033);
    // Lets the strip deal with any request left over from opening, so that the change seen later
    // comes from the button.
    tickStrip();

    // Changes count for the marker once the preset bar has started the
    // processor's marker timer, at its tick a second after it appeared.
    tick (editor.pluginGUI.presetBar, PresetManagerGui::markerResetTimerId);
    // Without the running timer the click would not be counted as a change, and the marker check
    // at the end would fail for an unrelated reason.
    ASSERT_TRUE (processor->isTimerRunning (0));

    const auto dumpInfo = raw (ids::infodump);
    editor.pluginGUI.storeSize.triggerClick();
    EXPECT_TRUE (hostWasNudged (dumpInfo));
    // Compared with the window's actual size, not the requested one, in case the size limits
    // adjusted it.
    EXPECT_EQ ((int) processor->getExtraSetting (ids::wwidth, ids::extraTag), editor.getWidth());
    EXPECT_EQ ((int) processor->getExtraSetting (ids::wheight, ids::extraTag), editor.getHeight());

    // The marker's tick (whenever it came) shows the change.
    tick (*processor, 0);
    EXPECT_EQ ((int) processor->getExtraSetting (ids::reddotstate, ids::extraTag), 1);
}

TEST_F (ControlStrip, SwitchedOffShelfAndBandGainsGreyOut)
{
    auto& gui = openEditor().pluginGUI;
    tickStrip();
    for (auto pair : { std::pair<juce::Button*, MSlider*> { &gui.lb.bandSwitch, &gui.lb.gain },
                       { &gui.hsSwitch, &gui.hsGain } })
    {
        pair.first->setToggleState (false, juce::sendNotificationSync);
        // The grey-out is applied at the strip's tick, so the alpha is read after a tick in both
        // directions.
        tickStrip();
        // The change is slight, 0.95 against 1.0, so the tolerance has to stay well below 0.05 to
        // tell them apart.
        EXPECT_NEAR (pair.second->getAlpha(), 0.95f, 0.01f);
        pair.first->setToggleState (true, juce::sendNotificationSync);
        tickStrip();
        EXPECT_FLOAT_EQ (pair.second->getAlpha(), 1.0f);
    }
    EXPECT_TRUE (gui.lb.gainLook.isLit());
}

// The end of each filter's range is its "OFF" step: the arc is lit only with
// the filter switched on and its frequency off that step.
TEST_F (ControlStrip, FilterArcsLightOnlyWhileOnAndOffTheOffStep)
{
    auto& gui = openEditor().pluginGUI;
    // offAtMaximum tells which end of the range is the "OFF" step: the top for the low-pass and
    // the bottom for the high-pass.
    struct Case { MToggleButton* filterSwitch; MSlider* frequency; LAFs::SliderLAF* look; bool offAtMaximum; };
    const Case cases[] = { { &gui.lpSwitch, &gui.lpFreq, &gui.lpFreqLook, true },
                           { &gui.hpSwitch, &gui.hpFreq, &gui.hpFreqLook, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.frequency->getName().toStdString());
        const auto offStep = c.offAtMaximum ? c.frequency->getMaximum() : c.frequency->getMinimum();
        // Halfway along the slider's travel, not halfway between the numbers, so it is clear of
        // both ends even on a skewed range.
        const auto middle = c.frequency->proportionOfLengthToValue (0.5);

        struct Step { bool on; double value; bool lit; };
        // Each of the two conditions fails once on its own, first the frequency and then the
        // switch. The last step repeats the first to show that the arc lights up again.
        for (const auto& step : { Step { true, middle, true }, Step { true, offStep, false }, Step { false, middle, false },
                                  Step { true, middle, true } })
        {
            c.filterSwitch->setToggleState (step.on, juce::sendNotificationSync);
            c.frequency->setValue (step.value, juce::sendNotificationSync);
            tickStrip();
            EXPECT_EQ (c.look->isLit(), step.lit) << (step.on ? "on at " : "off at ") << step.value;
        }
    }
}

// A switched-off band lights the ring around its frequency knob, from 40 %
// at the gain's minimum to full at its maximum; the strip's own painting.
TEST_F (ControlStrip, SwitchedOffBandLightsItsRingBrighterAsItsGainRises)
{
    auto& editor = openEditor();
    auto& gui = editor.pluginGUI;
    editor.setSize (480, 1378);

    // Calls the strip's own paint directly, so child components are not drawn and a difference
    // between two pictures can only come from the strip's background.
    const auto paintStrip = [&gui]
    {
        juce::Image image (juce::Image::RGB, gui.getWidth(), gui.getHeight(), true);
        juce::Graphics g (image);
        gui.paint (g);
        return image;
    };
    // How much the picture changed, and where the change lies.
    struct Change { double amount = 0.0; juce::Point<double> centre; };
    // Sums the colour differences over every second pixel in both directions and averages their
    // positions, weighted by the difference. A change of 30 at x = 10 and one of 10 at x = 20 give
    // an amount of 40 and a centre at x = 500 / 40 = 12.5.
    const auto changeFrom = [] (const juce::Image& before, const juce::Image& after)
    {
        Change change;
        double weight = 0.0;
        for (int y = 0; y < before.getHeight(); y += 2)
            for (int x = 0; x < before.getWidth(); x += 2)
            {
                const auto a = before.getPixelAt (x, y), b = after.getPixelAt (x, y);
                const double d = std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                                 + std::abs (a.getBlue() - b.getBlue());
                change.amount += d;
                change.centre += juce::Point<double> (x, y) * d;
                weight += d;
            }
        // Equal pictures have a weight of 0; the centre then stays at the origin and nothing is
        // divided by zero.
        if (weight > 0.0)
            change.centre /= weight;
        return change;
    };

    for (auto* band : { &gui.lb, &gui.lmb, &gui.hmb, &gui.hb })
        band->bandSwitch.setToggleState (true, juce::sendNotificationSync);
    // The reference picture without a lit ring. The bands have to be switched on first for that.
    const auto allOn = paintStrip();

    for (auto* band : { &gui.lb, &gui.lmb, &gui.hmb, &gui.hb })
    {
        SCOPED_TRACE (band->gain.getName().toStdString());
        band->bandSwitch.setToggleState (false, juce::sendNotificationSync);
        band->gain.setValue (band->gain.getMinimum(), juce::sendNotificationSync);
        const auto dim = changeFrom (allOn, paintStrip());
        band->gain.setValue (band->gain.getMaximum(), juce::sendNotificationSync);
        const auto bright = changeFrom (allOn, paintStrip());

        EXPECT_GT (dim.amount, 0.0);
        // From 40 % to full would be up to 2.5 times the change, so 1.5 shows a clear rise and
        // leaves room for rounding and blending.
        EXPECT_GT (bright.amount, 1.5 * dim.amount);
        // The picture has the strip's size and origin, so its coordinates can be compared directly
        // with a child's bounds.
        EXPECT_TRUE (band->frequency.getBounds().toDouble().contains (bright.centre)) << bright.centre.toString();

        band->bandSwitch.setToggleState (true, juce::sendNotificationSync);
        // Switching the band on has to restore the reference picture exactly, although the gain
        // stays at its maximum. The next band relies on that when it is compared with the same
        // picture.
        EXPECT_DOUBLE_EQ (changeFrom (allOn, paintStrip()).amount, 0.0);
    }
}

TEST_F (ControlStrip, OversamplingNeedsHammerAndARateUpTo96k)
{
    auto& gui = openEditor().pluginGUI;
    struct Case { bool hammer; double rate; bool enabled; };
    // The limit lies between 96000, which is still allowed, and 176400. A rate within the limit is
    // not enough while hammer is off.
    const Case cases[] = { { false, 44100.0, false }, { true, 44100.0, true }, { true, 96000.0, true },
                           { true, 176400.0, false }, { false, 48000.0, false } };
    for (const auto& c : cases)
    {
        processor->prepareToPlay (c.rate, 512);
        gui.hammer.setToggleState (c.hammer, juce::sendNotificationSync);
        // The strip reads the rate and the hammer switch at its tick, so both have to be set
        // before it.
        tickStrip();
        EXPECT_EQ (gui.os.isEnabled(), c.enabled) << c.rate << (c.hammer ? " hammer" : "");
        EXPECT_NEAR (gui.os.getAlpha(), c.enabled ? 1.0f : 0.6f, 0.01f);
    }
}

TEST_F (ControlStrip, ShowLabelsFollowsTheDefaultPresetAndShift)
{
    auto& gui = openEditor().pluginGUI;
    EXPECT_TRUE (gui.mixLook.isShowingTextBox());  // no stored setting: shown

    // Written as another instance would, twice within one second: file times
    // may be whole seconds, and the size does not change either time.
    processor->writeExtraSettingToDefaultPreset (1, ids::glbl, ids::extraTag);
    // The setting is read again at the labels timer's tick. 1 hides the labels and 2 shows them.
    tick (gui, PluginGUI::labelsTimerId);
    EXPECT_FALSE (gui.mixLook.isShowingTextBox());
    // Further looks are sampled, a shelf gain and a band type, since the setting applies to the
    // labels across the strip.
    EXPECT_FALSE (gui.hsGainLook.isShowingTextBox());
    EXPECT_FALSE (gui.lb.typeLook.isShowingTextBox());
    processor->writeExtraSettingToDefaultPreset (2, ids::glbl, ids::extraTag);
    tick (gui, PluginGUI::labelsTimerId);
    EXPECT_TRUE (gui.mixLook.isShowingTextBox());
    processor->writeExtraSettingToDefaultPreset (1, ids::glbl, ids::extraTag);
    tick (gui, PluginGUI::labelsTimerId);
    EXPECT_FALSE (gui.mixLook.isShowingTextBox());

    // The default preset still says 1 here, so the labels can only appear because of the held key,
    // and they vanish again at the tick after its release.
    holdKeys (juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    tick (gui, PluginGUI::labelsTimerId);
    EXPECT_TRUE (gui.mixLook.isShowingTextBox());
    holdKeys ({});
    tick (gui, PluginGUI::labelsTimerId);
    EXPECT_FALSE (gui.mixLook.isShowingTextBox());
}
} // namespace
