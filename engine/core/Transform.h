#pragma once
// Position, rotation (Euler degrees, applied Z then X then Y) and scale of a
// GameObject, relative to its parent. World values are derived from the parent
// chain when read, and remembered until this transform or one above it
// changes: a transform remembers its parent's chain version with them, and a
// read that finds the parent's chain moved on forgets them first. A change
// therefore walks no transform below it (a moving element's pegs and their
// decals), except those watched for their world pose. A remembered value is
// the very value the derivation gives, so reading it changes no result.

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class GameObject;
class Transform;

// The transforms a system mirrors (the physics world: its bodies' objects)
// that may have moved since the system last looked. A watched transform joins
// the list once when it changes, and for a watch of its world pose also when
// an ancestor changes; it joins again only after the list was taken. A
// transform destroyed while listed leaves it.
class MovedTransforms {
public:
    MovedTransforms() = default;
    MovedTransforms(const MovedTransforms&) = delete;
    MovedTransforms& operator=(const MovedTransforms&) = delete;
    ~MovedTransforms();

    bool empty() const { return list_.empty(); }
    size_t size() const { return list_.size(); }
    // Hands over the listed transforms in the order they joined; each may
    // join again from the moment it is handed over. The answer stays valid
    // until the next Take.
    const std::vector<Transform*>& Take();
    // Room for `count` transforms listed at once, taken now (a watcher
    // reserves as it starts watching, so a frame that lists never grows it).
    void Reserve(size_t count);

private:
    friend class Transform;
    void Forget(Transform* t);
    std::vector<Transform*> list_;
    std::vector<Transform*> taken_;
};

// What a watch follows: the transform's world pose (its own changes and its
// ancestors'), or only its own local values and parent.
enum class WatchScope : uint8_t { WorldPose, OwnValues };

class Transform {
public:
    explicit Transform(GameObject& owner) : gameObject(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
    ~Transform();

    // Local values, exactly as set.
    Vec3 localPosition() const { return localPosition_; }
    Vec3 localEulerAngles() const { return localEuler_; }
    Vec3 localScale() const { return localScale_; }
    void SetLocalPosition(Vec3 p) { localPosition_ = p; Touch(); }
    void SetLocalEulerAngles(Vec3 e) { localEuler_ = e; Touch(); }
    void SetLocalScale(Vec3 s) { localScale_ = s; Touch(); }

    // World values.
    Vec3 position() const;
    void SetPosition(Vec3 world);
    Vec3 eulerAngles() const;
    void SetEulerAngles(Vec3 world);
    // World scale ignoring rotation shear: the product of the local scales up the chain.
    Vec3 lossyScale() const;

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const;  // rotation only
    Vec3 InverseTransformDirection(Vec3 world) const;
    Mat3 WorldRotation() const;
    // The world linear map (rotation and scale) and translation.
    Mat3 WorldLinear() const;

    Transform* parent() const { return parent_; }
    // Re-parents; with worldPositionStays the world position and rotation are kept.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const { return children_.at(static_cast<size_t>(index)); }
    bool IsChildOf(const Transform* ancestor) const;

    // Bumped on every change of this transform's local values.
    uint32_t version() const { return version_; }
    // Goes up on every change of this transform or of any ancestor (local
    // values or parent): its world pose may have changed. Systems that mirror
    // world poses (physics) compare it with the value they last read. It is
    // the sum of the versions up the chain (a re-parenting adds what keeps
    // the sum going up), worked out when asked.
    uint32_t chainVersion() const {
        uint32_t sum = version_ + chainBias_;
        for (const Transform* p = parent_; p; p = p->parent_) sum += p->version_ + p->chainBias_;
        return sum;
    }

    // Puts this transform under `list`'s watch (null: no watch), with
    // `tag` for the watcher's own use. A transform has one watch at a time;
    // a new one replaces the old (leaving its list).
    void Watch(MovedTransforms* list, WatchScope scope, void* tag);
    MovedTransforms* watchedBy() const { return watch_; }
    void* watchTag() const { return watchTag_; }
    // Joins the watch's list now, as a change would (a watcher that set a
    // transform aside, a disabled body enabled again, looks at it anew).
    void MarkMoved() {
        if ((watchFlags_ & (kWatched | kListed)) == kWatched) List();
    }
    // Runs `write(*this)`, changes its watcher makes and so knows of, without
    // this transform joining the watch's list for them (it stays on the list
    // if it was on it); descendants watched for their world pose still join.
    template <typename Write>
    void WriteAsWatcher(const Write& write) {
        const uint8_t listed = watchFlags_ & kListed;
        watchFlags_ |= kListed;
        write(*this);
        watchFlags_ = static_cast<uint8_t>((watchFlags_ & ~kListed) | listed);
    }

    GameObject* const gameObject;

private:
    friend class MovedTransforms;
    void Touch() {
        ++version_;
        known_ = 0;
        if ((watchFlags_ & (kWatched | kListed)) == kWatched) List();
        if (worldWatchesBelow_ != 0) ListWatchedBelow();
    }
    void List();
    // Lists the transforms below watched for their world pose: an ancestor's
    // change moves them. Only branches with such a watch are walked.
    void ListWatchedBelow();
    // Forgets the remembered world values when the parent's chain changed
    // since they were worked out.
    void ForgetIfParentMoved() const {
        if (!parent_) return;
        const uint32_t chain = parent_->chainVersion();
        if (chain == parentChain_) return;
        known_ &= kLocalRotation;
        parentChain_ = chain;
    }
    // Adds `delta` to the count of world-pose watches below every ancestor.
    void CountWorldWatches(int delta);
    // The world-pose watches of this transform and those below it.
    int WorldWatchesFromHere() const;

    // The rotation of the local Euler angles, which only this transform's
    // own change alters.
    const Mat3& LocalRotation() const;

    // What is remembered (bits of known_).
    enum Known : uint8_t {
        kLocalRotation = 1,
        kWorldPosition = 2,
        kWorldRotation = 4,
        kWorldEuler = 8,
    };

    Vec3 localPosition_{};
    Vec3 localEuler_{};
    Vec3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    uint32_t version_ = 0;
    // Added into chainVersion() by re-parenting, so the chain version of
    // this transform and those below goes up rather than taking the new
    // chain's sum, which may be one it had before.
    uint32_t chainBias_ = 0;
    // The parent's chain version when the world values were remembered.
    mutable uint32_t parentChain_ = 0;
    // The watch as one byte, read by every change: whether there is one,
    // whether an ancestor's change lists this transform too, and whether it
    // is on the list now.
    enum WatchFlags : uint8_t {
        kWatched = 1,
        kWatchAncestors = 2,
        kListed = 4,
    };
    uint8_t watchFlags_ = 0;
    mutable uint8_t known_ = 0;
    MovedTransforms* watch_ = nullptr;
    void* watchTag_ = nullptr;
    // How many transforms below this one are watched for their world pose:
    // with none, a change here lists nothing below.
    uint32_t worldWatchesBelow_ = 0;
    mutable Mat3 localRotation_{};
    mutable Mat3 worldRotation_{};
    mutable Vec3 worldPosition_{};
    mutable Vec3 worldEuler_{};
};

}  // namespace eng
