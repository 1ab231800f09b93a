#pragma once
// RectTransform: the rectangle of a UI element, laid out in its parent's
// rectangle by anchors, a pivot, an anchored position and a size delta.
//
// How it relates to the object's Transform: the Transform stays the one
// truth for where the element is. Its local position is the pivot's place in
// the parent's rectangle space; its local scale and rotation are the
// element's scale and rotation. The anchored position is derived from the
// local position: it is the pivot's offset from the anchor reference point
// (the point between the anchors that the pivot names). So tweens of the
// local position, of the scale or of the world position need nothing from
// this component, and the anchored position always reads what they did.
//
// The canvas's Transform maps reference units to screen pixels (see Canvas),
// so an element's world position is its pivot in screen pixels.
//
// When the parent's rectangle changes (a resized window, a new size delta),
// the element keeps its anchored position: the next time it is read or laid
// out, its local position is moved to the new anchor reference point. A
// re-parented element keeps its world position and reads a new anchored
// position, as a Transform re-parented with worldPositionStays does.
//
// Units: anchored position, size delta and rect() are in the parent's units
// (reference units under a scaled canvas); screen rectangles are pixels.

#include <array>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/DrawList.h"
#include "engine/ui/UiPose.h"

namespace eng {

class Canvas;

class RectTransform : public Component {
public:
    RectTransform() : Component(UiRole::RectTransform) {}
    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    Vec2 anchoredPosition() const;

    // Each of these keeps the anchored position (the local position follows).
    void SetAnchorMin(Vec2 value);
    void SetAnchorMax(Vec2 value);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 value);
    void SetSizeDelta(Vec2 value);
    void SetAnchoredPosition(Vec2 value);
    // All of the above at once, with the parent's rect looked up once: the
    // same element as SetAnchors, SetPivot, SetSizeDelta and then
    // SetAnchoredPosition would make (how a builder places a new element).
    void SetLayout(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 sizeDelta, Vec2 anchoredPosition);

    // The anchored position along one axis only (0: x, 1: y), the other kept:
    // one layout pass, where reading the position and setting it take two.
    void SetAnchoredPositionAxis(int axis, float value);
    // The lower-left and upper-right corners' offsets from their anchors.
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;
    void SetOffsetMin(Vec2 value);
    void SetOffsetMax(Vec2 value);
    // Anchors (0, 0)-(1, 1) with zero offsets: the element covers its parent.
    void Stretch();

    Vec3 localScale() const;
    void SetLocalScale(Vec3 value);

    // The rectangle in this element's own units, relative to the pivot:
    // (x, y) is its lower-left corner.
    RectF rect() const;
    // The rectangle of a parent whose rect() is `parentRect`.
    RectF RectIn(const RectF& parentRect) const;
    // The corners in screen pixels: lower-left, upper-left, upper-right, lower-right.
    std::array<Vec2, 4> ScreenCorners() const;
    // The axis-aligned bounds of the corners, in screen pixels.
    RectF ScreenRect() const;
    // Whether the point lies in the (possibly turned) rectangle, lower and
    // left edges included. A rectangle collapsed to zero area contains nothing.
    bool ContainsScreenPoint(Vec2 screen) const;
    // The point in rect() coordinates; false (local untouched) when the
    // rectangle has collapsed to zero area.
    bool ScreenPointToLocal(Vec2 screen, Vec2& local) const;

    // The world pose of the element (see UiPose).
    UiPose Pose() const;

    // The RectTransform of the parent object, or nullptr.
    RectTransform* parentRect() const;
    // The canvas at the root of this element's tree, or nullptr.
    Canvas* rootCanvas() const;

    // Brings the local position in line with the parent's current rectangle
    // (see the header comment). Reads do this themselves; layout passes that
    // walk the tree top-down call SyncWith with the parent they already hold.
    void Sync() const;
    void SyncWith(const RectTransform* parent, const RectF& parentRect) const;

    void Awake() override;
    void OnDestroy() override;

private:
    friend class Canvas;

    // Sync, giving this element's rectangle: the chain above is synced and
    // measured in one walk up.
    RectF SyncedRect() const;
    Vec2 ReferencePoint(const RectF& parentRect) const;
    Vec2 AnchoredIn(const RectF& parentRect) const;
    void PlaceAt(Vec2 anchored);
    // Whether the chain above was synced by an earlier walk and nothing that
    // walk depends on changed since (see UiHost::layoutVersion); the root
    // canvas is refreshed first, as the walk would (the screen may change
    // under it).
    bool SyncedStill() const;
    // Remembers a walk just made: the root canvas and the versions.
    void RememberWalk() const;
    // After a change of this element's own rectangle: every other element's
    // walk goes stale, this one's stays valid (its parents are as they were).
    void OwnRectChanged();
    // After a move of this element alone (its anchored position set).
    void OwnPositionChanged() const;

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100.0f, 100.0f};

    // The parent and its rectangle that the local position was last placed
    // against; a change of either is detected by Sync.
    mutable Ref<RectTransform> placedParent_;
    mutable RectF placedParentRect_{};
    mutable bool placed_ = false;

    // The last walk up (see SyncedStill).
    mutable Ref<Canvas> walkCanvas_;
    mutable uint32_t walkLayout_ = 0;
    mutable uint32_t walkChain_ = 0;
    mutable bool walkHadCanvas_ = false;
    mutable bool walkKnown_ = false;
};

// The object's RectTransform, added when missing.
RectTransform& EnsureRectTransform(GameObject& object);

}  // namespace eng
