#include <gtest/gtest.h>

#include "Identifiers.h"
#include "PluginProcessor.h"
#include "PresetStore.h"
#include "StateXml.h"
#include "TestHelpers.h"

#include <functional>

namespace
{
juce::String singleLine (const juce::XmlElement& xml)
{
    return xml.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

// The text of an element with `count` extra attributes "w0" to "w<count-1>"
// in front of the given ones.
juce::String wideElement (const juce::String& tag, int count, const juce::String& rest)
{
    juce::MemoryOutputStream text;
    text << "<" << tag;
    for (int i = 0; i < count; ++i)
        text << " w" << i << "=\"" << i << "\"";
    text << rest;
    return text.toUTF8();
}
} // namespace

TEST (StateXml, RepeatedAttributesLeaveTheFirstOfEachNameInItsPlace)
{
    // clang-format off
    struct Case { const char* text; const char* expected; };
    const Case cases[] = {
        { "<Q738 a=\"1\" b=\"2\"><P id=\"x\"/></Q738>",         "<Q738 a=\"1\" b=\"2\"><P id=\"x\"/></Q738>" },
        { "<Q738 a=\"1\" b=\"2\" a=\"3\" c=\"4\" b=\"5\"/>",     "<Q738 a=\"1\" b=\"2\" c=\"4\"/>" },
        { "<Q738><P id=\"x\" id=\"y\" value=\"1\"/><P id=\"z\"/></Q738>",
          "<Q738><P id=\"x\" value=\"1\"/><P id=\"z\"/></Q738>" },
        // Values come back exactly, whatever they hold.
        { "<Q738 a=\"&amp;&lt;&gt;&quot;&apos;&#10;&#x263a;\u00e9\" a=\"\"/>",
          "<Q738 a=\"&amp;&lt;&gt;&quot;'&#10;\u263a\u00e9\"/>" },
        // A base64 name is a name of its own, not the plain one.
        { "<Q738 base64:k=\"3.AAAA\" k=\"1\" base64:k=\"x\"/>", "<Q738 base64:k=\"3.AAAA\" k=\"1\"/>" },
        // Deep trees keep their shape.
        { "<Q738><A><B><C x=\"1\" x=\"2\"/></B></A><D/></Q738>", "<Q738><A><B><C x=\"1\"/></B></A><D/></Q738>" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        auto tree = keepFirstAttributeOfEachName (juce::parseXML (juce::String::fromUTF8 (c.text)));
        ASSERT_NE (tree, nullptr) << c.text;
        EXPECT_EQ (singleLine (*tree), singleLine (*juce::parseXML (juce::String::fromUTF8 (c.expected)))) << c.text;
    }
}

TEST (StateXml, ValueTreeXmlIsJucesOwnForEveryKindOfValue)
{
    juce::ValueTree tree ("Q738");
    tree.setProperty ("text", juce::String::fromUTF8 ("a \"quoted\" <tag> & \u00e9 \u263a\nline"), nullptr);
    tree.setProperty ("int", 42, nullptr);
    tree.setProperty ("big", (juce::int64) 1 << 40, nullptr);
    tree.setProperty ("double", 0.1, nullptr);
    tree.setProperty ("whole", 3.0, nullptr);
    tree.setProperty ("bool", true, nullptr);
    tree.setProperty ("empty", juce::var(), nullptr);
    tree.setProperty ("blob", juce::var (juce::MemoryBlock ("\x01\x02\x03zz", 5)), nullptr);
    juce::ValueTree child ("PARAM");
    child.setProperty ("id", ids::mix, nullptr);
    child.setProperty ("value", 12.5f, nullptr);
    tree.appendChild (child, nullptr);
    tree.appendChild (juce::ValueTree ("EXTRA"), nullptr);
    juce::ValueTree deep ("A");
    deep.appendChild (juce::ValueTree ("B").setProperty ("x", -1, nullptr), nullptr);
    tree.appendChild (deep, nullptr);

    PluginProcessor p;
    p.setExtraSetting ("Preset & <name>", ids::presetname, ids::extraTag);

    for (const auto& t : { tree, p.apvts.copyState(), juce::ValueTree ("Q738"), child })
    {
        const auto ours = createXmlOf (t);
        const auto juces = t.createXml();
        ASSERT_NE (ours, nullptr);
        EXPECT_EQ (singleLine (*ours), singleLine (*juces));
    }

    EXPECT_EQ (createXmlOf (juce::ValueTree()), nullptr);
}

// Every start-up decodes and encodes every preset, and a host restores and
// saves a state the same way: the cost follows the attribute count. The
// ratio of two sizes ten apart shows it; the figures themselves are the
// benchmark's.
TEST (StateXml, DecodingAndEncodingGrowLinearlyWithTheAttributeCount)
{
    auto blobWith = [] (int count)
    {
        return encodeStateBlob (*juce::parseXML (wideElement ("Q738", count, "><PARAM id=\"" + ids::mix + "\" value=\"5\"/></Q738>")));
    };

    const auto small = blobWith (4000), large = blobWith (40000);
    PluginProcessor p;

    // clang-format off
    struct Case { const char* what; std::function<void (const juce::MemoryBlock&)> work; };
    const Case cases[] = {
        { "decode and encode", [] (const juce::MemoryBlock& blob)
          {
              auto state = decodeStateBlob (blob.getData(), (int) blob.getSize());
              ASSERT_NE (state, nullptr);
              encodeStateBlob (*state);
          } },
        { "restore and save", [&p] (const juce::MemoryBlock& blob)
          {
              p.setStateInformation (blob.getData(), (int) blob.getSize());
              juce::MemoryBlock saved;
              p.getStateInformation (saved);
              ASSERT_GT (saved.getSize(), blob.getSize());
          } },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        const auto ratio = testutil::bestSecondsOf ([&] { c.work (large); }) / testutil::bestSecondsOf ([&] { c.work (small); });

        // Ten times the attributes: about ten times the time (JUCE's string
        // pool and the allocator add a little); the square would be a hundred.
        EXPECT_LT (ratio, 30.0) << c.what;
    }
}
