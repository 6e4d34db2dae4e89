#include "EditorTestSupport.h"
#include "Identifiers.h"

namespace
{
using EditorShell = EditorFixture;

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
    EXPECT_NEAR (editor.getConstrainer()->getFixedAspectRatio(), 240.0 / 689.0, 1e-9);
    EXPECT_EQ (limitsOf (editor), juce::Rectangle<int> (240, 689, 3456, 1944));
    EXPECT_EQ (editor.pluginGUI.getBounds(), juce::Rectangle<int> (0, 0, 240, 689));
    EXPECT_EQ (editor.pluginGUI.getParentComponent(), &editor);
    EXPECT_FALSE (editor.plotterButton.getToggleState());

    // A fresh state: the version is stamped, and what was stored before is kept.
    EXPECT_EQ (processor->getExtraSetting (ids::version, ids::extraTag).toString(), ids::versionText);
    EXPECT_EQ (processor->lastVersion, ids::missingInState);
}
} // namespace

namespace
{
TEST_F (EditorShell, WritesSnapshotsAtOneAndTwiceTheDesignSize)
{
    auto& editor = openEditor();
    pump (300);
    for (int scale : { 1, 2 })
    {
        editor.setSize (240 * scale, 689 * scale);
        pump (200);
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
        juce::File file (juce::String (Q738_EDITOR_SNAPSHOT_DIR) + "/editor-closed-" + juce::String (scale) + "x.png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}
} // namespace
