/*
 * Carries element poses down a canvas and maps local rectangles to the screen and back. Child
 * composes a parent's pose with a Transform, Apply and Corners give screen points, and Scale and
 * Rotation split the linear map into what a draw command needs. The corner functions work on the
 * output of Corners and rely on its order.
 */
#include "engine/ui/UiPose.h"
#include "engine/math/FloatMath.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

namespace eng {

namespace {
constexpr float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
}  // namespace

UiPose UiPose::Child(const Transform& t) const {
    const Vec3 euler = t.localEulerAngles();
    const Vec3 s = t.localScale();
    Mat3 local = euler == Vec3{} ? Mat3{} : Mat3::FromEuler(euler);
    // Scaling the columns applies the scale before the turn, along the element's own axes.
    for (int r = 0; r < 3; ++r) {
        local.m[r][0] *= s.x;
        local.m[r][1] *= s.y;
        local.m[r][2] *= s.z;
    }
    return {linear * local, linear * t.localPosition() + origin};
}

Vec2 UiPose::Apply(Vec2 p) const {
    return {linear.m[0][0] * p.x + linear.m[0][1] * p.y + origin.x,
            linear.m[1][0] * p.x + linear.m[1][1] * p.y + origin.y};
}

std::array<Vec2, 4> UiPose::Corners(const RectF& r) const {
    return {Apply({r.x, r.y}), Apply({r.x, r.yMax()}), Apply({r.xMax(), r.yMax()}), Apply({r.xMax(), r.y})};
}

Vec2 UiPose::Scale() const {
    const float sx = eng::math::Hypot(linear.m[0][0], linear.m[1][0]);
    const float sy = eng::math::Hypot(linear.m[0][1], linear.m[1][1]);
    // A mirrored pose (negative determinant) is shown as a mirrored y.
    const float det = linear.m[0][0] * linear.m[1][1] - linear.m[0][1] * linear.m[1][0];
    // The sign always goes to y, and Rotation makes up for it: a mirrored x, diag(-1, 1), comes
    // out as scale (1, -1) turned by 180 degrees, which is the same map.
    return {sx, det < 0.0f ? -sy : sy};
}

float UiPose::Rotation() const {
    // The sign of m[0][0] matters: a negative one with no y part is a half turn, not zero.
    if (linear.m[1][0] == 0.0f && linear.m[0][0] >= 0.0f) return 0.0f;
    return eng::math::Atan2(linear.m[1][0], linear.m[0][0]) * kRadToDeg;
}

bool CornerFractions(const std::array<Vec2, 4>& c, Vec2 screen, Vec2& fractions) {
    const Vec2 u = c[3] - c[0];
    const Vec2 v = c[1] - c[0];
    const float det = Cross(u, v);
    if (std::fabs(det) < 1e-6f) return false;
    const Vec2 d = screen - c[0];
    // Solves d = fx * u + fy * v by Cramer's rule. For corners (10, 10) to (50, 30) and the point
    // (20, 25), u = (40, 0), v = (0, 20) and d = (10, 15), giving 200 / 800 = 0.25 and 600 / 800 =
    // 0.75. Points outside give fractions below 0 or above 1.
    fractions = {Cross(d, v) / det, Cross(u, d) / det};
    return true;
}

bool CornersContain(const std::array<Vec2, 4>& corners, Vec2 screen) {
    Vec2 f{};
    if (!CornerFractions(corners, screen, f)) return false;
    // Upper and right edges are excluded, so two unturned rectangles side by side do not both
    // claim a point on their shared edge.
    return f.x >= 0.0f && f.x < 1.0f && f.y >= 0.0f && f.y < 1.0f;
}

RectF CornerBounds(const std::array<Vec2, 4>& c) {
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec2& p : c) {
        x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace eng
