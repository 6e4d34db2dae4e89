#include "ArcCurves.h"
#include "EditorTestSupport.h"
#include "ThumbFinder.h"

#include <functional>
#include <iostream>

// An arc slider is grabbed on a band along its curve, 20 pixels wide at every
// size, so its thumb must be drawn on that curve. These tests find each thumb
// in the rendered editor from its pixels and check that a press there lands on
// the slider, at the smallest, twice that and the largest window.
namespace
{
using ArcThumbs = EditorFixture;

struct Arc
{
    const char* name;
    std::function<MSlider& (PluginGUI&)> slider;
};

const std::vector<Arc>& arcs()
{
    static const std::vector<Arc> table {
        { "HP Freq", [] (PluginGUI& g) -> MSlider& { return g.hpFreq; } },
        { "LP Freq", [] (PluginGUI& g) -> MSlider& { return g.lpFreq; } },
        { "LB Gain", [] (PluginGUI& g) -> MSlider& { return g.lb.gain; } },
        { "LMB Gain", [] (PluginGUI& g) -> MSlider& { return g.lmb.gain; } },
        { "HMB Gain", [] (PluginGUI& g) -> MSlider& { return g.hmb.gain; } },
        { "HB Gain", [] (PluginGUI& g) -> MSlider& { return g.hb.gain; } },
        { "Tremor Gain", [] (PluginGUI& g) -> MSlider& { return g.tremor; } },
    };
    return table;
}

void setProportion (MSlider& slider, double proportion)
{
    slider.setValue (slider.proportionOfLengthToValue (proportion), juce::sendNotificationSync);
}

// Distance from a point (slider pixels) to the centre line of the grab band.
float distanceFromCurve (const MSlider& slider, juce::Point<float> p)
{
    const auto* c = arccurves::find (slider.curveVariant);
    if (c == nullptr)
        return std::numeric_limits<float>::max();
    const auto w = (float) slider.getWidth(), h = (float) slider.getHeight();
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i <= 2000; ++i)
    {
        const auto f = c->pointAt ((float) i / 2000.0f);
        best = juce::jmin (best, p.getDistanceFrom ({ f.x * w, f.y * h }));
    }
    return best;
}

// The drawn centre lies on the band's centre line, within what whole-pixel
// bounds and the centroid of a lit-from-one-side head move it: so a press a
// few pixels off the drawn centre, across the arc, still lands in the band.
constexpr float onLineTolerance = 3.0f;

struct Size
{
    const char* name;
    int width, height;
};
} // namespace

TEST_F (ArcThumbs, EveryThumbIsGrabbedWhereItIsDrawn)
{
    auto& editor = openEditor();
    auto& gui = editor.pluginGUI;
    editor.setVisible (true);  // so that the editor finds the component under a point

    const int largestHeight = editor.getMaximumSize().getHeight();
    const Size sizes[] = { { "1x", 240, 689 }, { "2x", 480, 1378 },
                           { "largest", (int) ((float) largestHeight * 240.0f / 689.0f), largestHeight } };
    ASSERT_GT (largestHeight, 2 * 689);

    // Once as the plug-in starts, once with every arc's section switched the
    // other way, so that the thumbs of both the lit and the unlit strips count.
    for (int pass = 0; pass < 2; ++pass)
    {
        if (pass == 1)
        {
            for (auto* toggle : { &gui.hpSwitch, &gui.lpSwitch, &gui.lb.bandSwitch, &gui.lmb.bandSwitch,
                                  &gui.hmb.bandSwitch, &gui.hb.bandSwitch })
                toggle->setToggleState (! toggle->getToggleState(), juce::sendNotificationSync);
            gui.timerCallback (PluginGUI::stripTimerId);
        }

        for (const auto& size : sizes)
        {
            editor.setSize (size.width, size.height);
            float largestOffset = 0.0f;

            for (const auto& arc : arcs())
            {
                auto& slider = arc.slider (gui);
                const auto area = editor.getLocalArea (&gui, slider.getBounds());

                for (double proportion : { 0.0, 0.5, 1.0 })
                {
                    SCOPED_TRACE (juce::String (arc.name) + " at " + size.name + ", position "
                                  + juce::String (proportion) + ", pass " + juce::String (pass));

                    // Each time, the strip's timer picks the lit or unlit strip.
                    setProportion (slider, proportion < 0.5 ? 1.0 : 0.0);
                    gui.timerCallback (PluginGUI::stripTimerId);
                    const auto elsewhere = editor.createComponentSnapshot (area, false);
                    setProportion (slider, proportion);
                    gui.timerCallback (PluginGUI::stripTimerId);
                    const auto shown = editor.createComponentSnapshot (area, false);

                    const auto thumb = thumbfinder::find (shown, elsewhere, shown.getBounds());
                    ASSERT_TRUE (thumb.has_value()) << "no thumb in the picture";
                    EXPECT_GT (thumb->width, 5.0f);
                    EXPECT_LT (thumb->width, 0.5f * (float) slider.getWidth());

                    // From the picture's pixels to the slider's own.
                    const auto centre = thumb->centre + area.getPosition().toFloat()
                                        - editor.getLocalPoint (&slider, juce::Point<int>()).toFloat();
                    const auto pixel = juce::Point<int> ((int) std::floor (centre.x), (int) std::floor (centre.y));
                    const float offset = distanceFromCurve (slider, centre);
                    largestOffset = juce::jmax (largestOffset, offset);

                    EXPECT_TRUE (slider.hitTest (pixel.x, pixel.y))
                        << "drawn at " << centre.toString() << ", " << offset << " px from the grab curve";
                    EXPECT_LT (offset, onLineTolerance) << "drawn at " << centre.toString();

                    // And nothing above the slider takes the press.
                    const auto inEditor = editor.getLocalPoint (&slider, pixel);
                    auto* under = editor.getComponentAt (inEditor);
                    EXPECT_TRUE (under == &slider || slider.isParentOf (under))
                        << "a press there lands on " << (under != nullptr ? under->getName() : juce::String ("nothing"));
                }
            }
            std::cout << "[ arc thumbs ] " << size.name << " (" << size.width << " x " << size.height << "), pass "
                      << pass << ": largest distance of a drawn thumb from its grab curve " << largestOffset
                      << " px\n";
        }
    }
}
