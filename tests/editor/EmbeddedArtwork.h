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

// Every picture the editor draws (the three unused ones are not embedded).
const std::vector<EmbeddedPicture>& embeddedPictures();
} // namespace testart
