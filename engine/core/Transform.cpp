/*
 * Derives world position, rotation and scale from local values by walking up the parent chain, and
 * converts world values back to local ones for the setters. World position, rotation and angles
 * are cached behind bits in known_, which are tested only after ForgetIfParentMoved has had its
 * chance to drop them. Transforms can also be watched: those that moved gather in a
 * MovedTransforms list until Take hands them over, and per-ancestor counts of world-pose watches
 * let the search for them skip subtrees. SetParent has to keep caches, counts and child lists in
 * step.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cassert>

#include "engine/core/GameObject.h"

namespace eng {

namespace {
Mat3 ScaleMatrix(Vec3 s) {
    Mat3 m;
    m.m[0][0] = s.x; m.m[1][1] = s.y; m.m[2][2] = s.z;
    return m;
}

// Cofactors divided by the determinant. The cut-off also catches tiny scales: 1e-7 on all three
// axes gives a determinant near 1e-21 and so the zero matrix.
Mat3 Inverse(const Mat3& a) {
    const auto& m = a.m;
    const float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                      m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                      m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Mat3 r;
    if (std::fabs(det) < 1e-20f) {
        // A zero scale collapses the space; there is no inverse. Return zero so
        // callers get a defined (if meaningless) result instead of NaN.
        for (auto& row : r.m) for (float& v : row) v = 0.0f;
        return r;
    }
    const float inv = 1.0f / det;
    r.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * inv;
    r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
    r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
    r.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * inv;
    r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
    r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
    r.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * inv;
    r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
    r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
    return r;
}
}  // namespace

const Mat3& Transform::LocalRotation() const {
    if (!(known_ & kLocalRotation)) {
        localRotation_ = Mat3::FromEuler(localEuler_);
        known_ |= kLocalRotation;
    }
    return localRotation_;
}

// Multiplies rotations only, leaving scale out, so the result stays orthonormal and callers can
// use its transpose as its inverse.
Mat3 Transform::WorldRotation() const {
    ForgetIfParentMoved();
    if (!(known_ & kWorldRotation)) {
        worldRotation_ = parent_ ? parent_->WorldRotation() * LocalRotation() : LocalRotation();
        known_ |= kWorldRotation;
    }
    return worldRotation_;
}

Mat3 Transform::WorldLinear() const {
    const Mat3 local = LocalRotation() * ScaleMatrix(localScale_);
    return parent_ ? parent_->WorldLinear() * local : local;
}

Vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    ForgetIfParentMoved();
    if (!(known_ & kWorldPosition)) {
        worldPosition_ = parent_->TransformPoint(localPosition_);
        known_ |= kWorldPosition;
    }
    return worldPosition_;
}

// Under a parent with a zero on any scale axis the inverse is the zero matrix, so the local
// position becomes the origin whatever is asked.
void Transform::SetPosition(Vec3 world) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

Vec3 Transform::eulerAngles() const {
    // A root gives back its angles as they were set; a child's go through a matrix and may return
    // as a different triple for the same rotation.
    if (!parent_) return localEuler_;
    ForgetIfParentMoved();
    if (!(known_ & kWorldEuler)) {
        worldEuler_ = WorldRotation().ToEuler();
        known_ |= kWorldEuler;
    }
    return worldEuler_;
}

void Transform::SetEulerAngles(Vec3 world) {
    if (!parent_) { SetLocalEulerAngles(world); return; }
    // Takes the parent's rotation off the left: with the parent turned 90 degrees about z, a world
    // turn of 120 about z leaves 30.
    const Mat3 local = parent_->WorldRotation().Transposed() * Mat3::FromEuler(world);
    SetLocalEulerAngles(local.ToEuler());
}

// A product per axis that ignores rotation: under a parent scaled (2,1,1), a child of scale 1
// turned 90 degrees about z still reports (2,1,1), although its y axis is the stretched one.
Vec3 Transform::lossyScale() const {
    return parent_ ? Scale(parent_->lossyScale(), localScale_) : localScale_;
}

// Scale, then rotation, then offset, one level at a time. Unrotated, with scale 2 and position
// (1,0,0), the point (1,0,0) becomes (3,0,0) in the parent's space.
Vec3 Transform::TransformPoint(Vec3 local) const {
    const Vec3 inParent = LocalRotation() * Scale(localScale_, local) + localPosition_;
    return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    // The outermost ancestor is undone first, the reverse of TransformPoint's order.
    const Vec3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    const Mat3 linear = LocalRotation() * ScaleMatrix(localScale_);
    return Inverse(linear) * (inParent - localPosition_);
}

Vec3 Transform::TransformDirection(Vec3 local) const { return WorldRotation() * local; }

Vec3 Transform::InverseTransformDirection(Vec3 world) const { return WorldRotation().Transposed() * world; }

void Transform::ListWatchedBelow() {
    for (Transform* child : children_) {
        // Only world-pose watchers react to an ancestor's move, and one already listed is passed
        // over so that it appears once.
        if ((child->watchFlags_ & (kWatchAncestors | kListed)) == kWatchAncestors) child->List();
        if (child->worldWatchesBelow_ != 0) child->ListWatchedBelow();
    }
}

void Transform::CountWorldWatches(int delta) {
    for (Transform* p = parent_; p; p = p->parent_)
        p->worldWatchesBelow_ = static_cast<uint32_t>(static_cast<int64_t>(p->worldWatchesBelow_) + delta);
}

int Transform::WorldWatchesFromHere() const {
    return static_cast<int>(worldWatchesBelow_) + ((watchFlags_ & kWatchAncestors) ? 1 : 0);
}

// The caller makes sure that watch_ is set and kListed is clear; a second call would enter the
// transform twice.
void Transform::List() {
    watchFlags_ |= kListed;
    watch_->list_.push_back(this);
}

void Transform::Watch(MovedTransforms* list, WatchScope scope, void* tag) {
    const bool listed = (watchFlags_ & kListed) != 0;
    if (listed && watch_ != list) watch_->Forget(this);
    // On the same list it stays where it was.
    const bool stays = listed && watch_ == list;
    const bool watchedWorld = (watchFlags_ & kWatchAncestors) != 0;
    watch_ = list;
    watchTag_ = list ? tag : nullptr;
    watchFlags_ = 0;
    if (list) {
        watchFlags_ = kWatched;
        if (scope == WatchScope::WorldPose) watchFlags_ |= kWatchAncestors;
        // Keeps a move that is already waiting on the same list from being lost or entered again.
        if (stays) watchFlags_ |= kListed;
    }
    const bool watchesWorld = (watchFlags_ & kWatchAncestors) != 0;
    if (watchesWorld != watchedWorld) CountWorldWatches(watchesWorld ? 1 : -1);
}

Transform::~Transform() {
    if (watchFlags_ & kListed) watch_->Forget(this);
}

MovedTransforms::~MovedTransforms() {
    // Transforms that outlive the list forget it.
    for (Transform* t : list_) t->watchFlags_ &= static_cast<uint8_t>(~Transform::kListed);
}

// The swap lets both vectors keep their storage. Clearing kListed lets a transform that moves
// while the result is read be listed afresh. The result lasts until the next Take, and Forget
// edits only list_, so finish with it before destroying any transform in it.
const std::vector<Transform*>& MovedTransforms::Take() {
    taken_.clear();
    taken_.swap(list_);
    for (Transform* t : taken_) t->watchFlags_ &= static_cast<uint8_t>(~Transform::kListed);
    return taken_;
}

void MovedTransforms::Reserve(size_t count) {
    // Twice what is asked and more when it grows, so a watcher adding one at
    // a time does not reallocate for each, and one more made in play finds
    // room.
    for (std::vector<Transform*>* v : {&list_, &taken_}) {
        // Asked for 10 with room for 8, it reserves 36. Both vectors grow because Take exchanges
        // them.
        if (v->capacity() < count) v->reserve(2 * count + 16);
    }
}

void MovedTransforms::Forget(Transform* t) {
    list_.erase(std::remove(list_.begin(), list_.end(), t), list_.end());
}

// A transform counts as a child of itself, which is how SetParent's assert also rejects a
// transform as its own parent. A null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    assert((!newParent || !newParent->IsChildOf(this)) && "Transform::SetParent: a transform cannot become a child of its own descendant");
    if (newParent == parent_) return;
    // The world pose is read while the old parent is still linked; afterwards it could not be
    // recovered.
    const Vec3 worldPos = position();
    const Mat3 worldRot = WorldRotation();
    const Vec3 worldScale = lossyScale();
    // The world-pose watches of this subtree leave the old ancestors' counts
    // and join the new ones'.
    const int watches = WorldWatchesFromHere();
    // Has to walk the old chain, so it comes before parent_ changes; the matching addition follows
    // the new link.
    if (watches != 0) CountWorldWatches(-watches);
    const uint32_t chainBefore = chainVersion();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    // The new chain starts where the old one stood; the change below takes
    // it one further, for this transform and every one below it.
    chainBias_ += chainBefore - chainVersion();
    if (watches != 0) CountWorldWatches(watches);
    if (worldPositionStays) {
        SetPosition(worldPos);
        const Mat3 local = parent_ ? parent_->WorldRotation().Transposed() * worldRot : worldRot;
        localEuler_ = local.ToEuler();
        const Vec3 parentScale = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
        // World scale 6 under a parent of 2 gives local 3. Where the parent's axis is 0, the old
        // world value is taken as the local one.
        auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : a; };
        localScale_ = {safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                       safeDiv(worldScale.z, parentScale.z)};
    }
    // Needed even when the local values were kept, since the new parent alone can move the world
    // pose. The object is told last, once the transform is complete.
    Touch();
    gameObject->ParentChanged();
}

}  // namespace eng
