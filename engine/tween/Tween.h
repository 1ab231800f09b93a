#pragma once
// TweenHandle: the caller's view of one tween (or sequence, or delayed call)
// living in a TweenRunner. A handle is a slot index plus the generation the
// slot had when the tween was made; once the tween completes or is killed the
// slot's generation moves on, so an old handle does nothing, even after the
// slot holds a new tween.
//
// Options are set fluently right after creation:
//     runner.To<float>(get, set, 1.0f, 0.3f).SetEase(Ease::OutBack).SetDelay(0.5f).OnComplete(done);
// They are read when the tween starts playing (after its delay), so timing
// options (delay, loops, relative) set after that are refused with an error;
// the ease, the callbacks, the target, the link and the clock may change at
// any time. A tween inside a sequence is timed by its sequence: its timing
// options are fixed when it is added, and pause, play and complete are refused.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

namespace eng {

class TweenRunner;
struct TweenSlot;

enum class LoopType {
    // Each cycle starts again from the start values.
    Restart,
    // Each cycle runs back the other way.
    Yoyo,
};

// How a rotation tween reaches its end angles (Euler degrees, per axis).
enum class RotateMode {
    // The shortest way to the end angle, never more than half a turn per axis.
    Fast,
    // The full way from the start angle to the end angle: 0 to 720 is two turns.
    FastBeyond360,
    // The given angles are added by turning about the world axes, or about
    // the object's own axes. These tweens add only their own turn at each
    // step, so they run alongside another rotation of the same object (an
    // offset on top of a spin). For a turn about z of an object turned only
    // about z (the 2D case) both are a plain sum of angles, without wrapping.
    WorldAxisAdd,
    LocalAxisAdd,
};

constexpr uint32_t kNoTweenSlot = 0xFFFFFFFFu;

struct TweenId {
    uint32_t index = kNoTweenSlot;
    uint32_t generation = 0;

    constexpr bool operator==(const TweenId&) const = default;
};

// The options and controls shared by TweenHandle and Sequence; each setter
// returns the handle itself so calls chain.
template <typename Self>
class TweenOptions {
public:
    TweenOptions() = default;
    TweenOptions(TweenRunner* runner, TweenId id) : runner_(runner), id_(id) {}

    Self SetEase(Ease ease) const;
    // Seconds before the tween starts playing; its start value is read then.
    Self SetDelay(float seconds) const;
    // loops: the number of cycles, -1 for endless.
    Self SetLoops(int loops, LoopType type = LoopType::Restart) const;
    // The end value is added to the start value.
    Self SetRelative(bool relative = true) const;
    // Runs on real (unscaled) time instead of game time.
    Self SetRealTime(bool realTime = true) const;
    // The object this tween animates, for TweenRunner::Kill(target) and IsTweening.
    Self SetTarget(const void* target) const;
    // Once `life` has expired the tween is killed without another call to its
    // setter or callbacks: tweens of destroyed objects die safely.
    Self SetLink(std::weak_ptr<const void> life) const;
    // Links the tween to the life of a GameObject or Component: SetLink(*this).
    Self SetLink(const Object& owner) const;
    // Runs once when the tween completes (after its last loop).
    Self OnComplete(std::function<void()> callback) const;
    // Runs at the end of every loop, before OnComplete on the last one.
    Self OnStepComplete(std::function<void()> callback) const;
    // Runs after every write of the value.
    Self OnUpdate(std::function<void()> callback) const;

    // True from creation until the tween completes or is killed (paused counts),
    // and false once its link has expired. A tween inside a sequence belongs
    // to the sequence's timeline: it stays active after playing its part, so
    // a Restart loop can play it again, until the sequence completes or dies.
    bool IsActive() const;
    // Active and not paused.
    bool IsPlaying() const;
    void Pause() const;
    void Play() const;
    // Stops the tween where it stands; with complete, jumps to its end first
    // and runs OnComplete.
    void Kill(bool complete = false) const;
    // Jumps to the end of the last loop (of the current loop when endless),
    // without the callbacks of a sequence's contents, runs OnComplete, and kills.
    void Complete() const;
    // Loops finished so far.
    long long CompletedLoops() const;
    // Length of one loop in seconds, without the delay.
    float Duration() const;

    TweenId Id() const { return id_; }
    TweenRunner* Runner() const { return runner_; }

protected:
    TweenSlot* Slot() const;
    Self Same() const { return static_cast<const Self&>(*this); }

    TweenRunner* runner_ = nullptr;
    TweenId id_;
};

// A tween of one property, a sequence, or a delayed call. A default handle
// refers to nothing. The runner must outlive its handles' use.
class TweenHandle : public TweenOptions<TweenHandle> {
public:
    using TweenOptions::TweenOptions;

    bool operator==(const TweenHandle& other) const { return runner_ == other.runner_ && id_ == other.id_; }
};

extern template class TweenOptions<TweenHandle>;

}  // namespace eng
