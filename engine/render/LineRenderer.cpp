/*
 * Stores a line's points and sends them to the draw list as one polyline in screen pixels. Reads
 * and single-point writes first let a pending source fill the points, which is why const methods
 * can change them.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace eng {

void LineRenderer::FillPending() const {
    // The mark is cleared before the call because the source writes through setters that settle
    // first; left set, it would call itself without end.
    LineSource* source = pending_;
    pending_ = nullptr;
    source->FillLine(const_cast<LineRenderer&>(*this));
}

void LineRenderer::SetPositionCount(int count) {
    // Settling comes first, or a later fill would overwrite this change.
    Settle();
    if (count < 0) {
        Log::Error("LineRenderer on '{0}': a point count of {1} was refused; counts cannot be negative", gameObject().name, count);
        return;
    }
    positions_.resize(static_cast<size_t>(count));
}

void LineRenderer::SetPosition(int index, Vec3 position) {
    Settle();
    if (index < 0 || index >= positionCount()) {
        Log::Error("LineRenderer on '{0}': point {1} is outside the {2} points of the line", gameObject().name, index, positionCount());
        return;
    }
    positions_[static_cast<size_t>(index)] = position;
}

Vec3 LineRenderer::GetPosition(int index) const {
    Settle();
    if (index < 0 || index >= positionCount()) {
        Log::Error("LineRenderer on '{0}': point {1} is outside the {2} points of the line", gameObject().name, index, positionCount());
        return {};
    }
    return positions_[static_cast<size_t>(index)];
}

void LineRenderer::SetPositions(std::span<const Vec3> positions) {
    // Every point is replaced, so a pending fill is dropped unrun.
    pending_ = nullptr;
    positions_.assign(positions.begin(), positions.end());
}

void LineRenderer::Draw(DrawContext& context) const {
    Settle();
    if (positions_.size() < 2) return;
    // One visible end is enough to draw, as the colour runs between the two.
    if (startColor.a <= 0.0f && endColor.a <= 0.0f) return;
    std::vector<Vec2>& points = context.points;
    points.clear();
    const Transform& t = transform();
    float depth = 0.0f;
    for (const Vec3& p : positions_) {
        const Vec3 screen = context.view.WorldToScreenPoint(useWorldSpace ? p : t.TransformPoint(p));
        // The buffer is empty only at the first point, so this keeps that point's depth.
        if (points.empty()) depth = screen.z;
        points.push_back({screen.x, screen.y});
    }
    // Widths are measured at the depth of the first point.
    const float pixelsPerUnit = context.view.PixelsPerUnitAt(depth);
    PolylineCommand line;
    line.startWidth = startWidth * pixelsPerUnit;
    line.endWidth = endWidth * pixelsPerUnit;
    line.startColor = startColor;
    line.endColor = endColor;
    line.loop = loop;
    context.list.AddPolyline(points, line, DrawLayer::World, sortingOrder);
}

}  // namespace eng
