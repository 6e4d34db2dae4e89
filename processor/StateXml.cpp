#include "StateXml.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{
struct StringHash
{
    size_t operator() (const juce::String& s) const noexcept { return static_cast<size_t> (s.hash()); }
};

using NameSet = std::unordered_set<juce::String, StringHash>;

// XML text is the one way into a juce::XmlElement that builds its attribute
// lists in one pass: the trees below are written as text and read back.
// JUCE's parser takes an attribute value as it stands between the quotes,
// apart from references, so these four are all that need escaping.
void writeEscaped (juce::MemoryOutputStream& out, const juce::String& text)
{
    for (auto p = text.toUTF8(); ! p.isEmpty();)
    {
        const auto start = p;
        const auto c = p.getAndAdvance();
        if (c == '&')
            out << "&amp;";
        else if (c == '"')
            out << "&quot;";
        else if (c == '<')
            out << "&lt;";
        else if (c == '>')
            out << "&gt;";
        else
            out.write (start.getAddress(), static_cast<size_t> (p.getAddress() - start.getAddress()));
    }
}

void writeAttribute (juce::MemoryOutputStream& out, const juce::String& name, const juce::String& value)
{
    out << " " << name << "=\"";
    writeEscaped (out, value);
    out << "\"";
}

bool namesAnAttributeTwice (const juce::XmlElement& element)
{
    // juce::NamedValueSet reads an element's whole attribute list in one walk.
    juce::NamedValueSet attributes;
    attributes.setFromXmlAttributes (element);

    NameSet seen;
    seen.reserve (static_cast<size_t> (attributes.size()));
    for (const auto& attribute : attributes)
    {
        // The set decodes the value of a "base64:" name and drops the prefix.
        const auto name = attribute.value.isBinaryData() ? "base64:" + attribute.name.toString()
                                                         : attribute.name.toString();
        if (! seen.insert (name).second)
            return true;
    }

    for (auto* child : element.getChildIterator())
        if (namesAnAttributeTwice (*child))
            return true;

    return false;
}

// The attributes are taken off the front of each list as they are written,
// one step each: the tree is spent afterwards.
void writeWithFirstAttributesOnly (juce::XmlElement& element, juce::MemoryOutputStream& out)
{
    if (element.isTextElement())
    {
        writeEscaped (out, element.getText());
        return;
    }

    out << "<" << element.getTagName();

    NameSet seen;
    for (;;)
    {
        const auto name = element.getAttributeName (0);
        if (name.isEmpty())
            break;

        const auto value = element.getAttributeValue (0);
        element.removeAttribute (name);
        if (seen.insert (name).second)
            writeAttribute (out, name, value);
    }

    if (element.getFirstChildElement() == nullptr)
    {
        out << "/>";
        return;
    }

    out << ">";
    for (auto* child : element.getChildIterator())
        writeWithFirstAttributesOnly (*child, out);
    out << "</" << element.getTagName() << ">";
}

// One tree of juce::ValueTree's stream format (type, properties, children),
// as juce::ValueTree::createXml would write it: a binary value under
// "base64:" and its name, and a name that comes twice keeps its first place
// and takes its last value (juce::XmlElement::setAttribute).
bool writeStreamedTree (juce::MemoryInputStream& in, juce::MemoryOutputStream& out)
{
    const auto type = in.readString();
    if (type.isEmpty())
        return false;

    std::vector<std::pair<juce::String, juce::String>> attributes;
    std::unordered_map<juce::String, size_t, StringHash> places;

    const int propertyCount = in.readCompressedInt();
    for (int i = 0; i < propertyCount && ! in.isExhausted(); ++i)
    {
        auto name = in.readString();
        const auto value = juce::var::readFromStream (in);

        juce::String text;
        if (const auto* block = value.getBinaryData())
        {
            name = "base64:" + name;
            text = block->toBase64Encoding();
        }
        else
        {
            text = value.toString();
        }

        const auto [place, added] = places.emplace (name, attributes.size());
        if (added)
            attributes.emplace_back (name, text);
        else
            attributes[place->second].second = text;
    }

    out << "<" << type;
    for (const auto& [name, text] : attributes)
        writeAttribute (out, name, text);

    const int childCount = in.readCompressedInt();
    if (childCount <= 0)
    {
        out << "/>";
        return true;
    }

    out << ">";
    for (int i = 0; i < childCount; ++i)
        if (! writeStreamedTree (in, out))
            return false;
    out << "</" << type << ">";
    return true;
}
} // namespace

std::unique_ptr<juce::XmlElement> keepFirstAttributeOfEachName (std::unique_ptr<juce::XmlElement> tree)
{
    if (tree == nullptr || ! namesAnAttributeTwice (*tree))
        return tree;

    juce::MemoryOutputStream text;
    writeWithFirstAttributesOnly (*tree, text);
    return juce::parseXML (text.toUTF8());
}

std::unique_ptr<juce::XmlElement> createXmlOf (const juce::ValueTree& tree)
{
    if (! tree.isValid())
        return {};

    // The stream format is the one public walk over a value tree's properties
    // by position; asking for each property by name searches them all.
    juce::MemoryOutputStream streamed;
    tree.writeToStream (streamed);

    juce::MemoryInputStream in (streamed.getData(), streamed.getDataSize(), false);
    juce::MemoryOutputStream text;
    if (! writeStreamedTree (in, text))
        return {};

    return juce::parseXML (text.toUTF8());
}
