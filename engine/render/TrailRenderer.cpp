#include "engine/render/TrailRenderer.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"

namespace eng {

void TrailRenderer::Clear() const {
    head_ = 0;
    count_ = 0;
}

void TrailRenderer::Record(double now) const {
    const Vec3 here = transform().position();
    if (count_ > 0) {
        const Point& last = points_[static_cast<size_t>((head_ + kCapacity - 1) % kCapacity)];
        const Vec3 d = here - last.position;
        if (d.x * d.x + d.y * d.y < minDistance * minDistance) return;
    }
    points_[static_cast<size_t>(head_)] = {here, now};
    head_ = (head_ + 1) % kCapacity;
    if (count_ < kCapacity) ++count_;
}

void TrailRenderer::Draw(DrawContext& context) const {
    const Engine& owner = engine();
    const double now = owner.time.time;
    if (owner.time.frameCount != lastFrame_) {
        lastFrame_ = owner.time.frameCount;
        Record(now);
    }
    std::vector<Vec2>& points = context.points;
    points.clear();
    // The head first: the object itself, then older points while they are young enough.
    const Vec3 headScreen = context.view.WorldToScreenPoint(transform().position());
    points.push_back({headScreen.x, headScreen.y});
    double newest = -1.0;
    Vec3 last = transform().position();
    for (int i = 0; i < count_; ++i) {
        const Point& p = points_[static_cast<size_t>((head_ + kCapacity - 1 - i) % kCapacity)];
        if (now - p.time > seconds) break;
        if (newest < 0.0) newest = p.time;
        // Points on top of the last one drawn add nothing (the head itself, a
        // pause): a line of no length is not drawn.
        const Vec3 d = p.position - last;
        if (d.x * d.x + d.y * d.y < minDistance * minDistance) continue;
        last = p.position;
        const Vec3 screen = context.view.WorldToScreenPoint(p.position);
        points.push_back({screen.x, screen.y});
    }
    if (points.size() < 2) return;
    // A trail whose newest point is old (the object stopped) fades as a
    // whole, so it shrinks away instead of vanishing at once.
    const float life = seconds > 0.0f ? Clamp01(1.0f - static_cast<float>(now - newest) / seconds) : 0.0f;
    const float pixelsPerUnit = context.view.PixelsPerUnitAt(headScreen.z);
    PolylineCommand line;
    line.startWidth = startWidth * pixelsPerUnit;
    line.endWidth = endWidth * pixelsPerUnit;
    line.startColor = startColor.WithAlpha(startColor.a * (0.4f + 0.6f * life));
    line.endColor = endColor;
    context.list.AddPolyline(points, line, DrawLayer::World, sortingOrder);
}

}  // namespace eng
