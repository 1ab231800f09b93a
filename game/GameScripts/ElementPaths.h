#pragma once
// The endless movements of the moving and rotating elements in closed form:
// the pose of the element's object as a function of the time since its
// movement began, the same curve the element's looped tween or sequence
// would walk frame by frame (eases, Yoyo and Restart loops, holds).

#include <memory>
#include <utility>

#include "engine/core/Math.h"
#include "engine/core/ObjectPool.h"
#include "engine/physics/KinematicPath.h"
#include "engine/tween/Ease.h"

namespace eng {
class GameObject;
class Rigidbody2D;
}  // namespace eng

namespace pegfall {

// The body an element's path drives: the object's Rigidbody2D, or a new
// kinematic one when it has none (kinematic from its creation, so its Awake
// takes in the colliders below it).
eng::Rigidbody2D& PathBodyOf(eng::GameObject& object);

// A path in the object pool's recycled memory: an element that starts or
// restarts its movement in play takes no trip to the heap.
template <typename Path, typename Def>
std::shared_ptr<const Path> MakePath(Def&& def) {
    return std::allocate_shared<Path>(eng::object_pool::Allocator<Path>{}, std::forward<Def>(def));
}

// One coordinate of the position sliding along a curve; the rest of the pose
// stands as it was when the movement began.
class SlidePath : public eng::KinematicPath {
public:
    enum class Loop {
        // from -> to, then back, endlessly.
        Yoyo,
        // from -> to, jump back to from, endlessly.
        Restart,
    };
    struct Def {
        // The pose at the start (position in the world or in the parent).
        eng::PathPose start{};
        bool worldPosition = false;
        // 0 for x, 1 for y.
        int axis = 0;
        float from = 0.0f;
        float to = 0.0f;
        float duration = 1.0f;
        eng::Ease ease = eng::Ease::Linear;
        Loop loop = Loop::Yoyo;
        // Restart only: the hold at `to` before each jump back.
        float hold = 0.0f;
    };
    explicit SlidePath(const Def& def);

    eng::PathPose PoseAt(double seconds) const override;
    bool JumpsBetween(double from, double to) const override;
    eng::PathStep StepTo(double from, double to) const override;
    bool WorldPosition() const override { return def_.worldPosition; }
    const Def& def() const { return def_; }

private:
    // The pose whose coordinate the progress sets.
    eng::PathPose PoseWith(float progress) const;
    // Whether a jump lies after `from` up to a time in loop `toLoop`.
    bool JumpsTo(double from, double toLoop) const;

    Def def_;
    // A Restart loop's length (the move and its hold), and whether the
    // slide can jump at all (a Restart that goes somewhere or starts off
    // its curve).
    double length_ = 0.0;
    bool restarts_ = false;
};

// A turn about z relative to the parent, added to the angle at the start.
class TurnPath : public eng::KinematicPath {
public:
    enum class Loop { Yoyo, Restart };
    struct Def {
        eng::PathPose start{};
        // The turn made over one loop, degrees.
        float turn = 0.0f;
        float duration = 1.0f;
        eng::Ease ease = eng::Ease::Linear;
        Loop loop = Loop::Restart;
        // Restart only: the hold after the turn before the next loop.
        float hold = 0.0f;
        // Degrees added on top, changed by whoever holds it (offset turns).
        std::shared_ptr<const float> offset;
    };
    explicit TurnPath(const Def& def);

    eng::PathPose PoseAt(double seconds) const override;
    bool JumpsBetween(double from, double to) const override;
    eng::PathStep StepTo(double from, double to) const override;
    const Def& def() const { return def_; }

private:
    eng::PathPose PoseWith(float progress) const;

    Def def_;
    // A Restart loop's length, and whether a new loop jumps (a Restart
    // that is not a whole number of turns).
    double length_ = 0.0;
    bool jumps_ = false;
};

}  // namespace pegfall
