#pragma once

#include "DisplayArea.h"
#include "Identifiers.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "PresetStore.h"

#include <gtest/gtest.h>

#include <memory>

// A real processor with its editor, on a fresh presets folder (the Default
// preset carries editor settings from one instance to the next) and a large
// display of its own, so that twice the design size fits.
struct EditorFixture : public ::testing::Test
{
    static constexpr int displayWidth = 3840, displayHeight = 2160;

    void SetUp() override
    {
        displays::setUserAreaSource ([] { return juce::Rectangle<int> (0, 0, displayWidth, displayHeight); });
        getPresetsFolder().deleteRecursively();
        processor = std::make_unique<PluginProcessor>();
    }

    void TearDown() override
    {
        ownedEditor.reset();
        processor.reset();
        displays::setUserAreaSource ({});
    }

    PluginEditor& openEditor()
    {
        ownedEditor.reset (dynamic_cast<PluginEditor*> (processor->createEditor()));
        EXPECT_NE (ownedEditor, nullptr);
        return *ownedEditor;
    }

    void closeEditor() { ownedEditor.reset(); }

    static void pump (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // Delivers every message posted so far, and those they post in turn: one
    // pass of the loop empties the queue, however slow the machine.
    static void deliverPosted() { pump (1); }

    // One tick of an owner's timer, where a test means a tick. Pumping the
    // loop for "long enough" gives a slow machine fewer ticks than the test
    // counts on. What was posted before the tick arrives first, as it would
    // ahead of a timer message queued behind it.
    static void tick (juce::MultiTimer& owner, int timerId)
    {
        deliverPosted();
        owner.timerCallback (timerId);
        deliverPosted();
    }

    static void tick (juce::Timer& owner)
    {
        deliverPosted();
        owner.timerCallback();
        deliverPosted();
    }

    void tickStrip() { tick (ownedEditor->pluginGUI, PluginGUI::stripTimerId); }

    // The host has been nudged since `dumpInfoBefore` was read: the strip's
    // timer has flipped the hidden Dump Info switch (and cleared the flag).
    bool hostWasNudged (float dumpInfoBefore)
    {
        tickStrip();
        return ! juce::exactlyEqual (raw (ids::infodump), dumpInfoBefore);
    }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor->apvts.getParameter (id); }
    float raw (const juce::String& id) { return processor->apvts.getRawParameterValue (id)->load(); }

    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<PluginEditor> ownedEditor;
};
