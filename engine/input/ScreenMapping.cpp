#include "engine/input/ScreenMapping.h"

#include <algorithm>

namespace eng {

namespace {
// The index of the last pixel along an axis of `size` pixels (0 for an empty axis).
float LastPixel(float size) { return std::max(size - 1.0f, 0.0f); }
}  // namespace

Vec2 NormalizedTouchToScreen(Vec2 normalized, Vec2 pixels) {
    const float x = normalized.x * LastPixel(pixels.x);
    const float fromTop = normalized.y * LastPixel(pixels.y);
    return {x, LastPixel(pixels.y) - fromTop};
}

Vec2 WindowPointToScreen(Vec2 point, Vec2 points, Vec2 pixels) {
    const float scaleX = points.x > 0.0f ? pixels.x / points.x : 1.0f;
    const float scaleY = points.y > 0.0f ? pixels.y / points.y : 1.0f;
    return {point.x * scaleX, LastPixel(pixels.y) - point.y * scaleY};
}

}  // namespace eng
