// The handle side of tweens and sequences: options and controls forward to
// the runner, and a stale handle does nothing.
#include "engine/tween/Tween.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenRunner.h"

namespace eng {

namespace {

// Timing options shape the timeline, so they are fixed once it is laid out.
bool TimingOpen(const TweenSlot& slot, const char* operation) {
    if (slot.parent != kNoTweenSlot) {
        Log::Error("Tween.{0} refused: a tween's timing is fixed once it is inside a sequence", operation);
        return false;
    }
    // A tween partway through its delay counts as playing: 0.1 s into a 0.5 s delay, started is
    // still false but delayElapsed already closes the timing.
    if (slot.started || slot.delayElapsed > 0.0f) {
        Log::Error("Tween.{0} refused: the tween has already started playing", operation);
        return false;
    }
    return true;
}

}  // namespace

// Looked up again on every call, so a handle never holds a slot pointer that could go out of date.
// Null for a default handle or an id the runner cannot find.
template <typename Self>
TweenSlot* TweenOptions<Self>::Slot() const {
    return runner_ ? runner_->Find(id_) : nullptr;
}

// Needs no timing check because playback reads the ease at each write. Changing it in mid-loop
// takes effect at the next step and can make the value jump.
template <typename Self>
Self TweenOptions<Self>::SetEase(Ease ease) const {
    if (TweenSlot* slot = Slot()) slot->ease = ease;
    return Same();
}

template <typename Self>
Self TweenOptions<Self>::SetDelay(float seconds) const {
    TweenSlot* slot = Slot();
    if (!slot || !TimingOpen(*slot, "SetDelay")) return Same();
    // Also catches NaN and infinity. A bad delay is not ignored: it replaces an earlier delay with
    // 0.
    if (!(std::isfinite(seconds) && seconds >= 0.0f)) {
        Log::Error("Tween.SetDelay: the delay {0} is not a finite number of seconds >= 0; using 0", seconds);
        seconds = 0.0f;
    }
    slot->delay = seconds;
    return Same();
}

template <typename Self>
Self TweenOptions<Self>::SetLoops(int loops, LoopType type) const {
    TweenSlot* slot = Slot();
    if (!slot || !TimingOpen(*slot, "SetLoops")) return Same();
    // So 0 and -5 both become 1, while the given loop type is still stored.
    if (loops == 0 || loops < -1) {
        Log::Error("Tween.SetLoops: {0} loops is not a count >= 1 or -1 (endless); using 1", loops);
        loops = 1;
    }
    slot->loops = loops;
    slot->loopType = type;
    return Same();
}

template <typename Self>
Self TweenOptions<Self>::SetRelative(bool relative) const {
    TweenSlot* slot = Slot();
    if (!slot || !TimingOpen(*slot, "SetRelative")) return Same();
    // Startup reads this once to work out the change and the finish value, so a later switch would
    // have no effect on a running tween.
    slot->relative = relative;
    return Same();
}

template <typename Self>
Self TweenOptions<Self>::SetRealTime(bool realTime) const {
    // The runner call takes a bare index without a generation. Checking Slot() first keeps a stale
    // handle from changing a newer tween in the same slot; the pause, kill and complete controls
    // depend on the same check.
    if (Slot()) runner_->SetRealTime(id_.index, realTime);
    return Same();
}

template <typename Self>
Self TweenOptions<Self>::SetTarget(const void* target) const {
    if (TweenSlot* slot = Slot()) slot->target = target;
    return Same();
}

template <typename Self>
Self TweenOptions<Self>::SetLink(std::weak_ptr<const void> life) const {
    if (TweenSlot* slot = Slot()) {
        slot->link = std::move(life);
        // An empty weak_ptr reports expired just like one whose object has died, so the flag
        // records separately that a link was set.
        slot->hasLink = true;
    }
    return Same();
}

template <typename Self>
Self TweenOptions<Self>::SetLink(const Object& owner) const {
    return SetLink(owner.Life());
}

// Replaces the previous callback instead of adding to it. It may be called from inside the running
// callback, since Invoke runs that from a local and keeps the new one.
template <typename Self>
Self TweenOptions<Self>::OnComplete(std::function<void()> callback) const {
    if (TweenSlot* slot = Slot()) slot->onComplete = std::move(callback);
    return Same();
}

template <typename Self>
Self TweenOptions<Self>::OnStepComplete(std::function<void()> callback) const {
    if (TweenSlot* slot = Slot()) slot->onStepComplete = std::move(callback);
    return Same();
}

template <typename Self>
Self TweenOptions<Self>::OnUpdate(std::function<void()> callback) const {
    if (TweenSlot* slot = Slot()) slot->onUpdate = std::move(callback);
    return Same();
}

template <typename Self>
bool TweenOptions<Self>::IsActive() const {
    const TweenSlot* slot = Slot();
    // The link can expire before the runner next visits the tween and kills it, so the handle
    // checks it here too.
    return slot && !slot->LinkExpired();
}

template <typename Self>
bool TweenOptions<Self>::IsPlaying() const {
    const TweenSlot* slot = Slot();
    return slot && !slot->LinkExpired() && !slot->paused;
}

template <typename Self>
void TweenOptions<Self>::Pause() const {
    if (Slot()) runner_->SetPaused(id_.index, true);
}

template <typename Self>
void TweenOptions<Self>::Play() const {
    if (Slot()) runner_->SetPaused(id_.index, false);
}

template <typename Self>
void TweenOptions<Self>::Kill(bool complete) const {
    if (!Slot()) return;
    if (complete) runner_->CompleteSlot(id_.index);
    else runner_->KillSlot(id_.index);
}

template <typename Self>
void TweenOptions<Self>::Complete() const {
    if (Slot()) runner_->CompleteSlot(id_.index);
}

// Reads 0 once the tween has completed or been killed, not its final count.
template <typename Self>
long long TweenOptions<Self>::CompletedLoops() const {
    const TweenSlot* slot = Slot();
    return slot ? slot->completedLoops : 0;
}

template <typename Self>
float TweenOptions<Self>::Duration() const {
    const TweenSlot* slot = Slot();
    return slot ? slot->duration : 0.0f;
}

// The member definitions live in this source file and the headers declare these instantiations
// extern, so another handle type would need its own line here.
template class TweenOptions<TweenHandle>;
template class TweenOptions<Sequence>;

// ---------------------------------------------------------------- Sequence

namespace {

// An id means something only within its own runner; in another it could match an unrelated tween.
// A default tween handle has no runner and is refused here, while a null sequence runner passes
// silently.
bool SameRunner(const TweenRunner* runner, const TweenHandle& tween, const char* operation) {
    if (!runner || tween.Runner() == runner) return true;
    Log::Error("Sequence.{0} refused: the tween belongs to another runner", operation);
    return false;
}

}  // namespace

// The whole id is passed, generation included, so the runner can resolve both handles itself. The
// sequence is returned even after a refusal, so the rest of the chain still runs.
Sequence Sequence::Append(TweenHandle tween) const {
    if (runner_ && SameRunner(runner_, tween, "Append"))
        runner_->SequenceAdd(id_, tween.Id(), TweenRunner::Place::Append, 0.0f);
    return *this;
}

Sequence Sequence::Join(TweenHandle tween) const {
    if (runner_ && SameRunner(runner_, tween, "Join"))
        runner_->SequenceAdd(id_, tween.Id(), TweenRunner::Place::Join, 0.0f);
    return *this;
}

Sequence Sequence::Insert(float atTime, TweenHandle tween) const {
    if (runner_ && SameRunner(runner_, tween, "Insert"))
        runner_->SequenceAdd(id_, tween.Id(), TweenRunner::Place::Insert, atTime);
    return *this;
}

Sequence Sequence::AppendInterval(float seconds) const {
    if (runner_) runner_->SequenceAppendInterval(id_, seconds);
    return *this;
}

Sequence Sequence::AppendCallback(std::function<void()> callback) const {
    // The flag separates the two callback forms: true with time 0 here, false with the caller's
    // time in InsertCallback.
    if (runner_) runner_->SequenceAddCallback(id_, true, 0.0f, std::move(callback));
    return *this;
}

Sequence Sequence::InsertCallback(float atTime, std::function<void()> callback) const {
    if (runner_) runner_->SequenceAddCallback(id_, false, atTime, std::move(callback));
    return *this;
}

}  // namespace eng
