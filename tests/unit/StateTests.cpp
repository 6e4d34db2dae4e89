/*
 * Saves the plugin's state to a binary blob, restores it, and checks what survives, what is
 * refused and how extra settings behave beside the parameters in the same tree. Blobs come from a
 * real processor or are built by hand, so that header, length and text can be damaged separately.
 * The refusal tests save the state, offer the bad blob, save again and compare the bytes, which
 * relies on an unchanged state saving identically. The UTF-8 and XML shape checks are also called
 * directly, to pin down which text may reach the parser.
 */
#include <gtest/gtest.h>

#include "Identifiers.h"
#include "ParameterTable.h"
#include "PluginProcessor.h"
#include "ProcessorTestAccess.h"
#include "PresetStore.h"
#include "StateTextCheck.h"

#include <cmath>
#include <cstring>

namespace
{
juce::MemoryBlock saveState (PluginProcessor& p)
{
    juce::MemoryBlock mb;
    p.getStateInformation (mb);
    return mb;
}

// Puts the value together byte by byte, so the result depends neither on the host's byte order nor
// on alignment. The block must hold four bytes from the offset on; nothing here checks it.
juce::uint32 readLE32 (const juce::MemoryBlock& mb, size_t offset)
{
    const auto* b = static_cast<const juce::uint8*> (mb.getData()) + offset;
    return (juce::uint32) b[0] | ((juce::uint32) b[1] << 8) | ((juce::uint32) b[2] << 16) | ((juce::uint32) b[3] << 24);
}

// Builds a blob around any text. The default of -1 stores the true length, while other values are
// stored as given so that a header can lie. The parameter is 64 bits wide so that 0xffffffff stays
// distinct from -1.
juce::MemoryBlock makeBlob (const juce::String& xmlText, juce::int64 lengthField = -1)
{
    juce::MemoryBlock mb;
    const auto utf8 = xmlText.toUTF8();
    // sizeInBytes() counts the terminating zero, which the length field leaves out, hence the
    // minus one here and in the append below.
    const auto n = (juce::uint32) (lengthField >= 0 ? lengthField : (juce::int64) utf8.sizeInBytes() - 1);
    const juce::uint8 header[8] = { 'V', 'C', '2', '!', (juce::uint8) n, (juce::uint8) (n >> 8),
                                    (juce::uint8) (n >> 16), (juce::uint8) (n >> 24) };
    mb.append (header, 8);
    mb.append (utf8.getAddress(), utf8.sizeInBytes() - 1);
    // The closing zero is stored after the text but not counted, so an intact blob is 9 bytes
    // longer than its length field says.
    const char zero = 0;
    mb.append (&zero, 1);
    return mb;
}

// Takes the value in the parameter's own units and converts it to the 0 to 1 range that the host
// call expects. The id must exist, since the pointer is used unchecked.
void setParam (PluginProcessor& p, const juce::String& id, float value)
{
    auto* rp = p.apvts.getParameter (id);
    rp->setValueNotifyingHost (rp->convertTo0to1 (value));
}

// Reads the current value in the parameter's own units, so it compares directly with what setParam
// was given. The id must exist here too.
float raw (PluginProcessor& p, const juce::String& id) { return p.apvts.getRawParameterValue (id)->load(); }
} // namespace

TEST (StateBlob, LayoutIsMagicLengthSingleLineXmlAndZero)
{
    PluginProcessor p;
    const auto mb = saveState (p);
    // Eight header bytes and the closing zero make 9, so a larger size means there is some text.
    // This has to be an ASSERT because the size minus 9 is used as a length below.
    ASSERT_GT (mb.getSize(), 9u);

    const auto* bytes = static_cast<const juce::uint8*> (mb.getData());
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The same four bytes read as one little-endian number: the first byte, 0x56, ends up lowest.
    EXPECT_EQ (readLE32 (mb, 0), 0x21324356u);
    EXPECT_EQ (readLE32 (mb, 4), (juce::uint32) mb.getSize() - 9);
    EXPECT_EQ (bytes[mb.getSize() - 1], 0);

    // The text starts after the 8 header bytes, and leaving out 9 drops both the header and the
    // closing zero.
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (mb.getData()) + 8, (int) mb.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Q738>")) << text.substring (0, 80);
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.contains ("<PARAM id=\"ov_q738_eq1freq_sldr\" value=\"20.0\"/>")) << text;
    EXPECT_TRUE (text.endsWith ("</Q738>"));
}

TEST (StateBlob, RoundTripRestoresParametersAndSettings)
{
    PluginProcessor a;
    setParam (a, ids::eq2gain, -4.5f);
    setParam (a, ids::hpf, 5.0f);
    setParam (a, ids::os, 1.0f);
    // The name holds angle brackets, an ampersand and quotes, which have to be escaped in the XML
    // and come back unchanged.
    a.setExtraSetting ("My <Preset> & \"co\"", ids::presetname, ids::extraTag);
    a.setExtraSetting (3, ids::presetindex, ids::extraTag);
    const auto blob = saveState (a);

    PluginProcessor b;
    EXPECT_TRUE (PluginProcessor::canRestoreState (blob.getData(), (int) blob.getSize()));
    b.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (raw (b, ids::eq2gain), -4.5f);
    EXPECT_FLOAT_EQ (raw (b, ids::hpf), 5.0f);
    EXPECT_FLOAT_EQ (raw (b, ids::os), 1.0f);
    EXPECT_EQ (b.getExtraSetting (ids::presetname, ids::extraTag).toString(), "My <Preset> & \"co\"");
    // The index was stored as an int and comes back as text, hence the cast. That change of type
    // must not alter the bytes saved next.
    EXPECT_EQ ((int) b.getExtraSetting (ids::presetindex, ids::extraTag), 3);

    // Saving the restored state gives the same bytes again.
    EXPECT_EQ (saveState (b), blob);
}

TEST (StateBlob, LowerCaseRootIsAccepted)
{
    PluginProcessor p;
    // The root tag differs from the saved one in case alone. A root with another name is refused
    // in the next test.
    const auto blob = makeBlob ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <q738><PARAM id=\"ov_q738_mix_sldr\" value=\"40.0\"/></q738>");
    EXPECT_TRUE (PluginProcessor::canRestoreState (blob.getData(), (int) blob.getSize()));
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (raw (p, ids::mix), 40.0f);
}

TEST (StateBlob, BadInputsAreNotRestorableAndLeaveTheStateUnchanged)
{
    PluginProcessor p;
    // The values set beforehand differ from the 90 in the bad blobs, so a partial restore shows up
    // in the byte comparison.
    setParam (p, ids::mix, 25.0f);
    p.setExtraSetting ("kept", ids::presetname, ids::extraTag);
    const auto before = saveState (p);

    const juce::String goodXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Q738><PARAM id=\"ov_q738_mix_sldr\" value=\"90.0\"/></Q738>";
    auto wrongMagic = makeBlob (goodXml);
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    auto truncatedHeader = makeBlob (goodXml);
    // Cuts the blob right after its header, which still announces the full length of a text that
    // is no longer there.
    truncatedHeader.setSize (8);

    struct Case { const char* what; juce::MemoryBlock data; };
    // The length cases keep the good XML, so the length field alone must get them refused. Read as
    // signed 32-bit numbers, 0x80000000 and 0xffffffff would be negative, which a plain upper
    // limit would let through.
    const Case cases[] = {
        { "empty", {} },
        { "three bytes", juce::MemoryBlock ("VC2", 3) },
        { "header only", truncatedHeader },
        { "wrong magic", wrongMagic },
        { "zero length", makeBlob (goodXml, 0) },
        { "huge length", makeBlob (goodXml, 0x80000000LL) },
        { "length 0xffffffff", makeBlob (goodXml, 0xffffffffLL) },
        { "malformed xml", makeBlob ("<?xml version=\"1.0\"?> <Q738><PARAM id=") },
        { "not xml", makeBlob ("hello world") },
        { "other root", makeBlob ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Q560><PARAM id=\"ov_q738_mix_sldr\" value=\"90.0\"/></Q560>") },
        { "random bytes", juce::MemoryBlock ("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c", 12) },
    };

    for (const auto& c : cases)
    {
        EXPECT_FALSE (PluginProcessor::canRestoreState (c.data.getData(), (int) c.data.getSize())) << c.what;
        // Restoring is tried even though canRestoreState has said no, because setStateInformation
        // has to refuse bad data by itself. All cases share one processor, so damage done by one
        // would show in those after it.
        p.setStateInformation (c.data.getData(), (int) c.data.getSize());
        EXPECT_EQ (saveState (p), before) << c.what;
    }
    // A null pointer must be refused although the size claims 100 bytes.
    EXPECT_FALSE (PluginProcessor::canRestoreState (nullptr, 100));
    p.setStateInformation (nullptr, 100);
    EXPECT_EQ (saveState (p), before);
}

TEST (StateBlob, LengthLongerThanTheDataReadsWhatIsThere)
{
    PluginProcessor p;
    // The length field claims 100000 bytes for a text of about a hundred. Unlike the huge lengths
    // above, this is accepted, and the text is read up to the end of the data.
    const auto blob = makeBlob ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Q738><PARAM id=\"ov_q738_mix_sldr\" value=\"60.0\"/></Q738>", 100000);
    // The size passed leaves off the closing zero, so the reader has to stop by the size and not
    // by a terminator.
    p.setStateInformation (blob.getData(), (int) blob.getSize() - 1);
    EXPECT_FLOAT_EQ (raw (p, ids::mix), 60.0f);
}

TEST (StateBlob, ParameterValueThatIsNoNumberTakesTheDefault)
{
    PluginProcessor p;
    const auto blob = makeBlob ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Q738>"
                                "<PARAM id=\"ov_q738_mix_sldr\" value=\"nan\"/>"
                                "<PARAM id=\"ov_q738_eq1gain_sldr\" value=\"-NaN\"/>"
                                "<PARAM id=\"ov_q738_hpf_sldr\" value=\"5.0\"/>"
                                "<PARAM id=\"ov_q738_outgain_btn\" value=\"inf\"/>"
                                "<EXTRA id=\"ov_q738_presetname\" value=\"nan\"/></Q738>");
    // Both parameters are moved first, so that the checks can tell a return to the default from a
    // value merely left alone.
    setParam (p, ids::mix, 40.0f);
    setParam (p, ids::eq1gain, 3.0f);
    p.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_FLOAT_EQ (raw (p, ids::mix), params::defaultOf (ids::mix));
    EXPECT_FLOAT_EQ (raw (p, ids::eq1gain), params::defaultOf (ids::eq1gain));
    EXPECT_FLOAT_EQ (raw (p, ids::hpf), 5.0f);
    EXPECT_FLOAT_EQ (raw (p, ids::outgain), 12.0f);   // clamped into the range
    // The word is ordinary text in an extra setting, so the rule for parameter values must not
    // reach it.
    EXPECT_EQ (p.getExtraSetting (ids::presetname, ids::extraTag).toString(), "nan");

    const auto saved = saveState (p);
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + 8, (int) saved.getSize() - 9);
    EXPECT_FALSE (text.containsIgnoreCase ("<PARAM id=\"ov_q738_mix_sldr\" value=\"nan")) << text;
    // Goes through all parameter ids, also those the blob does not name, so that no value that is
    // not finite slips in.
    for (const auto& id : internals (p).parameterIds)
        EXPECT_TRUE (std::isfinite (raw (p, id))) << id;
}

TEST (ExtraSettings, MissingSettingGivesTheSentinel)
{
    PluginProcessor p;
    for (const auto* key : { &ids::presetindex, &ids::wwidth, &ids::plotter })
    {
        // The marker is a text that converts to 0 and to false. A caller that only casts cannot
        // tell a missing setting from a stored 0; comparing the text can.
        const auto v = p.getExtraSetting (*key, ids::extraTag);
        EXPECT_EQ (v.toString(), "Invalid Tree!!");
        EXPECT_EQ ((int) v, 0);
        EXPECT_FALSE ((bool) v);
    }
    // Storing the width must not make the height look present.
    p.setExtraSetting (5, ids::wwidth, ids::extraTag);
    EXPECT_EQ (p.getExtraSetting (ids::wheight, ids::extraTag).toString(), "Invalid Tree!!");
}

TEST (ExtraSettings, KeysMatchWithoutRegardToCase)
{
    PluginProcessor p;
    p.setExtraSetting (7, ids::presetindex.toUpperCase(), ids::extraTag);
    EXPECT_EQ ((int) p.getExtraSetting (ids::presetindex, ids::extraTag), 7);
    // Here the tag is in the other case as well, and the write must still find the child made by
    // the first call.
    p.setExtraSetting (8, ids::presetindex, "extra");
    EXPECT_EQ ((int) p.getExtraSetting (ids::presetindex.toUpperCase(), ids::extraTag), 8);

    int extras = 0;
    // Counts the children for this key in the whole tree: the second write must have updated the
    // first child instead of adding another.
    for (auto child : p.apvts.state)
        extras += child.getProperty ("id").toString().equalsIgnoreCase (ids::presetindex) ? 1 : 0;
    EXPECT_EQ (extras, 1);
}

TEST (ExtraSettings, NewKeyIsAppendedOnceAndValuesKeepTheirType)
{
    PluginProcessor p;
    // The child count before the first write is also the index at which an appended child must
    // appear.
    const int before = p.apvts.state.getNumChildren();
    p.setExtraSetting (1.5, ids::iirrange, ids::extraTag);
    p.setExtraSetting (4.0, ids::iirrange, ids::extraTag);
    EXPECT_EQ (p.apvts.state.getNumChildren(), before + 1);
    auto last = p.apvts.state.getChild (before);
    EXPECT_EQ (last.getType().toString(), "EXTRA");
    // The order of the two properties matters, because the attributes of the saved XML are
    // expected as id first, then value.
    EXPECT_EQ (last.getPropertyName (0).toString(), "id");
    EXPECT_EQ (last.getPropertyName (1).toString(), "value");
    EXPECT_TRUE (p.getExtraSetting (ids::iirrange, ids::extraTag).isDouble());
    EXPECT_DOUBLE_EQ ((double) p.getExtraSetting (ids::iirrange, ids::extraTag), 4.0);

    p.setExtraSetting (true, ids::iometermode, ids::extraTag);
    EXPECT_TRUE (p.getExtraSetting (ids::iometermode, ids::extraTag).isBool());

    // After a restore from a blob, every value comes back as text.
    juce::MemoryBlock mb;
    p.getStateInformation (mb);
    p.setStateInformation (mb.getData(), (int) mb.getSize());
    // The blob carries no types, so the double returns as a string. The stored true still reads as
    // 1 through a cast, so callers should cast and not test the type.
    EXPECT_TRUE (p.getExtraSetting (ids::iirrange, ids::extraTag).isString());
    EXPECT_EQ ((int) p.getExtraSetting (ids::iometermode, ids::extraTag), 1);
}

TEST (ExtraSettings, DuplicateChildrenAreAllWrittenAndTheFirstIsRead)
{
    PluginProcessor p;
    const auto blob = makeBlob ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Q738>"
                                "<EXTRA id=\"ov_q738_presetname\" value=\"first\"/>"
                                "<EXTRA id=\"OV_Q738_PRESETNAME\" value=\"second\"/></Q738>");
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (p.getExtraSetting (ids::presetname, ids::extraTag).toString(), "first");

    // A write has to reach both children, although a read uses the first. If it changed just one,
    // the saved state would carry two different values for the same key.
    p.setExtraSetting ("both", ids::presetname, ids::extraTag);
    int matches = 0;
    for (auto child : p.apvts.state)
        if (child.hasType ("EXTRA"))
        {
            EXPECT_EQ (child.getProperty ("value").toString(), "both");
            ++matches;
        }
    EXPECT_EQ (matches, 2);
}

TEST (StateBlob, InvalidUtf8IsRefusedWithoutReadingPastTheData)
{
    PluginProcessor p;
    juce::MemoryBlock before;
    p.getStateInformation (before);

    // Broken multi-byte sequences, as a corrupt blob may hold them: JUCE's
    // reader would walk past the end of the text on some of these.
    const char* texts[] = { "<Q738 a=\"\xf2", "<?xml version=\"1.0\"\xdc\xdc\xdc?><Q738/>", "<Q738 a=\"\xc0\xaf\"/>",
                            "<Q738 a=\"\xed\xa0\x80\"/>", "<Q738 a=\"\xf4\x90\x80\x80\"/>", "<Q738>\x80</Q738>" };
    for (const auto* t : texts)
    {
        // Built by hand so that the broken bytes go in untouched, without passing through a
        // juce::String. The length is right and no zero follows, so the bytes are the one thing
        // wrong. The name hides the raw() helper inside this loop.
        juce::MemoryBlock raw ("VC2!", 4);
        const auto n = (juce::uint32) strlen (t);
        raw.append (&n, 4);
        raw.append (t, strlen (t));
        p.setStateInformation (raw.getData(), (int) raw.getSize());
        juce::MemoryBlock after;
        p.getStateInformation (after);
        EXPECT_EQ (after, before) << t;
    }
    // The counterpart: valid sequences of two, three and four bytes must pass, so the check cannot
    // simply refuse whatever is not ASCII.
    const char* good = "plain \xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5";
    EXPECT_TRUE (isStrictUtf8 (good, (int) strlen (good)));
}

TEST (StateBlob, OnlyTextShapedLikeASavedStateReachesTheParser)
{
    struct Case { const char* text; bool accepted; };
    // The entry at index 4, the one that hangs the parser, is used again at the end of this test,
    // so a case added before it means changing that index.
    const Case cases[] = {
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Q738><PARAM id=\"a\" value=\"1.0\"/></Q738>", true },
        { "<Q738/>", true },
        { "  <Q738 a='x &amp; &#60; &#x3C; \xc3\xa9'>\n  <EXTRA id=\"k\" value=\"\"/>\n</Q738>\n", true },
        { "<Q738><A><B><C/></B></A></Q738>", true },
        // Found by the fuzzer: JUCE's parser never returns on this one.
        { "<?xml erivron=\"1.0\" enCoding=\"UTF-8\"?> <Q738><38><?xml vePARAM\"UTF-8\"?>(<Q738>=\"1.0\" /></Q47", false },
        { "<Q738>text</Q738>", false },
        { "<Q738></Q739>", false },
        { "<Q738><PARAM></Q738>", false },
        { "<Q738 a=1/>", false },
        { "<Q738 a=\"1\"b=\"2\"/>", false },
        { "<Q738 a=\"<\"/>", false },
        { "<Q738 a=\"&bogus\"/>", false },
        { "<!DOCTYPE x><Q738/>", false },
        { "<Q738/><Q738/>", false },
        { "<Q738/> trailing", false },
        { "<?xml version=\"1.0\"", false },
        { "<!-- c --><Q738/>", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isStateXmlShape (c.text, (int) strlen (c.text)), c.accepted) << c.text;

    juce::String deep;
    // One level more than allowed, with each tag properly closed, so that the depth alone is what
    // gets it refused.
    for (int i = 0; i < maxStateDepth + 1; ++i) deep << "<a>";
    for (int i = 0; i < maxStateDepth + 1; ++i) deep << "</a>";
    EXPECT_FALSE (isStateXmlShape (deep.toRawUTF8(), (int) deep.getNumBytesAsUTF8()));

    // Everything the processor writes passes.
    PluginProcessor p;
    // Quotes, brackets, an ampersand, a two-byte character, a newline and a tab: the writer must
    // escape them so that the shape check accepts the text and the name returns unchanged.
    const auto oddName = juce::String::fromUTF8 ("odd \"name\" <&> \xc3\xa9\n\ttab");
    p.setExtraSetting (oddName, ids::presetname, ids::extraTag);
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    EXPECT_TRUE (isStateXmlShape (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9));
    PluginProcessor q;
    q.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (q.getExtraSetting (ids::presetname, ids::extraTag).toString(), oddName);

    // The hanging document as a whole blob: refused, promptly.
    const auto hang = makeBlob (cases[4].text);
    juce::MemoryBlock before;
    q.getStateInformation (before);
    // The call has no time limit around it, so if this text did reach the parser, the test run
    // would hang here instead of reporting a failure.
    q.setStateInformation (hang.getData(), (int) hang.getSize());
    juce::MemoryBlock after;
    q.getStateInformation (after);
    EXPECT_EQ (after, before);
}

// A damaged file may name an attribute twice: the restored state still saves
// a blob that reads back as itself.
TEST (StateBlob, AttributeNamedTwiceStillSavesAStateThatReadsBack)
{
    PluginProcessor p;
    const auto blob = makeBlob ("<?xml v08\"?> <q738><PARAMM id=\"ov_q738_hpf_sldr\" id=\"o99\"/></q738>");
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    // What the damaged blob itself turns into is not checked. The requirement is that the first
    // save, once restored, saves as the same text again.
    const auto saved = saveState (p);
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    const auto again = saveState (p);
    // Compares the XML as strings and not the raw blocks, so a failure prints readable text.
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + 8, (int) saved.getSize() - 9),
               juce::String::fromUTF8 (static_cast<const char*> (again.getData()) + 8, (int) again.getSize() - 9));
}
