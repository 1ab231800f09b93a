#include "game/GameScripts/ElementPaths.h"

#include <cmath>
#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody2D.h"

namespace pegfall {

namespace {

// Where `seconds` falls in an endless run of loops of `length` seconds: the
// loop's number and the time into it. Times a hair before a loop's end count
// as its end, as the tween runner counts them, so sums of frame times land on
// the loop they add up to.
struct LoopPoint {
    double loop = 0.0;
    double into = 0.0;
};

constexpr double kEndTolerance = 1e-5;

// std::floor to the bit for the loop counts a path meets (below 2^52 in
// size: whole numbers from there on), without its general case; only the
// sign of a zero may differ, which no use below tells apart.
double Floor(double x) {
    if (!(std::fabs(x) < 0x1p52)) return std::floor(x);
    const double truncated = static_cast<double>(static_cast<int64_t>(x));
    return truncated > x ? truncated - 1.0 : truncated;
}

LoopPoint LoopAt(double seconds, double length) {
    if (!(length > 0.0) || seconds <= 0.0) return {};
    const double loop = Floor((seconds + kEndTolerance) / length);
    double into = seconds - loop * length;
    if (into < 0.0) into = 0.0;
    return {loop, into};
}

// The eased progress of a loop's move `into` seconds into it, with the move
// taking `duration` and a hold after it.
float Progress(eng::Ease ease, double into, double duration) {
    if (!(duration > 0.0) || into >= duration) return 1.0f;
    return eng::EaseValue(ease, static_cast<float>(into / duration));
}

// The progress of a Yoyo loop pair: forward on even loops, back on odd ones.
float YoyoProgress(eng::Ease ease, double seconds, double duration) {
    const LoopPoint p = LoopAt(seconds, duration);
    // Odd loops run back. The loop is a whole number, so halving, flooring
    // and doubling are exact: the same answer as fmod(loop, 2) != 0 (NaN and
    // infinity included) without the library's general remainder.
    const bool back = p.loop - 2.0 * Floor(p.loop * 0.5) != 0.0;
    const double t = back ? duration - p.into : p.into;
    if (!(duration > 0.0)) return back ? 0.0f : 1.0f;
    return eng::EaseValue(ease, static_cast<float>(t / duration));
}

// The progress of an endless movement `seconds` after it began: Yoyo loop
// pairs, or Restart loops of the move and its hold.
float LoopedProgress(eng::Ease ease, bool yoyo, double seconds, float duration, float hold) {
    if (yoyo) return YoyoProgress(ease, seconds, duration);
    const LoopPoint p = LoopAt(seconds, static_cast<double>(duration) + hold);
    return Progress(ease, p.into, duration);
}

}  // namespace

eng::Rigidbody2D& PathBodyOf(eng::GameObject& object) {
    eng::Rigidbody2D* body = object.GetComponent<eng::Rigidbody2D>();
    if (!body) {
        eng::ConstructionScope construction(object.scene());
        body = object.AddComponent<eng::Rigidbody2D>();
        body->SetBodyType(eng::RigidbodyType2D::Kinematic);
    }
    return *body;
}

SlidePath::SlidePath(const Def& def)
    : def_(def), length_(static_cast<double>(def.duration) + def.hold), restarts_(def.loop == Loop::Restart) {}

eng::PathPose SlidePath::PoseWith(float progress) const {
    eng::PathPose pose = def_.start;
    float& coordinate = def_.axis == 0 ? pose.position.x : pose.position.y;
    coordinate = def_.from + (def_.to - def_.from) * progress;
    return pose;
}

eng::PathPose SlidePath::PoseAt(double seconds) const {
    return PoseWith(LoopedProgress(def_.ease, !restarts_, seconds, def_.duration, def_.hold));
}

bool SlidePath::JumpsTo(double from, double toLoop) const {
    // The first loop starts with a jump onto `from` too.
    const float startCoordinate = def_.axis == 0 ? def_.start.position.x : def_.start.position.y;
    if (from <= 0.0 && startCoordinate != def_.from) return true;
    if (def_.to == def_.from) return false;
    return toLoop > LoopAt(from, length_).loop;
}

bool SlidePath::JumpsBetween(double from, double to) const {
    if (!restarts_) return false;
    return JumpsTo(from, LoopAt(to, length_).loop);
}

eng::PathStep SlidePath::StepTo(double from, double to) const {
    if (!restarts_) return {PoseAt(to), false};
    // The loop `to` falls in gives both the progress and the jump.
    const LoopPoint at = LoopAt(to, length_);
    return {PoseWith(Progress(def_.ease, at.into, def_.duration)), JumpsTo(from, at.loop)};
}

TurnPath::TurnPath(const Def& def)
    : def_(def),
      length_(static_cast<double>(def.duration) + def.hold),
      // Whole turns start again where they began: nothing moves.
      jumps_(def.loop == Loop::Restart && std::fmod(def.turn, 360.0f) != 0.0f) {}

eng::PathPose TurnPath::PoseWith(float progress) const {
    eng::PathPose pose = def_.start;
    pose.degrees = def_.start.degrees + def_.turn * progress;
    if (def_.offset) pose.degrees += *def_.offset;
    return pose;
}

eng::PathPose TurnPath::PoseAt(double seconds) const {
    return PoseWith(LoopedProgress(def_.ease, def_.loop == Loop::Yoyo, seconds, def_.duration, def_.hold));
}

bool TurnPath::JumpsBetween(double from, double to) const {
    if (!jumps_) return false;
    return LoopAt(to, length_).loop > LoopAt(from, length_).loop;
}

eng::PathStep TurnPath::StepTo(double from, double to) const {
    if (def_.loop == Loop::Yoyo) return {PoseAt(to), false};
    const LoopPoint at = LoopAt(to, length_);
    const bool jumps = jumps_ && at.loop > LoopAt(from, length_).loop;
    return {PoseWith(Progress(def_.ease, at.into, def_.duration)), jumps};
}

}  // namespace pegfall
