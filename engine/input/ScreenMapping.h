#pragma once
// Conversions from what the operating system reports to screen pixels
// (origin bottom-left, y up). Pixels are counted on the drawable surface,
// which may be larger than the window's size in points on high-density
// displays.
//
// Touches arrive normalised to the window, 0 at the left / top edge and 1 at
// the right / bottom edge, where 1 stands for the last pixel (SDL divides by
// size - 1). So a finger in a corner maps to that corner's pixel, never one
// past it: (0, 0) -> (0, h - 1) and (1, 1) -> (w - 1, 0).
//
// Mouse positions arrive in window points from the top-left corner; the point
// row 0 (the top) becomes pixel row h - 1.

#include "engine/core/Math.h"

namespace eng {

// A normalised touch position on a surface of `pixels` (width, height).
Vec2 NormalizedTouchToScreen(Vec2 normalized, Vec2 pixels);
// A position in window points on a window of `points` whose surface is `pixels`.
Vec2 WindowPointToScreen(Vec2 point, Vec2 points, Vec2 pixels);

}  // namespace eng
