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

    // The host has been nudged since `dumpInfoBefore` was read: the strip's
    // timer has flipped the hidden Dump Info switch (and cleared the flag).
    bool hostWasNudged (float dumpInfoBefore)
    {
        pump (250);
        return ! juce::exactlyEqual (raw (ids::infodump), dumpInfoBefore);
    }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor->apvts.getParameter (id); }
    float raw (const juce::String& id) { return processor->apvts.getRawParameterValue (id)->load(); }

    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<PluginEditor> ownedEditor;
};
