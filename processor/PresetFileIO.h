#pragma once

#include <juce_core/juce_core.h>

// Reading and writing the preset files themselves. The presets folder is
// shared by every instance on the machine and open to the user's file
// manager, so anything may stand where a preset is expected: a device, a pipe,
// a huge file, a link into another folder, a name at the file system's limit.
// These functions run on the caller's thread and never wait on a pipe.

// The largest preset file that is read. A real preset is a few kilobytes; a
// larger file is treated as one that cannot be read, and left as it is.
constexpr size_t maxPresetFileBytes = 1024 * 1024;

// The longest file name, in UTF-8 bytes, that the file systems allow (a
// UTF-16 limit of 255 units is never shorter).
constexpr int maxFileNameBytes = 255;

// True for a regular file, or a link to one; false for folders, devices,
// pipes, sockets and dangling links.
bool isRegularFile (const juce::File& file);

// Reads a preset file whole into `content`. False (and `content` empty) when
// the file is no regular file, is larger than maxPresetFileBytes or cannot be
// read. Never waits on a pipe or a device.
bool readPresetBytes (const juce::File& file, juce::MemoryBlock& content);

// The file that a write to `file` lands in: where `file` is a link (or a chain
// of them), its final target, so that a linked preset stays linked and the
// file it points to gets the new bytes. The file itself otherwise.
juce::File fileWrittenFor (const juce::File& file);

// The hidden temporary file that a write to `target` goes through: beside it,
// its name beginning with "." and keeping the target's extension (so that a
// left-over one looks like a preset and is cleared with the folder's other
// left-overs), and never longer than maxFileNameBytes, however long the
// target's name is. A new name at every call.
juce::File temporaryFileFor (const juce::File& target);

// Writes the data over the file through a hidden temporary file beside it
// (beside the link's target for a link). True only when every byte was
// written and the temporary file replaced the target (juce::File's own
// replaceWithData does not check the write itself); on any failure the old
// file stays as it was and the temporary file goes. Never writes an empty
// block, onto a directory, or into a folder that does not exist.
bool replaceFileChecked (const juce::File& file, const juce::MemoryBlock& data);
