#pragma once
// A motion in closed form: where an object stands as a function of the time
// since its motion began. A kinematic Rigidbody2D that follows a path is
// carried by the physics world at every fixed step: its Transform takes the
// path's pose for the end of the step, and its body the velocities that bring
// it there over the step, so whatever it carries meets a moving surface with
// its real speed instead of jumping from pose to pose.

#include "engine/core/Math.h"

namespace eng {

// A pose of a path: the position (relative to the parent, or in the world
// when the path says so) and the turn about z relative to the parent, degrees.
struct PathPose {
    Vec2 position{};
    float degrees = 0.0f;
};

// What one step of a path needs: the pose at its end, and whether the
// motion jumps on the way there.
struct PathStep {
    PathPose pose{};
    bool jumps = false;
};

class KinematicPath {
public:
    virtual ~KinematicPath() = default;
    // The pose `seconds` after the motion began.
    virtual PathPose PoseAt(double seconds) const = 0;
    // Whether the motion jumps (a loop starting again from its beginning)
    // after `from` and up to `to`: the body is then placed there, not moved.
    virtual bool JumpsBetween(double /*from*/, double /*to*/) const { return false; }
    // PoseAt(to) and JumpsBetween(from, to) in one call; a path overrides it
    // when the two share their work (where `to` falls in its loops).
    virtual PathStep StepTo(double from, double to) const { return {PoseAt(to), JumpsBetween(from, to)}; }
    // Whether PoseAt's position is in the world rather than in the parent.
    virtual bool WorldPosition() const { return false; }
};

}  // namespace eng
