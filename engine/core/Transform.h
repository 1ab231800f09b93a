#pragma once
// Position, rotation (Euler degrees, applied Z then X then Y) and scale of a
// GameObject, relative to its parent. World values are derived from the parent
// chain when read, and remembered until this transform or one above it
// changes: every change already walks the transforms below it (their chain
// versions), and that walk forgets what they remembered. A remembered value
// is the very value the derivation gives, so reading it changes no result.

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : gameObject(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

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
    // Bumped on every change of this transform or of any ancestor (local
    // values or parent): its world pose may have changed. Systems that mirror
    // world poses (physics) compare it with the value they last read.
    uint32_t chainVersion() const { return chainVersion_; }

    GameObject* const gameObject;

private:
    void Touch() {
        ++version_;
        ++chainVersion_;
        known_ = 0;
        if (!children_.empty()) TouchDescendants();
    }
    void TouchDescendants();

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
    uint32_t chainVersion_ = 0;
    mutable uint8_t known_ = 0;
    mutable Mat3 localRotation_{};
    mutable Mat3 worldRotation_{};
    mutable Vec3 worldPosition_{};
    mutable Vec3 worldEuler_{};
};

}  // namespace eng
