// Playback: how a tween, a sequence or a delayed call moves along its
// timeline. Forward play runs callbacks; jumps (the way back of a Yoyo
// sequence, Restart loops, Complete) only place values.
#include <algorithm>
#include <cmath>

#include "engine/tween/TweenRunner.h"

namespace eng {

namespace {

// A loop counts as finished when a step lands this close to its end, so sums
// of frame times (0.1 + 0.1 + 0.1 against 0.3) do not leave it a frame short.
constexpr float kEndTolerance = 1e-5f;
// A bound on the loops one step may cross, so a near-zero duration cannot
// turn one frame into a long walk: each loop crossed runs its callbacks.
// Boards keep their durations at 0.05 s or more, so a frame crosses a few.
constexpr float kMaxLoopsPerStep = 1000.0f;

// Whether `loop` of the tween runs from the end back to the start.
bool Backward(const TweenSlot& slot, long long loop) { return slot.loopType == LoopType::Yoyo && (loop & 1) != 0; }

// The time of the current state on the timeline, in seconds (the end of the
// last loop once finished).
float TimelineTime(const TweenSlot& slot) {
    if (slot.Finished()) return Backward(slot, slot.loops - 1) ? 0.0f : slot.duration;
    return Backward(slot, slot.completedLoops) ? slot.duration - slot.position : slot.position;
}

float TimelineNormalised(const TweenSlot& slot) {
    if (slot.duration > 0.0f) return TimelineTime(slot) / slot.duration;
    if (!slot.Finished()) return 0.0f;
    return Backward(slot, slot.loops - 1) ? 0.0f : 1.0f;
}

// The angle d brought into (-180, 180].
float WrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    else if (d <= -180.0f) d += 360.0f;
    return d;
}

// `current` Euler angles turned further by `turn`, about the world axes or
// the object's own.
Vec3 AddTurn(Vec3 current, Vec3 turn, RotateMode mode) {
    const bool planar = turn.x == 0.0f && turn.y == 0.0f && current.x == 0.0f && current.y == 0.0f;
    if (planar) return current + turn;
    const Mat3 by = Mat3::FromEuler(turn);
    const Mat3 now = Mat3::FromEuler(current);
    return (mode == RotateMode::WorldAxisAdd ? by * now : now * by).ToEuler();
}

// The loop and position reached `t` seconds after the delay of a finite tween.
void LoopAt(const TweenSlot& slot, float t, long long& loop, float& position) {
    const float total = slot.duration * static_cast<float>(slot.loops);
    if (slot.duration <= 0.0f || t >= total - kEndTolerance) {
        loop = slot.loops;
        position = 0.0f;
        return;
    }
    const float whole = std::floor(std::max(t, 0.0f) / slot.duration);
    loop = std::min(static_cast<long long>(whole), static_cast<long long>(slot.loops));
    position = std::clamp(t - whole * slot.duration, 0.0f, slot.duration);
}

}  // namespace

bool TweenRunner::Invoke(uint32_t index, std::function<void()> TweenSlot::*callback) {
    TweenSlot& slot = At(index);
    const uint32_t generation = slot.generation;
    if (slot.LinkExpired()) {
        KillSlot(index);
        return false;
    }
    if (!(slot.*callback)) return true;
    // Run it from a local: the callback may set a new callback of its own
    // kind on this tween, which would otherwise destroy it while it runs.
    std::function<void()> running = std::move(slot.*callback);
    running();
    if (!Alive(index, generation)) return false;
    if (!(slot.*callback)) slot.*callback = std::move(running);
    return true;
}

void TweenRunner::Advance(uint32_t index, float delta) {
    TweenSlot& slot = At(index);
    if (slot.LinkExpired()) {
        KillSlot(index);
        return;
    }
    if (slot.delayElapsed < slot.delay) {
        const float left = slot.delay - slot.delayElapsed;
        if (delta + kEndTolerance < left) {
            slot.delayElapsed += delta;
            return;
        }
        slot.delayElapsed = slot.delay;
        delta = std::max(0.0f, delta - left);
    }
    if (!slot.started && !Startup(index)) return;
    if (StepWithinLoop(index, delta)) return;

    long long toLoop = slot.completedLoops;
    float toPosition = 0.0f;
    if (slot.duration <= 0.0f) {
        // Zero length: a finite tween ends now; an endless one plays a loop per step.
        toLoop = slot.Finite() ? slot.loops : slot.completedLoops + 1;
    } else {
        const float reach = slot.position + delta;
        const float whole = std::min(std::floor((reach + kEndTolerance) / slot.duration), kMaxLoopsPerStep);
        toLoop = slot.completedLoops + static_cast<long long>(whole);
        toPosition = std::clamp(reach - whole * slot.duration, 0.0f, slot.duration);
        if (slot.Finite() && toLoop >= slot.loops) {
            toLoop = slot.loops;
            toPosition = 0.0f;
        }
    }
    if (WalkForward(index, toLoop, toPosition) != Walk::Finished) return;
    if (slot.parent == kNoTweenSlot) FinishTop(index);
    else Invoke(index, &TweenSlot::onComplete);
}

bool TweenRunner::StepWithinLoop(uint32_t index, float delta) {
    TweenSlot& slot = At(index);
    if (slot.kind == TweenKind::Callback || slot.duration <= 0.0f || slot.Finished() || slot.AddsRotation())
        return false;
    // The loop count as Advance works it out: a step that reaches the end
    // of the loop takes the whole walk, with its loop callbacks.
    const float reach = slot.position + delta;
    const float whole = std::floor((reach + kEndTolerance) / slot.duration);
    if (whole != 0.0f) return false;
    const float toPosition = std::clamp(reach, 0.0f, slot.duration);
    // What WalkForward does for a step inside a loop, without its walk.
    if (!(toPosition > slot.position || !slot.loopEntered)) return true;
    if (slot.kind == TweenKind::Property) {
        PlayInsideLoop(index, toPosition);
        return true;
    }
    if (PlaySegment(index, slot.position, toPosition, false)) slot.position = toPosition;
    return true;
}

void TweenRunner::PlayInsideLoop(uint32_t index, float toPosition) {
    // What PlaySegment does for a property tween short of its loop's end.
    TweenSlot& slot = At(index);
    slot.loopEntered = true;
    float t = toPosition / slot.duration;
    if (Backward(slot, slot.completedLoops)) t = 1.0f - t;
    if (!WriteValue(index, t)) return;
    if (slot.onUpdate && !Invoke(index, &TweenSlot::onUpdate)) return;
    slot.position = toPosition;
}

bool TweenRunner::Startup(uint32_t index) {
    TweenSlot& slot = At(index);
    if (slot.LinkExpired()) {
        KillSlot(index);
        return false;
    }
    const uint32_t generation = slot.generation;
    slot.started = true;
    slot.completedLoops = 0;
    slot.position = 0.0f;
    slot.loopEntered = false;
    if (slot.kind != TweenKind::Property) return true;

    const TweenFloats start = std::visit([](const auto& access) { return access.Read(); }, slot.property);
    // The getter is user code: it may have killed the tween.
    if (!Alive(index, generation)) return false;
    slot.startValue = start;
    slot.applied = TweenFloats{};
    const bool add = slot.rotation ? (slot.relative || slot.rotateMode == RotateMode::WorldAxisAdd ||
                                      slot.rotateMode == RotateMode::LocalAxisAdd)
                                   : slot.relative;
    for (size_t i = 0; i < start.size(); ++i) {
        if (add) {
            slot.change[i] = slot.endValue[i];
            slot.finish[i] = start[i] + slot.endValue[i];
        } else if (slot.rotation && slot.rotateMode == RotateMode::Fast) {
            // The shortest way round; the end is written as given.
            slot.change[i] = WrapDegrees(slot.endValue[i] - start[i]);
            slot.finish[i] = slot.endValue[i];
        } else {
            slot.change[i] = slot.endValue[i] - start[i];
            slot.finish[i] = slot.endValue[i];
        }
    }
    return true;
}

TweenRunner::Walk TweenRunner::WalkForward(uint32_t index, long long toLoop, float toPosition) {
    TweenSlot& slot = At(index);
    while (slot.completedLoops < toLoop) {
        if (!PlaySegment(index, slot.position, slot.duration, true)) return Walk::Killed;
        ++slot.completedLoops;
        slot.position = 0.0f;
        slot.loopEntered = false;
        if (!Invoke(index, &TweenSlot::onStepComplete)) return Walk::Killed;
        if (slot.Finished()) return Walk::Finished;
        if (slot.loopType == LoopType::Restart && !Rewind(index)) return Walk::Killed;
    }
    // A zero-length loop has no inside to show: it sits on its end between steps.
    if (slot.duration > 0.0f && (toPosition > slot.position || !slot.loopEntered)) {
        if (!PlaySegment(index, slot.position, toPosition, false)) return Walk::Killed;
        slot.position = toPosition;
    }
    return Walk::Running;
}

bool TweenRunner::PlaySegment(uint32_t index, float from, float to, bool loopEnd) {
    TweenSlot& slot = At(index);
    const uint32_t generation = slot.generation;
    const bool backward = Backward(slot, slot.completedLoops);
    const bool entering = !slot.loopEntered;
    slot.loopEntered = true;
    switch (slot.kind) {
        case TweenKind::Property: {
            float t = loopEnd ? 1.0f : (slot.duration > 0.0f ? to / slot.duration : 0.0f);
            if (backward) t = 1.0f - t;
            if (!WriteValue(index, t)) return false;
            break;
        }
        case TweenKind::Sequence: {
            const float end = loopEnd ? slot.duration : to;
            const bool played = backward ? JumpSequence(index, slot.duration - end)
                                         : PlaySequence(index, from, end, entering);
            if (!played) return false;
            break;
        }
        case TweenKind::Callback: return Alive(index, generation);
    }
    if (!slot.onUpdate) return Alive(index, generation);
    return Invoke(index, &TweenSlot::onUpdate);
}

bool TweenRunner::PlaySequence(uint32_t index, float from, float to, bool includeFrom) {
    TweenSlot& seq = At(index);
    const uint32_t generation = seq.generation;
    float now = from;
    bool first = includeFrom;
    for (;;) {
        // Stop at every point where an item starts or ends, so the items'
        // callbacks happen in time order across the whole timeline.
        float next = to;
        for (const SequenceItem& item : seq.items) {
            if (item.start > now && item.start < next) next = item.start;
            const float end = item.start + item.length;
            if (!item.IsCallback() && end > now && end < next) next = end;
        }
        // The items cannot change while the sequence plays: additions to a
        // started sequence are refused.
        for (const SequenceItem& item : seq.items) {
            if (item.start > next) break;
            if (item.IsCallback()) {
                const bool due = item.start > now || (first && item.start >= now);
                if (!due || !item.callback) continue;
                if (seq.LinkExpired()) {
                    KillSlot(index);
                    return false;
                }
                item.callback();
            } else if (Alive(item.child, item.childGeneration)) {
                MoveNestedForward(item.child, std::min(next - item.start, item.length));
            }
            if (!Alive(index, generation)) return false;
        }
        seq.timeline = next;
        first = false;
        if (next >= to) return true;
        now = next;
    }
}

void TweenRunner::MoveNestedForward(uint32_t index, float localTime) {
    TweenSlot& slot = At(index);
    if (slot.started && slot.Finished()) return;
    if (slot.LinkExpired()) {
        KillSlot(index);
        return;
    }
    if (localTime < slot.delay) {
        slot.delayElapsed = localTime;
        return;
    }
    slot.delayElapsed = slot.delay;
    if (!slot.started && !Startup(index)) return;
    long long toLoop = 0;
    float toPosition = 0.0f;
    LoopAt(slot, localTime - slot.delay, toLoop, toPosition);
    const bool behind = toLoop < slot.completedLoops ||
                        (toLoop == slot.completedLoops && toPosition <= slot.position && slot.loopEntered);
    if (behind) return;
    // Inside the loop it is in (most frames of a nested tween): no walk.
    if (toLoop == slot.completedLoops && slot.kind == TweenKind::Property && slot.duration > 0.0f &&
        !slot.AddsRotation()) {
        PlayInsideLoop(index, toPosition);
        return;
    }
    if (WalkForward(index, toLoop, toPosition) == Walk::Finished) Invoke(index, &TweenSlot::onComplete);
}

bool TweenRunner::JumpSequence(uint32_t index, float to) {
    TweenSlot& seq = At(index);
    const uint32_t generation = seq.generation;
    // Started items not reached at `to` go back to their start, latest first,
    // so where two tweens share a property the earlier one's start is left.
    for (size_t i = seq.items.size(); i-- > 0;) {
        const SequenceItem& item = seq.items[i];
        if (item.IsCallback() || item.start <= to || !Alive(item.child, item.childGeneration)) continue;
        if (!At(item.child).started) continue;
        JumpNested(item.child, 0.0f);
        if (!Alive(index, generation)) return false;
    }
    // Then the items reached, in time order, so the latest write wins.
    for (const SequenceItem& item : seq.items) {
        if (item.IsCallback() || item.start > to || !Alive(item.child, item.childGeneration)) continue;
        JumpNested(item.child, std::min(to - item.start, item.length));
        if (!Alive(index, generation)) return false;
    }
    seq.timeline = to;
    return true;
}

void TweenRunner::JumpNested(uint32_t index, float localTime) {
    TweenSlot& slot = At(index);
    if (slot.LinkExpired()) {
        KillSlot(index);
        return;
    }
    if (localTime < slot.delay) {
        slot.delayElapsed = localTime;
        if (!slot.started) return;
        slot.completedLoops = 0;
        slot.position = 0.0f;
    } else {
        slot.delayElapsed = slot.delay;
        if (!slot.started && !Startup(index)) return;
        LoopAt(slot, localTime - slot.delay, slot.completedLoops, slot.position);
    }
    // A sequence placed on the start of a loop plays that loop's first
    // callbacks when it next moves forward.
    slot.loopEntered = slot.position > 0.0f;
    PlaceState(index);
}

bool TweenRunner::PlaceState(uint32_t index) {
    TweenSlot& slot = At(index);
    switch (slot.kind) {
        case TweenKind::Property: return WriteValue(index, TimelineNormalised(slot));
        case TweenKind::Sequence: return JumpSequence(index, TimelineTime(slot));
        case TweenKind::Callback: return true;
    }
    return true;
}

bool TweenRunner::Rewind(uint32_t index) {
    // A property tween's next segment writes from its start values by itself.
    if (At(index).kind != TweenKind::Sequence) return true;
    return RewindContent(index);
}

bool TweenRunner::RewindContent(uint32_t index) {
    TweenSlot& seq = At(index);
    const uint32_t generation = seq.generation;
    // Latest first, so the earliest tween's start value is the one left.
    for (size_t i = seq.items.size(); i-- > 0;) {
        const SequenceItem& item = seq.items[i];
        if (item.IsCallback() || !Alive(item.child, item.childGeneration) || !At(item.child).started) continue;
        JumpNested(item.child, 0.0f);
        if (!Alive(index, generation)) return false;
    }
    seq.timeline = 0.0f;
    return true;
}

bool TweenRunner::WriteValue(uint32_t index, float timelineNormalised) {
    TweenSlot& slot = At(index);
    if (slot.kind != TweenKind::Property) return true;
    if (slot.LinkExpired()) {
        KillSlot(index);
        return false;
    }
    const uint32_t generation = slot.generation;
    if (slot.AddsRotation()) return WriteTurn(index, timelineNormalised);
    TweenFloats value = slot.startValue;
    if (timelineNormalised >= 1.0f) {
        value = slot.finish;
    } else if (timelineNormalised > 0.0f) {
        const float eased = EaseValue(slot.ease, timelineNormalised);
        for (size_t i = 0; i < value.size(); ++i) value[i] = slot.startValue[i] + slot.change[i] * eased;
    }
    std::visit([&value](const auto& access) { access.Write(value); }, slot.property);
    return Alive(index, generation);
}

bool TweenRunner::WriteTurn(uint32_t index, float timelineNormalised) {
    TweenSlot& slot = At(index);
    const uint32_t generation = slot.generation;
    TweenFloats turned{};
    if (timelineNormalised >= 1.0f) {
        turned = slot.change;
    } else if (timelineNormalised > 0.0f) {
        const float eased = EaseValue(slot.ease, timelineNormalised);
        for (size_t i = 0; i < turned.size(); ++i) turned[i] = slot.change[i] * eased;
    }
    const TweenFloats now = std::visit([](const auto& access) { return access.Read(); }, slot.property);
    if (!Alive(index, generation)) return false;
    const Vec3 step{turned[0] - slot.applied[0], turned[1] - slot.applied[1], turned[2] - slot.applied[2]};
    slot.applied = turned;
    const Vec3 next = AddTurn(TweenValueTraits<Vec3>::FromFloats(now), step, slot.rotateMode);
    std::visit([&next](const auto& access) { access.Write(TweenValueTraits<Vec3>::ToFloats(next)); }, slot.property);
    return Alive(index, generation);
}

}  // namespace eng
