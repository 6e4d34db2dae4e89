#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// State trees to and from XML, at a cost that grows with the tree. A state
// comes from a host or a preset file and can be anything up to the preset
// size limit, such as one element with tens of thousands of attributes.
// juce::XmlElement offers no walk over an element's attributes (each access
// by index walks its list from the start) and sets each attribute by
// searching that list, so JUCE's own one-by-one calls would cost the square
// of the attribute count there. These functions make one pass instead.

// The tree, with every element keeping only the first attribute of each name
// (JUCE's parser keeps every one that a damaged text repeats). A tree without
// repeats comes back as it is.
std::unique_ptr<juce::XmlElement> keepFirstAttributeOfEachName (std::unique_ptr<juce::XmlElement> tree);

// The same element tree as juce::ValueTree::createXml gives, for the value
// types that a state holds (numbers, booleans, texts, binary data); none for
// an invalid tree.
std::unique_ptr<juce::XmlElement> createXmlOf (const juce::ValueTree& tree);
