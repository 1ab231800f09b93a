#pragma once
// A fading trail behind a moving object: the places it was drawn at over the
// last `seconds`, joined as a polyline that narrows and fades towards its
// tail.
//
// Points are taken while frames are drawn, at most one a frame, into a ring
// of fixed size, so a trail costs nothing in runs that draw nothing and never
// allocates once built. It reads the object's position and nothing else.

#include <array>
#include <cstdint>

#include "engine/render/Drawable.h"

namespace eng {

class TrailRenderer : public Drawable {
public:
    static constexpr int kCapacity = 48;

    // Authored settings.
    // How long a point stays in the trail.
    float seconds = 0.35f;
    // Width in world units at the head and at the tail.
    float startWidth = 0.2f;
    float endWidth = 0.0f;
    Color startColor = Color::White();
    Color endColor = Color::White().WithAlpha(0.0f);
    // Points closer than this (world units) to the last one are not added.
    float minDistance = 0.04f;

    // Forgets the trail (after a jump, so no line crosses the screen).
    void Clear() const;
    int pointCount() const { return count_; }

    void Draw(DrawContext& context) const override;

private:
    struct Point {
        Vec3 position{};
        double time = 0.0;
    };
    void Record(double now) const;

    // Filled while drawing (Draw is the only step that runs per drawn frame).
    mutable std::array<Point, kCapacity> points_{};
    mutable int head_ = 0;
    mutable int count_ = 0;
    mutable uint64_t lastFrame_ = ~uint64_t{0};
};

}  // namespace eng
