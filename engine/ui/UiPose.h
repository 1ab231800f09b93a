#pragma once
// The world pose of a UI element (its Transform's linear map and origin),
// built top-down while the draw and hit-test passes walk a canvas, so each
// element costs one matrix product instead of a walk up its parents. A turn
// of zero degrees costs no trigonometry.

#include <array>

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace eng {

class Transform;

struct UiPose {
    Mat3 linear{};
    Vec3 origin{};

    // The pose of `t` under a parent whose pose this is.
    UiPose Child(const Transform& t) const;
    // A point of the element's local space in screen pixels.
    Vec2 Apply(Vec2 local) const;
    // The corners of a local rectangle: lower-left, upper-left, upper-right, lower-right.
    std::array<Vec2, 4> Corners(const RectF& rect) const;
    // Pixels per local unit along the element's x and y (signed: a mirrored
    // axis is negative), and its turn in degrees, counter-clockwise.
    Vec2 Scale() const;
    float Rotation() const;
};

// Where a screen point falls in a rectangle given by its corners (as
// UiPose::Corners gives them): fractions along its width and height. False
// when the rectangle has no area.
bool CornerFractions(const std::array<Vec2, 4>& corners, Vec2 screen, Vec2& fractions);
// Whether the point lies inside, lower and left edges included.
bool CornersContain(const std::array<Vec2, 4>& corners, Vec2 screen);
// Axis-aligned bounds of the corners.
RectF CornerBounds(const std::array<Vec2, 4>& corners);

}  // namespace eng
