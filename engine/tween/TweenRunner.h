#pragma once
// TweenRunner: owns every tween, sequence and delayed call, and advances them
// once a frame. The engine owns one and calls Update(gameDelta, realDelta)
// each frame; tweens marked SetRealTime(true) follow the real clock.
//
// Rules the runner keeps:
// - A tween starts playing at the first Update after its creation (a tween
//   created during an Update waits for the next one); its start value is read
//   from its getter when its delay is over.
// - A frame step that crosses several loops plays every loop: each loop's
//   callbacks run, and a Yoyo tween ends on the side its loop count says.
// - A completed tween is killed at once (before its OnComplete runs); killing
//   stops a tween where it stands.
// - Callbacks may kill any tween (their own included) or create new ones.
//   Slots of killed tweens are released only after the Update, so nothing a
//   callback does can pull a slot from under the tween that called it.
// - Tweens are stored in a slot arena that grows in fixed blocks and reuses
//   released slots; a steady frame allocates nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSlot.h"
#include "engine/tween/TweenValue.h"

namespace eng {

template <typename T>
concept TweenableValue = requires(T v, const TweenFloats& f) {
    { TweenValueTraits<T>::ToFloats(v) } -> std::same_as<TweenFloats>;
    { TweenValueTraits<T>::FromFloats(f) } -> std::same_as<T>;
};

class TweenRunner {
public:
    TweenRunner();
    ~TweenRunner();
    TweenRunner(const TweenRunner&) = delete;
    TweenRunner& operator=(const TweenRunner&) = delete;

    // Advances game-time tweens by gameDelta, then real-time tweens by
    // realDelta. A negative or non-finite delta is refused with an error and
    // nothing moves.
    // With gamePaused set, game-time tweens are not stepped at all.
    void Update(float gameDelta, float realDelta, bool gamePaused = false);

    // A tween of the property behind getter and setter to endValue over
    // duration seconds; T is float, int (tweened as a float, written rounded),
    // Vec2, Vec3 or Color.
    template <TweenableValue T>
    TweenHandle To(std::type_identity_t<std::function<T()>> getter,
                   std::type_identity_t<std::function<void(T)>> setter, T endValue, float duration) {
        return CreateProperty(TweenAccess<T>{std::move(getter), std::move(setter)},
                              TweenValueTraits<T>::ToFloats(endValue), duration, false, RotateMode::Fast);
    }

    // A rotation tween of Euler angles in degrees, reaching endEuler the way
    // `mode` says (see RotateMode). With the Add modes endEuler is the amount
    // added to the start angles.
    TweenHandle Rotate(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 endEuler,
                       float duration, RotateMode mode = RotateMode::Fast);

    // An empty sequence, to be filled before the next Update.
    Sequence CreateSequence();

    // Runs callback after `seconds` of game time (or real time).
    TweenHandle DelayedCall(float seconds, std::function<void()> callback, bool realTime = false);

    // Kills every tween whose target is `target`, those inside sequences
    // included; with complete, top-level ones are completed instead. Returns
    // how many were reached. A null target reaches nothing.
    int Kill(const void* target, bool complete = false);
    // Kills every tween, without completing any.
    void KillAll();
    // True while an active tween (paused or not) has `target` as its target.
    bool IsTweening(const void* target) const;

    // Active tweens not inside a sequence.
    int ActiveCount() const;
    // Slots the arena holds (in use or free); it only grows.
    uint32_t SlotCount() const { return slotCount_; }

private:
    template <typename Self>
    friend class TweenOptions;
    friend class Sequence;

    enum class Walk { Running, Finished, Killed };
    enum class Place { Append, Join, Insert };

    TweenHandle CreateProperty(TweenProperty property, const TweenFloats& endValue, float duration, bool rotation,
                               RotateMode mode);
    TweenSlot* Find(TweenId id) const;
    // Slots per arena block; blocks never move, so a slot's address is stable.
    // A whole match holds some 10 to 20 slots: one small block serves it.
    static constexpr uint32_t kBlockShift = 6;
    static constexpr uint32_t kBlockSize = 1u << kBlockShift;
    // Items a sequence's first use of a slot makes room for.
    static constexpr size_t kSequenceItemsReserved = 8;
    // Blocks made with the runner, so the first tween of a match (a peg's
    // first hit) makes no block.
    static constexpr uint32_t kBlocksMadeAtStart = 1;
    // Sequences' item lists made with the runner, and the most kept spare.
    static constexpr size_t kSpareItemListsMadeAtStart = 16;
    static constexpr size_t kSpareItemListsKept = 64;
    // Defined here so that playback, in its own file, reads slots inline.
    TweenSlot& At(uint32_t index) const { return blocks_[index >> kBlockShift][index & (kBlockSize - 1)]; }
    bool Alive(uint32_t index, uint32_t generation) const {
        const TweenSlot& slot = At(index);
        return slot.alive && slot.generation == generation;
    }
    TweenId Id(uint32_t index) const;

    // Arena and the top-level list.
    uint32_t Allocate(TweenKind kind);
    void Release(uint32_t index);
    void LinkAtTail(uint32_t index);
    void Unlink(uint32_t index);
    void Flush();
    // Makes a block of slots and the room to list them all as free or pending.
    void AddBlock();

    // Sequence building.
    void SequenceAdd(TweenId sequence, TweenId tween, Place place, float atTime);
    void SequenceAddCallback(TweenId sequence, bool append, float atTime, std::function<void()> callback);
    void SequenceAppendInterval(TweenId sequence, float seconds);
    TweenSlot* OpenSequence(TweenId sequence, const char* operation);

    // Control.
    void KillSlot(uint32_t index);
    void CompleteSlot(uint32_t index);
    void FinishTop(uint32_t index);
    void SetPaused(uint32_t index, bool paused);

    // Puts a tween on real time or game time (TweenOptions::SetRealTime).
    void SetRealTime(uint32_t index, bool realTime);

    // Playback (TweenPlayback.cpp).
    void Advance(uint32_t index, float delta);
    bool Startup(uint32_t index);
    // The usual step of a running property tween or sequence, inside the
    // loop it is in: played at once and true; false (nothing done) when the
    // step needs the whole walk.
    bool StepWithinLoop(uint32_t index, float delta);
    // A property tween's move to `toPosition` inside its current loop, past
    // where it stands: its value written, then its onUpdate.
    void PlayInsideLoop(uint32_t index, float toPosition);
    Walk WalkForward(uint32_t index, long long toLoop, float toPosition);
    bool PlaySegment(uint32_t index, float from, float to, bool loopEnd);
    bool PlaySequence(uint32_t index, float from, float to, bool includeFrom);
    void MoveNestedForward(uint32_t index, float localTime);
    bool JumpSequence(uint32_t index, float to);
    void JumpNested(uint32_t index, float localTime);
    bool PlaceState(uint32_t index);
    bool Rewind(uint32_t index);
    bool RewindContent(uint32_t index);
    bool WriteValue(uint32_t index, float timelineNormalised);
    // WriteValue for the Add rotate modes: adds the turn made since the last write.
    bool WriteTurn(uint32_t index, float timelineNormalised);
    // Runs one of the slot's callbacks unless its link has expired; false once the tween is dead.
    bool Invoke(uint32_t index, std::function<void()> TweenSlot::*callback);

    std::vector<std::unique_ptr<TweenSlot[]>> blocks_;
    uint32_t slotCount_ = 0;
    std::vector<uint32_t> freeSlots_;
    // Top-level slots to unlink (and release when dead) once no Update or
    // callback is running.
    std::vector<uint32_t> pending_;
    // Item lists of released sequences, handed to new ones: a list's storage
    // goes back here when its slot is released, so no list is left in a
    // free slot that the next property tween takes.
    std::vector<std::vector<SequenceItem>> spareItems_;
    uint32_t head_ = kNoTweenSlot;
    uint32_t tail_ = kNoTweenSlot;
    // Depth of runner work that calls user code; slots are released at 0.
    int busy_ = 0;
    // A tween was put on real time since the current Update began (see Update).
    bool realTimeSet_ = false;
};

}  // namespace eng
