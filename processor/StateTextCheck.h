#pragma once

// Checks made on the text of a state blob before JUCE's XML parser sees it.
// A host, an A/B slot or a preset file can hand the processor any bytes; JUCE's
// UTF-8 reader walks past the end of a truncated multi-byte sequence, and its
// parser can loop for ever on some malformed documents. Everything this
// plug-in writes passes both checks.

// True when the bytes are well-formed UTF-8 (no stray continuation bytes,
// truncated sequences, overlong forms, surrogates or code points past U+10FFFF).
bool isStrictUtf8 (const char* text, int numBytes);

// True when the text has the shape of a saved state: an optional XML
// declaration, then one element tree of tags with quoted attributes, well
// nested with matching end tags, at most maxStateDepth deep, and nothing but
// white space between the tags. Attribute values may hold character and
// entity references.
constexpr int maxStateDepth = 32;
bool isStateXmlShape (const char* text, int numBytes);
