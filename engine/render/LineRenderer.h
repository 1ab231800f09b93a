#pragma once
// A polyline in the world, its points set by index (the cannon's aim
// preview). Width and colour run linearly from the first point to the last.
// Points are world positions by default; with useWorldSpace off they are in
// the object's local space and follow its transform.
//
// The points may also be filled on demand: a LineSource marks the line
// pending, and the first read of the points (a draw, a count, a point) has the
// source fill them. A line that nothing draws or reads then costs nothing.

#include <vector>

#include "engine/render/Drawable.h"

namespace eng {

class LineRenderer;

// Fills a pending line's points when they are first read.
class LineSource {
public:
    virtual void FillLine(LineRenderer& line) = 0;

protected:
    ~LineSource() = default;
};

class LineRenderer : public Drawable {
public:
    // Authored settings.
    bool useWorldSpace = true;
    // Widths in world units at the first and last point.
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::White();
    Color endColor = Color::White();
    // Joins the last point back to the first.
    bool loop = false;

    // The number of points. Growing adds points at the origin; shrinking
    // drops the last ones. Negative counts are refused with an error.
    int positionCount() const {
        Settle();
        return static_cast<int>(positions_.size());
    }
    void SetPositionCount(int count);
    // Sets point `index`; an index outside [0, positionCount) is refused
    // with an error and changes nothing.
    void SetPosition(int index, Vec3 position);
    // Point `index`, or the origin (with an error) outside the range.
    Vec3 GetPosition(int index) const;
    // Replaces all points at once (the count becomes the span's size).
    void SetPositions(std::span<const Vec3> positions);
    const std::vector<Vec3>& positions() const {
        Settle();
        return positions_;
    }

    // The points are `source`'s to fill at their first read; a write of the
    // points first settles what is pending.
    void SetPending(LineSource& source) { pending_ = &source; }
    // Forgets `source`'s pending fill (the points stay as they were).
    void DropPending(const LineSource& source) {
        if (pending_ == &source) pending_ = nullptr;
    }
    bool pending() const { return pending_ != nullptr; }

    // Both widths, or both colours, at once.
    void SetWidth(float width) { startWidth = endWidth = width; }
    void SetColor(Color color) { startColor = endColor = color; }

    void Draw(DrawContext& context) const override;

private:
    // Has a pending source fill the points (they are a cache of its answer).
    void Settle() const {
        if (pending_) FillPending();
    }
    void FillPending() const;

    mutable std::vector<Vec3> positions_;
    mutable LineSource* pending_ = nullptr;
};

}  // namespace eng
