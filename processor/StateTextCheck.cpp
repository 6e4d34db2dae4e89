#include "StateTextCheck.h"

#include <cctype>
#include <cstdint>


bool isStrictUtf8 (const char* text, int numBytes)
{
    const auto* b = reinterpret_cast<const std::uint8_t*> (text);
    int i = 0;

    auto continuation = [&] (int offset) { return i + offset < numBytes && (b[i + offset] & 0xc0) == 0x80; };

    while (i < numBytes)
    {
        const auto c = b[i];
        int length = 0;

        if (c < 0x80)
            length = 1;
        else if (c >= 0xc2 && c <= 0xdf)
            length = continuation (1) ? 2 : 0;
        else if (c >= 0xe0 && c <= 0xef)
        {
            const auto lo = (c == 0xe0) ? 0xa0 : 0x80;   // no overlong forms
            const auto hi = (c == 0xed) ? 0x9f : 0xbf;   // no surrogates
            length = (i + 1 < numBytes && b[i + 1] >= lo && b[i + 1] <= hi && continuation (2)) ? 3 : 0;
        }
        else if (c >= 0xf0 && c <= 0xf4)
        {
            const auto lo = (c == 0xf0) ? 0x90 : 0x80;
            const auto hi = (c == 0xf4) ? 0x8f : 0xbf;   // nothing above U+10FFFF
            length = (i + 1 < numBytes && b[i + 1] >= lo && b[i + 1] <= hi && continuation (2) && continuation (3)) ? 4 : 0;
        }

        if (length == 0)
            return false;

        i += length;
    }

    return true;
}

namespace
{
class ShapeReader
{
public:
    ShapeReader (const char* t, int n) : text (reinterpret_cast<const std::uint8_t*> (t)), size (n) {}

    bool document()
    {
        skipSpace();
        if (startsWith ("<?xml"))
        {
            pos += 5;
            while (pos + 1 < size && ! (text[pos] == '?' && text[pos + 1] == '>'))
            {
                if (text[pos] == '<')
                    return false;
                ++pos;
            }
            if (pos + 1 >= size)
                return false;
            pos += 2;
            skipSpace();
        }

        if (! element (0))
            return false;

        skipSpace();
        return pos == size;
    }

private:
    const std::uint8_t* text;
    int size;
    int pos = 0;

    bool atEnd() const { return pos >= size; }
    std::uint8_t peek (int offset = 0) const { return pos + offset < size ? text[pos + offset] : 0; }

    bool startsWith (const char* s) const
    {
        for (int i = 0; s[i] != 0; ++i)
            if (peek (i) != (std::uint8_t) s[i])
                return false;
        return true;
    }

    static bool isSpace (std::uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    static bool isNameChar (std::uint8_t c)
    {
        return c > ' ' && c != '<' && c != '>' && c != '/' && c != '=' && c != '?' && c != '!'
               && c != '"' && c != '\'' && c != '&';
    }

    void skipSpace()
    {
        while (! atEnd() && isSpace (text[pos]))
            ++pos;
    }

    // A name; returns its start and length.
    bool name (int& start, int& length)
    {
        start = pos;
        while (! atEnd() && isNameChar (text[pos]))
            ++pos;
        length = pos - start;
        return length > 0;
    }

    bool reference()
    {
        // "&" already read: "&#123;", "&#x1F;" or "&name;".
        int count = 0;
        if (peek() == '#')
        {
            ++pos;
            const bool hex = peek() == 'x';
            if (hex)
                ++pos;
            while (! atEnd() && (std::isdigit (text[pos]) || (hex && std::isxdigit (text[pos]))))
                ++pos, ++count;
        }
        else
        {
            while (! atEnd() && std::isalpha (text[pos]))
                ++pos, ++count;
        }
        if (count == 0 || count > 10 || peek() != ';')
            return false;
        ++pos;
        return true;
    }

    bool attributeValue()
    {
        const auto quote = peek();
        if (quote != '"' && quote != '\'')
            return false;
        ++pos;
        while (! atEnd() && text[pos] != quote)
        {
            const auto c = text[pos++];
            if (c == '<')
                return false;
            if (c == '&' && ! reference())
                return false;
        }
        if (atEnd())
            return false;
        ++pos;
        return true;
    }

    bool element (int depth)
    {
        if (depth >= maxStateDepth || peek() != '<')
            return false;
        ++pos;

        int tagStart = 0, tagLength = 0;
        if (! name (tagStart, tagLength))
            return false;

        for (;;)
        {
            const bool hadSpace = ! atEnd() && isSpace (text[pos]);
            skipSpace();

            if (startsWith ("/>"))
            {
                pos += 2;
                return true;
            }
            if (peek() == '>')
            {
                ++pos;
                break;
            }

            int attrStart = 0, attrLength = 0;
            if (! hadSpace || ! name (attrStart, attrLength))
                return false;
            skipSpace();
            if (peek() != '=')
                return false;
            ++pos;
            skipSpace();
            if (! attributeValue())
                return false;
        }

        // Children, then the matching end tag.
        for (;;)
        {
            skipSpace();
            if (startsWith ("</"))
            {
                pos += 2;
                int endStart = 0, endLength = 0;
                if (! name (endStart, endLength) || endLength != tagLength)
                    return false;
                for (int i = 0; i < tagLength; ++i)
                    if (text[endStart + i] != text[tagStart + i])
                        return false;
                skipSpace();
                if (peek() != '>')
                    return false;
                ++pos;
                return true;
            }
            if (! element (depth + 1))
                return false;
        }
    }
};
} // namespace

bool isStateXmlShape (const char* text, int numBytes)
{
    if (text == nullptr || numBytes <= 0)
        return false;
    return ShapeReader (text, numBytes).document();
}
