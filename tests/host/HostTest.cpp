#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <map>

#include <sys/stat.h>

#include "FinishWithin.h"
#include "HostTestSupport.h"
#include "TestHome.h"
#include "ThumbFinder.h"
#include "XTestDriver.h"

namespace
{
using hosttest::bundlePath;
using hosttest::writePng;

// One scanned description and a fresh instance per test, as a host makes them.
class HostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (hosttest::scanBuiltBundle (formatManager, description)) << "bundle: " << bundlePath();

        juce::String error;
        instance = formatManager.createPluginInstance (description, 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    void TearDown() override { instance.reset(); }

    juce::AudioPluginFormatManager formatManager;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

// The parameter values that the plug-in's saved state holds, by identifier:
// the host's state holds the plug-in's own state blob as its component state.
std::map<juce::String, juce::String> savedParameterValues (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    std::map<juce::String, juce::String> values;

    const auto host = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = host != nullptr ? host->getChildByName ("IComponent") : nullptr;
    if (component == nullptr)
        return values;

    juce::MemoryBlock blob;
    blob.fromBase64Encoding (component->getAllSubText());
    if (const auto state = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()))
        for (auto* param : state->getChildWithTagNameIterator ("PARAM"))
            values[param->getStringAttribute ("id")] = param->getStringAttribute ("value");
    return values;
}

juce::AudioChannelSet channels (int n)
{
    return juce::AudioChannelSet::canonicalChannelSet (n);
}

juce::AudioProcessor::BusesLayout layout (int in, int out)
{
    juce::AudioProcessor::BusesLayout l;
    l.inputBuses.add (channels (in));
    l.outputBuses.add (channels (out));
    return l;
}
} // namespace

TEST_F (HostTest, DescribesOneEffectByOrvane)
{
    EXPECT_EQ (description.name, "Q738 Tavenu");
    EXPECT_EQ (description.manufacturerName, "Orvane");
    EXPECT_EQ (description.version, "1.6.4");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_TRUE (description.category.contains ("EQ")) << description.category;
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST_F (HostTest, ShowsTheFortyOneParametersByName)
{
    const char* names[] = { "Dump Info", "Bypass", "Polarity", "OS", "LB SW", "LMB SW", "HMB SW", "HB SW",
                            "LB Step SW", "LMB Step SW", "HMB Step SW", "HB Step SW", "LB Freq", "LMB Freq",
                            "HMB Freq", "HB Freq", "LB Gain", "LMB Gain", "HMB Gain", "HB Gain", "Hammer SW",
                            "Voicing", "HP SW", "HP Freq", "LP SW", "LP Freq", "Tremor Gain", "Main Out",
                            "LB Type", "LMB Type", "HMB Type", "HB Type", "LS SW", "LS Freq", "LS Gain",
                            "HS SW", "HS Freq", "HS Gain", "Mix", "Dual Mono", "HPF Pos" };

    // The VST3 wrapper may add its own bypass parameter; ours is reported as the bypass.
    const auto& params = instance->getParameters();
    ASSERT_GE (params.size(), 41);
    for (int i = 0; i < 41; ++i)
        EXPECT_EQ (params[i]->getName (100), juce::String (names[i])) << i;
    EXPECT_EQ (params[2]->getText (1.0f, 100), "ON");
}

TEST_F (HostTest, AcceptsMatchingMonoAndStereoOnly)
{
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layout (2, 2)));
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layout (1, 1)));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout (2, 1)));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout (1, 2)));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout (6, 6)));
}

TEST_F (HostTest, ProcessesBlocksOfManySizesAndRates)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (int blockSize : { 1, 64, 512, 4096 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (blockSize));
            instance->setRateAndBufferSizeDetails (rate, blockSize);
            instance->prepareToPlay (rate, blockSize);

            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            for (int b = 0; b < 8; ++b)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (ch, i, 0.5f * std::sin (0.05f * (float) (b * blockSize + i) + (float) ch));
                instance->processBlock (buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
            }
            instance->releaseResources();
        }
    }
}

// The host's own sequence: with Hammer and OS on, OS goes off at block 8,
// Voicing down to -78 at block 136 and OS on again at block 312, each change
// between blocks. No block after OS comes back peaks above the static level
// of the settings either side (about 0.34 here).
TEST_F (HostTest, OversamplingBackOnAfterVoicingWentDownPlaysNoBurst)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    instance->prepareToPlay (rate, blockSize);

    auto* hammer = hosttest::parameterNamed (*instance, "Hammer SW");
    auto* os = hosttest::parameterNamed (*instance, "OS");
    auto* voicing = hosttest::parameterNamed (*instance, "Voicing");
    ASSERT_TRUE (hammer != nullptr && os != nullptr && voicing != nullptr);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::int64 sampleIndex = 0;
    auto run = [&] (int blocks)
    {
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i, ++sampleIndex)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, 0.25119f * (float) std::sin (juce::MathConstants<double>::twoPi * 997.0 * (double) sampleIndex / rate));
            instance->processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                peak = std::max (peak, buffer.getMagnitude (ch, 0, blockSize));
        }
        return peak;
    };

    hammer->setValue (1.0f);
    os->setValue (1.0f);
    float before = run (8);
    os->setValue (0.0f);
    before = std::max (before, run (128));
    voicing->setValue (0.108f);
    before = std::max (before, run (176));
    os->setValue (1.0f);
    const float afterReturn = run (128);

    RecordProperty ("peakAfterReturn", juce::String (afterReturn, 3).toStdString());
    EXPECT_LE (before, 0.4f);
    EXPECT_LE (afterReturn, 0.4f) << "every block before the return peaked at " << before << " at most";
    instance->releaseResources();
}

TEST_F (HostTest, RestoresTheStateItSaved)
{
    auto& params = instance->getParameters();
    params[16]->setValueNotifyingHost (0.25f);  // LB Gain
    params[38]->setValueNotifyingHost (0.6f);   // Mix
    params[3]->setValueNotifyingHost (1.0f);    // OS

    juce::MemoryBlock saved;
    instance->getStateInformation (saved);
    ASSERT_GT (saved.getSize(), 9u);

    juce::String error;
    auto other = formatManager.createPluginInstance (description, 48000.0, 512, error);
    ASSERT_NE (other, nullptr) << error;
    other->setStateInformation (saved.getData(), (int) saved.getSize());

    auto& restored = other->getParameters();
    EXPECT_NEAR (restored[16]->getValue(), 0.25f, 1e-3f);
    EXPECT_NEAR (restored[38]->getValue(), 0.6f, 1e-2f);
    EXPECT_EQ (restored[3]->getValue(), 1.0f);
}

TEST_F (HostTest, ActivationOfARestoredSessionReportsItsLatency)
{
    // A session saved with OS and Hammer on: the latency is known as soon as
    // the host has activated the restored instance, before any timer ticks.
    auto& params = instance->getParameters();
    params[3]->setValueNotifyingHost (1.0f);    // OS
    params[20]->setValueNotifyingHost (1.0f);   // Hammer SW
    juce::MemoryBlock saved;
    instance->getStateInformation (saved);

    for (double rate : { 44100.0, 96000.0, 192000.0 })
    {
        juce::String error;
        auto restored = formatManager.createPluginInstance (description, rate, 512, error);
        ASSERT_NE (restored, nullptr) << error;
        restored->setStateInformation (saved.getData(), (int) saved.getSize());
        restored->prepareToPlay (rate, 512);
        const int reported = restored->getLatencySamples();

        // The bypassed signal keeps the reported latency: an impulse shows it.
        restored->getParameters()[1]->setValueNotifyingHost (1.0f);  // Bypass
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        int delay = -1;
        for (int block = 0; block < 4 && delay < 0; ++block)
        {
            buffer.clear();
            if (block == 0)
                buffer.setSample (0, 0, 1.0f);
            restored->processBlock (buffer, midi);
            for (int i = 0; i < 512 && delay < 0; ++i)
                if (std::abs (buffer.getSample (0, i)) > 0.5f)
                    delay = block * 512 + i;
        }

        EXPECT_EQ (reported, delay) << rate << " Hz";
        if (rate < 192000.0)
            EXPECT_GT (reported, 0) << rate << " Hz";
        restored->releaseResources();
    }
}

TEST_F (HostTest, NaNFromTheHostForAnyParameterStillGivesFiniteOutput)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    instance->prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int sampleIndex = 0;

    auto& params = instance->getParameters();
    for (int p = 0; p < 41; ++p)
    {
        SCOPED_TRACE (params[p]->getName (100).toStdString());
        const auto defaultValue = params[p]->getDefaultValue();
        const auto savedBefore = savedParameterValues (*instance);
        ASSERT_EQ (savedBefore.size(), 41u);
        params[p]->setValue (std::numeric_limits<float>::quiet_NaN());

        // One second of a 1 kHz tone at -12 dB.
        int nonFinite = 0;
        for (int block = 0; block < (int) rate / blockSize; ++block)
        {
            for (int i = 0; i < blockSize; ++i, ++sampleIndex)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * sampleIndex / rate));
            instance->processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    nonFinite += std::isfinite (buffer.getSample (ch, i)) ? 0 : 1;
        }
        EXPECT_EQ (nonFinite, 0);

        // The plug-in holds the default in place of the NaN and tells the
        // host so from its 50 ms timer: the host reads the default back, and
        // its text and the saved state are the default's.
        const auto start = juce::Time::getMillisecondCounter();
        while (! juce::exactlyEqual (params[p]->getValue(), defaultValue)
               && juce::Time::getMillisecondCounter() - start < 2000)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        EXPECT_EQ (params[p]->getValue(), defaultValue);
        EXPECT_EQ (params[p]->getCurrentValueAsText(), params[p]->getText (defaultValue, 1024));
        EXPECT_EQ (savedParameterValues (*instance), savedBefore);

        params[p]->setValue (params[p]->getDefaultValue());
    }
    instance->releaseResources();
}

TEST_F (HostTest, ScansAndLoadsWithADevicePipeAndHugeFileInThePresetsFolder)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                            .getChildFile ("Orvane/Q738 Tavenu/Presets");
    ASSERT_TRUE (folder.isDirectory());

    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (folder.getChildFile ("Z.Q738Preset"), true));
    ASSERT_EQ (::mkfifo (folder.getChildFile ("Y.Q738Preset").getFullPathName().toRawUTF8(), 0644), 0);

    // A preset far larger than any real one, under another stored name: a
    // start that read it would also write it back.
    const auto huge = folder.getChildFile ("Huge.Q738Preset");
    juce::MemoryBlock hugeBlob;
    {
        juce::XmlElement state ("Q738");
        auto* name = state.createNewChildElement ("EXTRA");
        name->setAttribute ("id", "ov_q738_presetname");
        name->setAttribute ("value", "Old");
        auto* padding = state.createNewChildElement ("EXTRA");
        padding->setAttribute ("id", "padding");
        padding->setAttribute ("value", juce::String::repeatedString ("x", 5 << 20));
        juce::AudioProcessor::copyXmlToBinary (state, hugeBlob);
        ASSERT_TRUE (huge.replaceWithData (hugeBlob.getData(), hugeBlob.getSize()));
    }

    testutil::finishWithin (std::chrono::seconds (60), "scanning and loading the plug-in", [&]
    {
        for (int i = 0; i < 3; ++i)
        {
            juce::OwnedArray<juce::PluginDescription> found;
            formatManager.getFormat (0)->findAllTypesForFile (found, bundlePath());
            EXPECT_EQ (found.size(), 1);

            juce::String error;
            auto other = formatManager.createPluginInstance (description, 48000.0, 512, error);
            ASSERT_NE (other, nullptr) << error;
        }
    });

    juce::MemoryBlock hugeNow;
    ASSERT_TRUE (huge.loadFileAsData (hugeNow));
    EXPECT_TRUE (hugeNow == hugeBlob);
    EXPECT_TRUE (folder.getChildFile ("Z.Q738Preset").isSymbolicLink());
}

//==============================================================================
// The plug-in's own window, as a host shows it.
namespace
{
// The plug-in's editor in a top-level window of its own, at (40, 30).
struct OpenEditor
{
    explicit OpenEditor (juce::AudioPluginInstance& instance) : editor (instance.createEditor())
    {
        if (editor == nullptr)
            return;
        editor->setTopLeftPosition (40, 30);
        editor->addToDesktop (0);
        editor->setVisible (true);
        XTestDriver::pump (600);
    }

    ~OpenEditor()
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
        editor.reset();
        XTestDriver::pump (50);
    }

    // A point of the plug-in's window given on its doubled design grid
    // (twice the design width by 1378 units).
    juce::Point<int> onGrid (float x, float y, float baseWidth) const
    {
        const auto screen = editor->getScreenBounds();
        return { screen.getX() + (int) (x * 0.5f * (float) screen.getWidth() / baseWidth),
                 screen.getY() + (int) (y * 0.5f * (float) screen.getHeight() / 689.0f) };
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

double aspectOf (juce::Component& c) { return (double) c.getWidth() / (double) c.getHeight(); }

// Indices of the host parameters that the mouse works on.
constexpr int bypassIndex = 1, voicingIndex = 21;
} // namespace

TEST_F (HostTest, EditorOpensResizesAndSwitchesItsGraphPanel)
{
    XTestDriver mouse;
    if (! mouse.isAvailable())
        GTEST_SKIP() << "needs an X display with the XTEST extension";
    instance->prepareToPlay (48000.0, 512);

    OpenEditor window (*instance);
    ASSERT_NE (window.editor, nullptr);
    auto& editor = *window.editor;
    EXPECT_EQ (editor.getWidth(), 240);   // the skinned strip, not a generic parameter list
    EXPECT_EQ (editor.getHeight(), 689);
    writePng (mouse.capture (editor.getScreenBounds()), "host-editor-closed-1x.png");

    // The host resizes; the plug-in keeps its proportions. Then back.
    const auto resizeAndSnap = [&] (juce::Point<int> asked, double designWidth, const juce::String& name)
    {
        const auto before = editor.getBounds();
        editor.setSize (asked.x, asked.y);
        XTestDriver::pumpUntil ([&] { return std::abs (aspectOf (editor) - designWidth / 689.0) < 0.01; });
        EXPECT_NEAR (aspectOf (editor), designWidth / 689.0, 0.01) << editor.getWidth() << " x " << editor.getHeight();
        EXPECT_GT (editor.getHeight(), 689);
        writePng (mouse.settledCapture (editor.getScreenBounds()), name);
        editor.setSize (before.getWidth(), before.getHeight());
        XTestDriver::pumpUntil ([&] { return editor.getBounds() == before; });
    };
    resizeAndSnap ({ 330, 900 }, 240.0, "host-editor-closed-large.png");

    // A real click on the graph-panel switch opens the panel through the fade.
    mouse.click (window.onGrid (454.0f + 13.0f, 150.0f + 41.0f, 240.0f));
    XTestDriver::pumpUntil ([&] { return editor.getWidth() == 840; });
    EXPECT_EQ (editor.getWidth(), 840);
    EXPECT_EQ (editor.getHeight(), 689);
    writePng (mouse.settledCapture (editor.getScreenBounds()), "host-editor-open-1x.png");

    resizeAndSnap ({ 1100, 900 }, 840.0, "host-editor-open-large.png");

    // And closes it again.
    mouse.click (window.onGrid (454.0f + 13.0f, 150.0f + 41.0f, 840.0f));
    XTestDriver::pumpUntil ([&] { return editor.getWidth() == 240; });
    EXPECT_EQ (editor.getWidth(), 240);

    // The window goes only once the fade has ended: JUCE's embedding
    // component answers each move of the plug-in's window with a call to
    // itself, posted with a plain pointer, which must not find it gone.
    mouse.settledCapture (editor.getScreenBounds());
}

TEST_F (HostTest, RealMouseOnTheEditorChangesWhatTheHostSees)
{
    XTestDriver mouse;
    if (! mouse.isAvailable())
        GTEST_SKIP() << "needs an X display with the XTEST extension";
    OpenEditor window (*instance);
    ASSERT_NE (window.editor, nullptr);
    auto& params = instance->getParameters();

    // Bypass switch: a click flips it.
    const auto bypassBefore = params[bypassIndex]->getValue();
    mouse.click (window.onGrid (7.0f + 22.0f, 1334.0f + 19.0f, 240.0f));
    XTestDriver::pumpUntil ([&] { return params[bypassIndex]->getValue() != bypassBefore; });
    EXPECT_NE (params[bypassIndex]->getValue(), bypassBefore);

    // Voicing knob: an upward drag turns it up.
    const auto voicingBefore = params[voicingIndex]->getValue();
    mouse.drag (window.onGrid (35.0f + 50.0f, 405.0f + 55.0f, 240.0f), { 0, -40 });
    XTestDriver::pumpUntil ([&] { return params[voicingIndex]->getValue() > voicingBefore + 0.05f; });
    EXPECT_GT (params[voicingIndex]->getValue(), voicingBefore + 0.05f);
}

// Each arc slider's thumb, found on the screen from its pixels, is dragged
// by a real pointer pressed at its drawn centre: the host sees the value move.
namespace
{
void dragEveryArcThumb (juce::AudioPluginInstance& instance, int scale)
{
    XTestDriver mouse;
    if (! mouse.isAvailable())
        GTEST_SKIP() << "needs an X display with the XTEST extension";

    struct Arc
    {
        const char* parameter;
        juce::Rectangle<float> grid;  // the slider's place on the doubled design grid
    };
    const Arc arcs[] = {
        { "HP Freq", { 43, 838, 124, 236 } },  { "LP Freq", { 76, 164, 119, 194 } },
        { "LB Gain", { 312, 843, 124, 236 } }, { "LMB Gain", { 303, 605, 119, 214 } },
        { "HMB Gain", { 292, 381, 121, 203 } }, { "HB Gain", { 284, 165, 119, 194 } },
        { "Tremor Gain", { 128, 1041, 214, 135 } },
    };
    OpenEditor window (instance);
    ASSERT_NE (window.editor, nullptr);
    auto& editor = *window.editor;

    // The plug-in keeps its window within the screen, so the size is asked
    // for only where it fits.
    const auto wanted = editor.getScreenBounds().withSize (240 * scale, 689 * scale);
    const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (false);
    if (! screen.contains (wanted))
        GTEST_SKIP() << "the screen (" << screen.toString() << ") cannot show the whole window at " << scale
                     << "x (" << wanted.toString() << ")";

    editor.setSize (wanted.getWidth(), wanted.getHeight());
    ASSERT_TRUE (XTestDriver::pumpUntil ([&] { return editor.getScreenBounds() == wanted; }))
        << editor.getScreenBounds().toString();
    mouse.settledCapture (wanted);

    for (const auto& arc : arcs)
    {
        SCOPED_TRACE (juce::String (arc.parameter) + " at " + juce::String (scale) + "x");
        auto* parameter = hosttest::parameterNamed (instance, arc.parameter);
        ASSERT_NE (parameter, nullptr);

        const auto topLeft = window.onGrid (arc.grid.getX(), arc.grid.getY(), 240.0f);
        const auto bottomRight = window.onGrid (arc.grid.getRight(), arc.grid.getBottom(), 240.0f);
        const auto area = juce::Rectangle<int>::leftTopRightBottom (topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);

        // The thumb at the top end of its arc, then in the middle: each
        // picture is taken once the move shows and the arc has settled.
        const auto movedOnScreen = [&] (const juce::Image& from)
        {
            XTestDriver::pumpUntil ([&] { return ! XTestDriver::samePixels (mouse.capture (area), from); });
            return mouse.settledCapture (area);
        };
        const bool atTopAlready = parameter->getValue() > 1.0f - 1e-4f;
        const auto start = mouse.settledCapture (area);
        parameter->setValueNotifyingHost (1.0f);
        const auto elsewhere = atTopAlready ? start : movedOnScreen (start);
        parameter->setValueNotifyingHost (0.5f);
        const auto shown = movedOnScreen (elsewhere);

        const auto thumb = thumbfinder::find (shown, elsewhere, shown.getBounds());
        ASSERT_TRUE (thumb.has_value()) << "no thumb on the screen";
        const auto centre = area.getPosition() + thumb->centre.toInt();

        const float before = parameter->getValue();
        mouse.drag (centre, { 0, -15 * scale });
        XTestDriver::pumpUntil ([&] { return parameter->getValue() > before + 0.05f; });
        EXPECT_GT (parameter->getValue(), before + 0.05f) << "dragged from " << centre.toString();
    }
}
} // namespace

TEST_F (HostTest, RealDragAtEveryArcThumbMovesItsParameterAtTheDesignSize)
{
    dragEveryArcThumb (*instance, 1);
}

// The test script's screen is tall enough for it.
TEST_F (HostTest, RealDragAtEveryArcThumbMovesItsParameterAtTwiceTheDesignSize)
{
    dragEveryArcThumb (*instance, 2);
}

// The leak detector reports when the plug-in's library goes at the end of a
// process, so the cycles run in a child process of this program.
TEST_F (HostTest, EditorClosesAndReopensTwentyTimesWithoutALeak)
{
    if (! canOpenXDisplay())
        GTEST_SKIP() << "needs an X display: the editor opens as a window of its own";

    if (std::getenv ("Q738_HOST_CHILD") != nullptr)
    {
        instance->prepareToPlay (48000.0, 512);
        for (int i = 0; i < 20; ++i)
        {
            OpenEditor window (*instance);
            ASSERT_NE (window.editor, nullptr) << i;
            XTestDriver::pump (i % 5 == 0 ? 300 : 50);
        }
        return;
    }

    instance.reset();
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    ::setenv ("Q738_HOST_CHILD", "1", 1);
    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray { self, "--gtest_filter=HostTest.EditorClosesAndReopensTwentyTimesWithoutALeak" },
                              juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const auto output = child.readAllProcessOutput();
    ::unsetenv ("Q738_HOST_CHILD");

    EXPECT_EQ (child.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
    EXPECT_FALSE (output.contains ("LeakedObjectDetector")) << output;
    EXPECT_FALSE (output.contains ("Leaked objects")) << output;
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const testutil::TemporaryHome home ("q738-host");

    // Before JUCE first talks to the X server.
    prepareBareXServer();

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
