/*
 * Drives the plug-in's editor window through the shared fixture and compares its size, limits,
 * child bounds, stored settings and parameters with worked-out numbers. A test usually prepares
 * the processor or its stored settings, calls openEditor, and then advances the window by hand:
 * tick fires a chosen timer, while deliverPosted and pump let queued messages run. That order
 * matters, because stored size, panel state and graph range take effect while the editor opens.
 * The graph panel is switched through togglePanel, which clicks and then runs the fade, since the
 * new size only arrives in the course of that fade. closeEditor followed by openEditor shows what
 * the processor kept between two windows.
 */
#include "EditorTestSupport.h"
#include "Identifiers.h"
#include "ImageCompare.h"

#include <algorithm>
#include <limits>

namespace
{
using EditorShell = EditorFixture;

// Packs the four size limits into one rectangle so that a single comparison covers them: x and y
// carry the minimum width and height, width and height carry the maximum. The result is not an
// area on screen.
juce::Rectangle<int> limitsOf (PluginEditor& editor)
{
    auto* c = editor.getConstrainer();
    return { c->getMinimumWidth(), c->getMinimumHeight(), c->getMaximumWidth(), c->getMaximumHeight() };
}

TEST_F (EditorShell, CreateEditorGivesTheSkinnedEditorAtTheDesignSize)
{
    auto& editor = openEditor();
    EXPECT_EQ (editor.getWidth(), 240);
    EXPECT_EQ (editor.getHeight(), 689);
    EXPECT_TRUE (editor.isResizable());
    // The ratio is width over height, so the closed window gives 240 / 689, about 0.348.
    EXPECT_NEAR (editor.getConstrainer()->getFixedAspectRatio(), 240.0 / 689.0, 1e-9);
    EXPECT_EQ (limitsOf (editor), juce::Rectangle<int> (240, 689, 3456, 1944));
    EXPECT_EQ (editor.pluginGUI.getBounds(), juce::Rectangle<int> (0, 0, 240, 689));
    EXPECT_EQ (editor.pluginGUI.getParentComponent(), &editor);
    EXPECT_FALSE (editor.plotterButton.getToggleState());

    // A fresh state: the version is stamped, and what was stored before is kept.
    EXPECT_EQ (processor->getExtraSetting (ids::version, ids::extraTag).toString(), ids::versionText);
    // lastVersion is what the state held before this editor stamped it, so a fresh processor
    // reports the "missing" text here although the setting itself already has the new version.
    EXPECT_EQ (processor->lastVersion, ids::missingInState);

    // The next editor finds the version that this one stamped.
    closeEditor();
    openEditor();
    EXPECT_EQ (processor->lastVersion, ids::versionText);
}

// Runs a started fade to its end, one tick of whichever of its timers runs
// at a time: in black at the tenth fade-in tick, the action at the black
// tick, clear again at the tenth fade-out tick.
void finishTransition (TransitionComponent& transition)
{
    // A full fade takes 10 + 1 + 10 = 21 ticks, so 30 leaves some slack and still turns a fade
    // that never stops into a test failure instead of a hang.
    for (int ticks = 0; ticks < 30; ++ticks)
    {
        // -1 means that none of the three timers runs, which is how the end of the fade is
        // recognised. It also means that a fade which has not started yet returns at once, so the
        // caller must have started it.
        int running = -1;
        for (int id : { TransitionComponent::fadeInTimerId, TransitionComponent::blackTimerId,
                        TransitionComponent::fadeOutTimerId })
            if (transition.isTimerRunning (id))
                running = id;
        if (running < 0)
            return;
        EditorFixture::tick (transition, running);
    }
    ADD_FAILURE() << "the fade never ends";
}

// Clicks the graph-panel switch and runs the fade to its end.
void togglePanel (PluginEditor& editor)
{
    // triggerClick only posts the click to the message queue. Without delivering it first, no fade
    // timer would run yet and finishTransition would return with the panel unchanged.
    editor.plotterButton.triggerClick();
    EditorFixture::deliverPosted();
    finishTransition (editor.transition);
}

TEST_F (EditorShell, PanelSwitchWidensTheWindowAtTheSameScale)
{
    auto& editor = openEditor();
    // Twice the design size, so the expected pixel values below are the design values times two.
    editor.setSize (480, 1378);

    togglePanel (editor);
    EXPECT_TRUE (editor.plotterButton.getToggleState());
    // The base width grows from 240 to 840 while the scale stays at 2, which gives a window of
    // 1680 pixels at an unchanged height of 1378.
    EXPECT_FLOAT_EQ (processor->baseWidth, 840.0f);
    EXPECT_EQ (editor.getBounds().getWidth(), 1680);
    EXPECT_EQ (editor.getHeight(), 1378);
    EXPECT_NEAR (editor.getConstrainer()->getFixedAspectRatio(), 840.0 / 689.0, 1e-9);
    EXPECT_EQ (limitsOf (editor), juce::Rectangle<int> (840, 689, 3456, 1944));
    // The three columns fill the window without a gap: strip 480, graph 1150 and range slider 50
    // add up to 1680. The lower range button starts at 1378 - 80 = 1298, so it ends at the bottom
    // edge.
    EXPECT_EQ (editor.pluginGUI.getBounds(), juce::Rectangle<int> (0, 0, 480, 1378));
    EXPECT_EQ (editor.irGraph.getBounds(), juce::Rectangle<int> (480, 0, 1150, 1378));
    EXPECT_EQ (editor.rangeSlider.getBounds(), juce::Rectangle<int> (1630, 0, 50, 1378));
    EXPECT_EQ (editor.rangeUpButton.getBounds(), juce::Rectangle<int> (1630, 0, 50, 80));
    EXPECT_EQ (editor.rangeDownButton.getBounds(), juce::Rectangle<int> (1630, 1298, 50, 80));
    // Nine tenths of the height, cut to a whole number: 0.9 * 1378 = 1240.2 gives 1240.
    EXPECT_EQ (editor.rangeSlider.getMouseDragSensitivity(), (int) (0.9f * 1378.0f));
    // The panel state is stored as 2 for open and 1 for closed, both in the processor's own state
    // and in the default preset.
    EXPECT_EQ ((int) processor->getExtraSetting (ids::plotter, ids::extraTag), 2);
    // These comparisons are made on text, so they also fix the written form: the panel state is a
    // plain integer, while the width carries a decimal part.
    EXPECT_EQ (processor->readExtraSettingFromDefaultPreset (ids::plotter, ids::extraTag).toString(), "2");
    EXPECT_EQ (processor->readExtraSettingFromDefaultPreset (ids::wwidth, ids::extraTag).toString(), "1680.0");

    // The way back divides by the same scale: 1680 * 240 / 840 = 480, with the height again
    // untouched.
    togglePanel (editor);
    EXPECT_FLOAT_EQ (processor->baseWidth, 240.0f);
    EXPECT_EQ (editor.getWidth(), 480);
    EXPECT_EQ (editor.getHeight(), 1378);
    EXPECT_NEAR (editor.getConstrainer()->getFixedAspectRatio(), 240.0 / 689.0, 1e-9);
    EXPECT_EQ (limitsOf (editor), juce::Rectangle<int> (240, 689, 3456, 1944));
    EXPECT_EQ (processor->readExtraSettingFromDefaultPreset (ids::plotter, ids::extraTag).toString(), "1");
    EXPECT_EQ (processor->readExtraSettingFromDefaultPreset (ids::wwidth, ids::extraTag).toString(), "480.0");
    EXPECT_EQ (processor->readExtraSettingFromDefaultPreset (ids::wheight, ids::extraTag).toString(), "1378");
}

TEST_F (EditorShell, StoredPanelStateDecidesHowTheEditorOpens)
{
    // The switch itself stores 1 or 2. The neighbours 0 and 3 show that the decision is a
    // threshold between 1 and 2, not a test for one exact value.
    struct Case { int stored; bool open; };
    for (const auto& c : { Case { 0, false }, Case { 1, false }, Case { 2, true }, Case { 3, true } })
    {
        processor->setExtraSetting (c.stored, ids::plotter, ids::extraTag);
        auto& editor = openEditor();
        EXPECT_EQ (editor.plotterButton.getToggleState(), c.open) << c.stored;
        EXPECT_EQ (editor.getWidth(), c.open ? 840 : 240) << c.stored;
        EXPECT_EQ (editor.getHeight(), 689);
        closeEditor();
    }
}

TEST_F (EditorShell, StoredSizeIsBroughtInsideTheLimitsKeepingItsShape)
{
    struct Case { double w, h; juce::Point<int> expected; };
    // Where both sides are usable they already have the 240 to 689 shape, so the scaling can be
    // followed by hand: 2400 x 6890 is limited by the height 1944, and 2400 * 1944 / 6890 = 677.2
    // gives a width of 677.
    const Case cases[] = {
        { 480.0, 1378.0, { 480, 1378 } },    // inside: as stored
        { 0.0, 1378.0, { 240, 689 } },       // one side missing: the design size
        { 2400.0, 6890.0, { 677, 1944 } },   // too tall: scaled down to the display
        { 120.0, 344.5, { 240, 689 } },      // too small: the design size
        { 1e39, 1378.0, { 240, 689 } },      // beyond any window (infinite as a float): ignored
        { 480.0, std::numeric_limits<double>::quiet_NaN(), { 240, 689 } },
    };
    for (const auto& c : cases)
    {
        // Both sides have to be stored before openEditor, because the size is taken over while the
        // editor opens.
        processor->setExtraSetting (c.w, ids::wwidth, ids::extraTag);
        processor->setExtraSetting (c.h, ids::wheight, ids::extraTag);
        auto& editor = openEditor();
        EXPECT_EQ (juce::Point<int> (editor.getWidth(), editor.getHeight()), c.expected) << c.w << " x " << c.h;
        closeEditor();
    }
}

TEST_F (EditorShell, DisplaySmallerThanTheDesignStillAllowsTheDesignSize)
{
    // The display has to be replaced before the editor opens, since the limits are checked
    // straight after opening.
    displays::setUserAreaSource ([] { return juce::Rectangle<int> (0, 0, 640, 480); });
    auto& editor = openEditor();
    // 576 is nine tenths of the display width 640. Nine tenths of its height would be 432, below
    // the design height, so the maximum height is 689 and does not fall under the minimum.
    EXPECT_EQ (limitsOf (editor), juce::Rectangle<int> (240, 689, 576, 689));
    EXPECT_EQ (editor.getHeight(), 689);

    togglePanel (editor);
    // With the panel open the minimum width 840 also exceeds 576, so both maxima equal the minima
    // and one size remains possible.
    EXPECT_EQ (limitsOf (editor), juce::Rectangle<int> (840, 689, 840, 689));
    EXPECT_EQ (editor.getWidth(), 840);
}

TEST_F (EditorShell, ResizingKeepsTheAspectRatio)
{
    auto& editor = openEditor();
    // Percentages kept as integers, so the widths come out whole: 240 * 150 / 100 = 360, then 480
    // and 660.
    for (int scale100 : { 150, 200, 275 })
    {
        // The requested height of 1 is far off the shape, so the constrainer has to work out the
        // real height from the width: 360 needs about 1033. Rounding to whole pixels is why the
        // ratio is compared with a tolerance.
        editor.setBoundsConstrained ({ 0, 0, 240 * scale100 / 100, 1 });
        EXPECT_NEAR ((double) editor.getWidth() / editor.getHeight(), 240.0 / 689.0, 0.01) << scale100;
    }
}

TEST_F (EditorShell, RangeSliderSetsTheGraphRangeAndStepsByTwo)
{
    processor->setExtraSetting (6.0, ids::iirrange, ids::extraTag);
    // Taken before the editor opens, because applying the stored range nudges the host during
    // opening and the nudge is seen as a change from this value.
    const auto dumpInfo = raw (ids::infodump);
    auto& editor = openEditor();
    EXPECT_TRUE (hostWasNudged (dumpInfo));
    EXPECT_FLOAT_EQ (editor.irGraph.dbMax, 6.0f);
    EXPECT_FLOAT_EQ (editor.irGraph.dbMin, -6.0f);

    struct Step { juce::Button* button; double expected; };
    // Starting from the stored 6, the clicks give 8, 10 and 12. The fourth click up stays at 12,
    // the upper end, and the click down returns to 10.
    for (const auto& s : { Step { &editor.rangeUpButton, 8.0 }, Step { &editor.rangeUpButton, 10.0 },
                           Step { &editor.rangeUpButton, 12.0 }, Step { &editor.rangeUpButton, 12.0 },
                           Step { &editor.rangeDownButton, 10.0 } })
    {
        s.button->triggerClick();
        // The click is posted, not handled inside triggerClick, so the message loop has to run
        // before the slider is read.
        pump (30);
        EXPECT_DOUBLE_EQ (editor.rangeSlider.getValue(), s.expected);
    }
    EXPECT_FLOAT_EQ (editor.irGraph.dbMax, 10.0f);
    EXPECT_DOUBLE_EQ ((double) processor->getExtraSetting (ids::iirrange, ids::extraTag), 10.0);
}

TEST_F (EditorShell, NoStoredRangeLeavesTheGraphAtItsOwnRange)
{
    const auto dumpInfo = raw (ids::infodump);
    auto& editor = openEditor();
    EXPECT_FALSE (hostWasNudged (dumpInfo));
    // The slider stands at 2 while the graph keeps 3. The difference shows that opening without a
    // stored range passes nothing from the slider to the graph and gives the host no nudge.
    EXPECT_DOUBLE_EQ (editor.rangeSlider.getValue(), 2.0);
    EXPECT_FLOAT_EQ (editor.irGraph.dbMax, 3.0f);
}

TEST_F (EditorShell, HpfPositionPictureShowsTheHammerHoldWhileHammerIsOff)
{
    auto& editor = openEditor();
    // The picture is refreshed by the overlay timer, so a tick is needed after opening and again
    // after the parameter changes.
    tick (editor, PluginEditor::overlayTimerId);
    EXPECT_TRUE (editor.hpfPosButtonLAF.isShowingHold());

    parameter (ids::hammeractv).setValueNotifyingHost (1.0f);
    tick (editor, PluginEditor::overlayTimerId);
    EXPECT_FALSE (editor.hpfPosButtonLAF.isShowingHold());

    // The switch is the "HPF Pos" parameter.
    const auto before = raw (ids::hpfpos);
    editor.hpfPosButton.triggerClick();
    deliverPosted();
    EXPECT_NE (raw (ids::hpfpos), before);
}

TEST_F (EditorShell, GraphFollowsThePreparedSampleRate)
{
    auto& editor = openEditor();
    EXPECT_EQ (editor.irGraph.getSampleRate(), 44100);
    // Prepared after opening, so the graph still has 44100 until the sample-rate timer's tick
    // compares the rates.
    processor->prepareToPlay (96000.0, 256);
    tick (editor, PluginEditor::sampleRateTimerId);
    EXPECT_EQ (editor.irGraph.getSampleRate(), 96000);
}

TEST_F (EditorShell, AnalyserWorksAtThePreparedRate)
{
    processor->prepareToPlay (48000.0, 512);  // the host's rate details are not needed
    auto& editor = openEditor();
    auto& analyser = editor.irGraph.getSpectrum();

    // The processor's timer 11 hands the latest block to the analyser's
    // queue, and the analyser's own tick turns what it finds into a path.
    for (int i = 0; i < 20 && analyser.getInputEngine().getPathSampleRate() != 48000; ++i)
    {
        // The processor goes first, so that the analyser's tick in the same round can find a
        // block. The loop stops once a path at 48000 exists, and the limit of 20 rounds keeps a
        // failure from hanging.
        tick (*processor, 11);
        tick (analyser);
    }
    EXPECT_EQ (analyser.getInputEngine().getPathSampleRate(), 48000);
}

TEST_F (EditorShell, ResponseIsMeasuredOnlyWhileThePanelIsOpen)
{
    processor->prepareToPlay (48000.0, 512);
    auto& editor = openEditor();
    tick (editor, PluginEditor::measureTimerId);
    // max_element on an empty vector returns the end iterator, which must not be dereferenced, so
    // no data counts as a peak of 0.
    const auto peak = [] (const std::vector<double>& m) { return m.empty() ? 0.0 : *std::max_element (m.begin(), m.end()); };
    EXPECT_EQ (peak (editor.getResponseMagnitudes()), 0.0) << "nothing measured with the panel closed";

    togglePanel (editor);
    // The panel has to be fully open before this tick. The same tick with the panel closed left
    // the peak at 0 above.
    tick (editor, PluginEditor::measureTimerId);
    const auto magnitudes = editor.getResponseMagnitudes();
    EXPECT_EQ (magnitudes.size(), 4096u);
    EXPECT_GT (peak (magnitudes), 0.5);
}

TEST_F (EditorShell, FadeOverlayCoversTheEditorFromItsOwnOrigin)
{
    juce::Component host;
    host.setSize (1200, 900);
    auto& editor = openEditor();
    host.addAndMakeVisible (editor);
    // Away from the parent's origin, so an overlay placed with the editor's position in its parent
    // would land at 100, 50 instead of 0, 0.
    editor.setTopLeftPosition (100, 50);

    editor.plotterButton.triggerClick();
    deliverPosted();
    EXPECT_TRUE (editor.transition.isVisible());
    // Checked while the fade is still running. The overlay is 960 pixels wide, which also spans
    // the 840 that the window has once the panel is open.
    EXPECT_EQ (editor.transition.getBounds(), juce::Rectangle<int> (0, 0, 4 * 240, 689));
    finishTransition (editor.transition);
    // host is a local variable and ends before the fixture does, so the editor is taken out of it
    // first.
    host.removeChildComponent (&editor);
}

TEST_F (EditorShell, SetDefaultSizeWritesOnlyTheDefaultPreset)
{
    auto& editor = openEditor();
    // A second file whose name also matches "Default" when case is ignored.
    const auto other = processor->presetsFolder.getChildFile ("DEFAULT" + ids::presetExtension);
    // Both the content of the second file and the reference for the byte comparison after
    // saveDefaultSize.
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    ASSERT_TRUE (other.replaceWithData (state.getData(), state.getSize()));
    const auto defaultFile = processor->presetsFolder.getChildFile (ids::defaultPresetName + ids::presetExtension);
    ASSERT_TRUE (defaultFile.existsAsFile());

    editor.saveDefaultSize (480.0f, 1378.0f);
    EXPECT_EQ (processor->readExtraSettingFromDefaultPreset (ids::wwidth, ids::extraTag).toString(), "480.0");
    EXPECT_EQ (processor->readExtraSettingFromDefaultPreset (ids::wheight, ids::extraTag).toString(), "1378.0");

    juce::MemoryBlock otherNow;
    other.loadFileAsData (otherNow);
    EXPECT_EQ (otherNow, state) << "only one Default preset takes the size";

    // Without a Default preset nothing is written or created.
    other.deleteFile();
    defaultFile.deleteFile();
    // Both files had to go first, since the second one also matches the name when case is ignored.
    editor.saveDefaultSize (480.0f, 1378.0f);
    EXPECT_FALSE (defaultFile.existsAsFile());
}

TEST_F (EditorShell, OpeningAndClosingOnASavedStateChangesNoParameter)
{
    {
        auto& gui = openEditor().pluginGUI;
        tickStrip();   // the first tick enters step mode (all step toggles start on)
        gui.lb.stepped.setValue (5.0, juce::sendNotificationSync);  // step mode: the user moves the steps
        gui.hb.gain.setValue (-4.5, juce::sendNotificationSync);
        gui.mix.setValue (30.0, juce::sendNotificationSync);
        gui.hmb.stepToggle.setToggleState (false, juce::sendNotificationSync);
        gui.hmb.frequency.setValue (1234.0, juce::sendNotificationSync);
        tickStrip();
        closeEditor();
    }
    // Saved after the first editor has closed, so the state includes whatever closing it does to
    // the parameters.
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);

    // The old processor is destroyed here, which is why its editor had to be closed first. The new
    // one knows nothing but the saved state.
    processor = std::make_unique<PluginProcessor>();
    processor->setStateInformation (saved.getData(), (int) saved.getSize());
    std::vector<float> before;
    // The reference values are taken after the state is loaded and before an editor exists, so any
    // later difference comes from opening, ticking or closing it.
    for (auto* p : processor->getParameters())
        before.push_back (p->getValue());

    // The editor's and the strip's timers tick a few times while it is open.
    auto& editor = openEditor();
    for (int i = 0; i < 3; ++i)
    {
        for (int id : { PluginEditor::overlayTimerId, PluginEditor::sampleRateTimerId, PluginEditor::measureTimerId })
            tick (editor, id);
        for (int id : { PluginGUI::stripTimerId, PluginGUI::labelsTimerId })
            tick (editor.pluginGUI, id);
    }
    closeEditor();
    // Changes that were only posted must also arrive before the values are compared.
    deliverPosted();

    const auto& params = processor->getParameters();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_FLOAT_EQ (params[(int) i]->getValue(), before[i]) << params[(int) i]->getName (100);
}

TEST_F (EditorShell, PresetLoadResynchronisesAtTheNextPaint)
{
    auto& editor = openEditor();
    editor.setSize (360, 1033);
    processor->setExtraSetting (1, ids::iometermode, ids::extraTag);
    processor->setExtraSetting (8.0, ids::iirrange, ids::extraTag);
    // A width that deliberately differs from the window's 360. After the paint the setting must
    // hold 360: the window keeps its size and overwrites the loaded one.
    processor->setExtraSetting (999, ids::wwidth, ids::extraTag);

    // Painted as the window paints it: with the panel closed the strip
    // covers the whole editor, and the editor must still get its paint call.
    editor.pluginGUI.presetLoaded = true;
    editor.createComponentSnapshot (editor.getLocalBounds());
    pump (30);

    // The flag is a one-time request, cleared once it has been handled.
    EXPECT_FALSE (editor.pluginGUI.presetLoaded);
    EXPECT_EQ ((int) processor->getExtraSetting (ids::wwidth, ids::extraTag), 360);
    EXPECT_EQ ((int) processor->getExtraSetting (ids::wheight, ids::extraTag), 1033);
    EXPECT_TRUE (editor.pluginGUI.meterIn.getToggleState());
    EXPECT_EQ (editor.pluginGUI.ioMeter.displayMode, IOMeter::showPeak);
    EXPECT_DOUBLE_EQ (editor.rangeSlider.getValue(), 8.0);
}

TEST_F (EditorShell, RepaintSeriesAfterASizeSwitchEnds)
{
    auto& editor = openEditor();
    togglePanel (editor);
    // Without this condition the test could pass for nothing: the loop below would not run, and
    // the last check would find the timer stopped anyway.
    ASSERT_TRUE (editor.isTimerRunning (PluginEditor::repaintTimerId));

    // Each repaint waits a millisecond longer than the one before, up to the last period.
    constexpr int series = PluginEditor::lastRepaintPeriodMs - PluginEditor::firstRepaintPeriodMs + 1;
    // One tick for each period, both ends included: periods of 5 to 7 ms would make 7 - 5 + 1 = 3
    // ticks. The loop ends early if the timer stops sooner.
    for (int i = 0; i < series && editor.isTimerRunning (PluginEditor::repaintTimerId); ++i)
        tick (editor, PluginEditor::repaintTimerId);
    EXPECT_FALSE (editor.isTimerRunning (PluginEditor::repaintTimerId));
}

void writeSnapshot (PluginEditor& editor, const juce::String& name)
{
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    testart::writePng (image, juce::File (juce::String (Q738_EDITOR_SNAPSHOT_DIR) + "/" + name + ".png"));
}

// Makes no comparison; it leaves four pictures, the closed and the open window at two sizes each.
// The pumps let the running timers act before a picture is taken.
TEST_F (EditorShell, WritesSnapshotsAtOneAndTwiceTheDesignSize)
{
    processor->prepareToPlay (48000.0, 512);
    auto& editor = openEditor();
    pump (300);
    for (int scale : { 1, 2 })
    {
        editor.setSize (240 * scale, 689 * scale);
        pump (200);
        writeSnapshot (editor, "editor-closed-" + juce::String (scale) + "x");
    }

    // Back to the design size first, because the panel opens at the current scale and the loop
    // above ended at twice the size.
    editor.setSize (240, 689);
    togglePanel (editor);
    for (int scale : { 1, 2 })
    {
        editor.setSize (840 * scale, 689 * scale);
        pump (300);
        writeSnapshot (editor, "editor-open-" + juce::String (scale) + "x");
    }
}
} // namespace

