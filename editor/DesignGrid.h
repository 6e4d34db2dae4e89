#pragma once

// The editor's geometry is proportional: every child is placed from this
// design size (the control strip at scale 1) or from its doubled grid.
namespace designgrid
{
constexpr float width = 240.0f;
constexpr float height = 689.0f;
constexpr float doubledWidth = 2.0f * width;
constexpr float doubledHeight = 2.0f * height;
} // namespace designgrid
