#pragma once

#include <BinaryData.h>

#include <vector>

namespace testart
{
// One embedded picture with the size and frame count it must have.
struct EmbeddedPicture
{
    const char* name;
    const char* data;
    int size;
    int width, height, frames;
    bool opaque;
};

// Every embedded picture: the ones the editor draws and the three it does not
// (the faceplate on the wide canvas, the darker store-size key, the delta key).
const std::vector<EmbeddedPicture>& embeddedPictures();
} // namespace testart
