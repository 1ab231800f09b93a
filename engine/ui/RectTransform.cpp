/*
 * Keeps an element's local position in step with its parent's rectangle, and derives anchored
 * positions, offsets and screen corners from it. Reads and setters go through Sync, which walks up
 * to the root, places each level from the top down and remembers the layout and chain versions it
 * ended with. While those versions hold, the next Sync skips the walk. Setters sync first, then
 * change fields, then place the pivot, and finally renew the remembered versions.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiHost.h"
#include "engine/ui/UiRoles.h"

namespace eng {

void RectTransform::Awake() {
    // Elements below this object are now laid out in this rectangle.
    if (UiHost* host = engine().FindService<UiHost>()) host->LayoutChanged();
    // On a first look this only notes the parent and its rectangle; the local position stays as it
    // is.
    Sync();
}

void RectTransform::OnDestroy() {
    // Forgetting the walk makes a later Sync start afresh, and the layout change makes the
    // elements below look for their parent again.
    walkKnown_ = false;
    if (UiHost* host = engine().FindService<UiHost>()) host->LayoutChanged();
}

bool RectTransform::SyncedStill() const {
    if (!walkKnown_) return false;
    const UiHost* host = engine().FindService<UiHost>();
    if (!host) return false;
    if (walkHadCanvas_) {
        Canvas* canvas = walkCanvas_.Get();
        if (!canvas) return false;
        // Must come before the versions are compared: a refresh that changes the layout has to
        // show up in this same check.
        canvas->Refresh();
    }
    return host->layoutVersion() == walkLayout_ && transform().chainVersion() == walkChain_;
}

// Runs after the walk, since placing the levels can itself advance the chain version; numbers read
// earlier would look stale at once.
void RectTransform::RememberWalk() const {
    const UiHost* host = engine().FindService<UiHost>();
    walkKnown_ = host != nullptr;
    if (!host) return;
    Canvas* canvas = rootCanvas();
    walkCanvas_ = Ref<Canvas>(canvas);
    walkHadCanvas_ = canvas != nullptr;
    walkLayout_ = host->layoutVersion();
    walkChain_ = transform().chainVersion();
}

void RectTransform::OwnPositionChanged() const {
    const UiHost* host = engine().FindService<UiHost>();
    // The walk at the setter's start still holds: only this element's own
    // local position changed after it, which no sync above depends on.
    if (host && walkKnown_ && walkLayout_ == host->layoutVersion()) walkChain_ = transform().chainVersion();
}

void RectTransform::OwnRectChanged() {
    UiHost* host = engine().FindService<UiHost>();
    if (!host) return;
    // Every setter synces first: unless something else changed the layout
    // since, that walk is still the current one (only this element's own
    // fields and local position changed after it).
    const bool current = walkKnown_ && walkLayout_ == host->layoutVersion();
    // Currency is tested before this call, which moves the version on. If the walk was current at
    // version 7 and the layout is now at 8, taking over 8 spares this element a new walk while the
    // others still hold 7.
    host->LayoutChanged();
    if (!current) return;
    walkLayout_ = host->layoutVersion();
    walkChain_ = transform().chainVersion();
}

RectTransform* RectTransform::parentRect() const {
    const Transform* parent = transform().parent();
    if (!parent) return nullptr;
    // The parent last placed against, while it is still the parent's: a
    // layout asks for it at every level of every Sync and rect.
    if (RectTransform* placed = placedParent_.Get(); placed && &placed->transform() == parent) return placed;
    return FirstUi<RectTransform>(*parent->gameObject);
}

Canvas* RectTransform::rootCanvas() const {
    const Transform* t = &transform();
    while (t->parent()) t = t->parent();
    // Only the topmost object is asked, so a canvas further down the tree is not found here.
    return FirstUi<Canvas>(*t->gameObject);
}

// With anchors 0 and 1, pivot 0.25 and a parent rectangle from x = -100 with width 200, the point
// lies at -100 + 200 * 0.25 = -50.
Vec2 RectTransform::ReferencePoint(const RectF& parentRect) const {
    const Vec2 t{Lerp(anchorMin_.x, anchorMax_.x, pivot_.x), Lerp(anchorMin_.y, anchorMax_.y, pivot_.y)};
    return {parentRect.x + parentRect.width * t.x, parentRect.y + parentRect.height * t.y};
}

Vec2 RectTransform::AnchoredIn(const RectF& parentRect) const {
    return transform().localPosition().XY() - ReferencePoint(parentRect);
}

void RectTransform::Sync() const {
    if (SyncedStill()) return;
    SyncedRect();
    RememberWalk();
}

// The parent is synced before this element, so each level is placed against a rectangle that is
// already up to date. Where the chain of rectangles ends, a canvas on that object is refreshed
// before anything is measured.
RectF RectTransform::SyncedRect() const {
    const RectTransform* parent = parentRect();
    RectF parentRect{};
    if (parent) {
        parentRect = parent->SyncedRect();
    } else if (Canvas* canvas = FirstUi<Canvas>(gameObject())) {
        canvas->Refresh();
    }
    SyncWith(parent, parentRect);
    return RectIn(parentRect);
}

void RectTransform::SyncWith(const RectTransform* parent, const RectF& parentRect) const {
    if (!placed_ || placedParent_.Get() != parent) {
        // A new parent (or the first look): the local position is taken as it
        // stands, so the world position stays where it is.
        placed_ = true;
        placedParent_ = Ref<RectTransform>(const_cast<RectTransform*>(parent));
        placedParentRect_ = parentRect;
        return;
    }
    if (placedParentRect_ == parentRect) return;
    // The old rectangle gives the offset to keep, so it must be read before it is overwritten. For
    // an element anchored to the right edge at local x = 90, a parent growing from (-100, width
    // 200) to (-150, width 300) keeps the offset of -10 and moves it to 140.
    const Vec2 anchored = AnchoredIn(placedParentRect_);
    placedParentRect_ = parentRect;
    const Vec2 point = ReferencePoint(parentRect) + anchored;
    const Vec3 local = transform().localPosition();
    transform().SetLocalPosition({point.x, point.y, local.z});
}

Vec2 RectTransform::anchoredPosition() const {
    Sync();
    return AnchoredIn(placedParentRect_);
}

// Relies on placedParentRect_, so callers sync first; the local z is kept.
void RectTransform::PlaceAt(Vec2 anchored) {
    const Vec2 point = ReferencePoint(placedParentRect_) + anchored;
    const Vec3 local = transform().localPosition();
    transform().SetLocalPosition({point.x, point.y, local.z});
}

void RectTransform::SetAnchoredPosition(Vec2 value) {
    Sync();
    PlaceAt(value);
    OwnPositionChanged();
}

void RectTransform::SetAnchoredPositionAxis(int axis, float value) {
    Sync();
    Vec2 anchored = AnchoredIn(placedParentRect_);
    (axis == 0 ? anchored.x : anchored.y) = value;
    PlaceAt(anchored);
    OwnPositionChanged();
}

void RectTransform::SetAnchorMin(Vec2 value) { SetAnchors(value, anchorMax_); }
void RectTransform::SetAnchorMax(Vec2 value) { SetAnchors(anchorMin_, value); }

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    // Read before the anchors change, because the same local position gives another anchored
    // position under new anchors.
    const Vec2 anchored = anchoredPosition();
    anchorMin_ = min;
    anchorMax_ = max;
    PlaceAt(anchored);
    OwnRectChanged();
}

void RectTransform::SetPivot(Vec2 value) {
    const Vec2 anchored = anchoredPosition();
    pivot_ = value;
    PlaceAt(anchored);
    OwnRectChanged();
}

// The reference point does not depend on the size, so nothing is moved: the rectangle grows or
// shrinks about its pivot.
void RectTransform::SetSizeDelta(Vec2 value) {
    Sync();
    sizeDelta_ = value;
    OwnRectChanged();
}

void RectTransform::SetLayout(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 sizeDelta, Vec2 anchoredPosition) {
    Sync();
    anchorMin_ = anchorMin;
    anchorMax_ = anchorMax;
    pivot_ = pivot;
    sizeDelta_ = sizeDelta;
    PlaceAt(anchoredPosition);
    OwnRectChanged();
}

Vec2 RectTransform::offsetMin() const {
    const Vec2 anchored = anchoredPosition();
    return {anchored.x - sizeDelta_.x * pivot_.x, anchored.y - sizeDelta_.y * pivot_.y};
}

Vec2 RectTransform::offsetMax() const {
    const Vec2 anchored = anchoredPosition();
    return {anchored.x + sizeDelta_.x * (1.0f - pivot_.x), anchored.y + sizeDelta_.y * (1.0f - pivot_.y)};
}

// Moves the lower-left corner and leaves the upper-right one. At anchored x = 0, size 100 and
// pivot 0.5, raising the offset from -50 to -30 gives size 80 and anchored x = 10, so the other
// offset stays 50.
void RectTransform::SetOffsetMin(Vec2 value) {
    const Vec2 change = value - offsetMin();
    const Vec2 anchored = anchoredPosition();
    sizeDelta_ = sizeDelta_ - change;
    PlaceAt({anchored.x + change.x * (1.0f - pivot_.x), anchored.y + change.y * (1.0f - pivot_.y)});
    OwnRectChanged();
}

// The mirror case: raising the upper offset from 50 to 70 on that same element gives size 120 and
// anchored x = 10, and the lower offset stays -50.
void RectTransform::SetOffsetMax(Vec2 value) {
    const Vec2 change = value - offsetMax();
    const Vec2 anchored = anchoredPosition();
    sizeDelta_ = sizeDelta_ + change;
    PlaceAt({anchored.x + change.x * pivot_.x, anchored.y + change.y * pivot_.y});
    OwnRectChanged();
}

void RectTransform::Stretch() {
    Sync();
    anchorMin_ = {0.0f, 0.0f};
    anchorMax_ = {1.0f, 1.0f};
    sizeDelta_ = {0.0f, 0.0f};
    // Placed after the anchors are set, so that zero is measured from the new reference point; the
    // pivot is left alone.
    PlaceAt({0.0f, 0.0f});
    OwnRectChanged();
}

Vec3 RectTransform::localScale() const { return transform().localScale(); }
void RectTransform::SetLocalScale(Vec3 value) { transform().SetLocalScale(value); }

// A parent width of 200 with anchors 0.25 and 0.75 and a size delta of 20 gives width 120, and
// pivot 0.5 puts the left edge at -60. A size delta more negative than the anchored span gives a
// negative size.
RectF RectTransform::RectIn(const RectF& parentRect) const {
    const Vec2 size{parentRect.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
                    parentRect.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

// Measures up the chain without syncing: sizes come from anchors, pivots and size deltas, not from
// local positions.
RectF RectTransform::rect() const {
    const RectTransform* parent = parentRect();
    return RectIn(parent ? parent->rect() : RectF{});
}

// Recurses to the root first and applies each Transform on the way back, including those of
// objects without a RectTransform.
UiPose RectTransform::Pose() const {
    struct Up {
        static UiPose Of(const Transform& t) { return (t.parent() ? Of(*t.parent()) : UiPose{}).Child(t); }
    };
    return Up::Of(transform());
}

std::array<Vec2, 4> RectTransform::ScreenCorners() const {
    // The pose is built from local positions, so these must be settled first.
    Sync();
    return Pose().Corners(rect());
}

RectF RectTransform::ScreenRect() const { return CornerBounds(ScreenCorners()); }

bool RectTransform::ScreenPointToLocal(Vec2 screen, Vec2& local) const {
    Vec2 f{};
    if (!CornerFractions(ScreenCorners(), screen, f)) return false;
    const RectF r = rect();
    // The fractions run along the rectangle's sides: 0.75 across a rectangle from x = -60 with
    // width 120 gives 30.
    local = {r.x + f.x * r.width, r.y + f.y * r.height};
    return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const { return CornersContain(ScreenCorners(), screen); }

// An existing component is returned as it is, so repeated calls do not add a second one.
RectTransform& EnsureRectTransform(GameObject& object) {
    if (RectTransform* existing = FirstUi<RectTransform>(object)) return *existing;
    return *object.AddComponent<RectTransform>();
}

}  // namespace eng
