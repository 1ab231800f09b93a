/*
 * Keeps tweens, sequences and delayed calls in a slot arena and decides when each is created,
 * stepped, completed, killed and released. A tween is named by a slot index plus a generation;
 * killing it raises the generation, so old handles stop matching at once, while the slot itself
 * may live on until it is released. Update walks a linked list of top-level slots, and sequences
 * reach their children through their item lists instead. While busy_ is above zero nothing is
 * unlinked or released: such work waits in pending_ until Flush runs with no runner call on the
 * stack.
 */
#include "engine/tween/TweenRunner.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/tween/TweenSlot.h"

namespace eng {

namespace {

// Holds the runner busy while user code may run, so slots killed meanwhile
// are released only afterwards.
class BusyScope {
public:
    // A depth rather than a flag, because scopes nest: a callback run by Update may complete
    // another tween, which opens scopes of its own, and leaving those must not make Flush think
    // Update has ended.
    explicit BusyScope(int& busy) : busy_(busy) { ++busy_; }
    ~BusyScope() { --busy_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    int& busy_;
};

// Takes the duration by reference and replaces a bad one with 0, so creation goes on with a usable
// value instead of failing. Infinity and NaN both fail the isfinite test.
bool ValidDuration(float& seconds, const char* operation) {
    if (std::isfinite(seconds) && seconds >= 0.0f) return true;
    Log::Error("{0}: the duration {1} is not a finite number of seconds >= 0; using 0", operation, seconds);
    seconds = 0.0f;
    return false;
}

}  // namespace

TweenRunner::TweenRunner() {
    for (uint32_t i = 0; i < kBlocksMadeAtStart; ++i) AddBlock();
    spareItems_.reserve(kSpareItemListsKept);
    for (size_t i = 0; i < kSpareItemListsMadeAtStart; ++i) spareItems_.emplace_back().reserve(kSequenceItemsReserved);
}
TweenRunner::~TweenRunner() = default;

// ---------------------------------------------------------------- arena

TweenSlot* TweenRunner::Find(TweenId id) const {
    // slotCount_ counts the slots ever handed out, so slots above it in the last block are never
    // looked up. Below it, the generation tells a handle to the present tween from one to an
    // earlier tween in the same slot.
    if (id.index >= slotCount_) return nullptr;
    TweenSlot& slot = At(id.index);
    return (slot.alive && slot.generation == id.generation) ? &slot : nullptr;
}

TweenId TweenRunner::Id(uint32_t index) const { return TweenId{index, At(index).generation}; }

// Each block is a separate allocation, so growing blocks_ moves the pointers but not the slots,
// and TweenSlot references held across an Allocate stay valid. With 64 slots per block, index 70
// is slot 6 of block 1.
void TweenRunner::AddBlock() {
    blocks_.push_back(std::make_unique<TweenSlot[]>(kBlockSize));
    const size_t slots = blocks_.size() * kBlockSize;
    // Room for every slot is made here, so that returning a slot to the free list later needs no
    // allocation.
    freeSlots_.reserve(slots);
    pending_.reserve(slots);
}

// Prefers the most recently freed slot and takes a fresh index only when none is free. With the
// one block made at start, the 65th slot in use at the same time is the first to need another
// block.
uint32_t TweenRunner::Allocate(TweenKind kind) {
    uint32_t index = kNoTweenSlot;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        if (slotCount_ == blocks_.size() * kBlockSize) AddBlock();
        index = slotCount_++;
    }
    TweenSlot& slot = At(index);
    // A fresh record that keeps the generation and the items' storage.
    const uint32_t generation = slot.generation;
    std::vector<SequenceItem> items = std::move(slot.items);
    slot = TweenSlot();
    // If this started over, a handle kept from an earlier use of the slot could match the new
    // tween in Find.
    slot.generation = generation;
    slot.items = std::move(items);
    // A sequence takes a spare item list, or room for a typical timeline at
    // once, rather than growing item by item as it is built.
    if (kind == TweenKind::Sequence && slot.items.capacity() == 0) {
        if (!spareItems_.empty()) {
            slot.items = std::move(spareItems_.back());
            spareItems_.pop_back();
        } else {
            slot.items.reserve(kSequenceItemsReserved);
        }
    }
    slot.inUse = true;
    slot.alive = true;
    slot.kind = kind;
    // Joining at the tail is what lets Update tell tweens created during its walk from those that
    // were there before. Sequences and their future children all start out in this list.
    LinkAtTail(index);
    return index;
}

// Returns a slot, and for a sequence its whole tree of children, to the free list. The generation
// is left alone, since KillSlot has already raised it.
void TweenRunner::Release(uint32_t index) {
    TweenSlot& slot = At(index);
    if (!slot.inUse) return;
    if (slot.linked) Unlink(index);
    // Children are released by index even if they were killed earlier on their own: a nested slot
    // is not reused before its sequence lets it go. This must come before the items are cleared.
    for (const SequenceItem& item : slot.items)
        if (!item.IsCallback()) Release(item.child);
    // Drop what the callbacks and accessors captured now, not at reuse.
    slot.property = TweenProperty();
    slot.onComplete = nullptr;
    slot.onStepComplete = nullptr;
    slot.onUpdate = nullptr;
    slot.items.clear();
    // Comparing with the capacity reserved in the constructor keeps spareItems_ from ever
    // reallocating. Once it is full, the slot keeps its own list, which Allocate then carries over
    // to the next use.
    if (slot.items.capacity() > 0 && spareItems_.size() < spareItems_.capacity()) {
        spareItems_.push_back(std::move(slot.items));
        slot.items = {};
    }
    slot.link.reset();
    slot.inUse = false;
    slot.alive = false;
    slot.parent = kNoTweenSlot;
    freeSlots_.push_back(index);
}

void TweenRunner::LinkAtTail(uint32_t index) {
    TweenSlot& slot = At(index);
    slot.prev = tail_;
    slot.next = kNoTweenSlot;
    if (tail_ != kNoTweenSlot) At(tail_).next = index;
    else head_ = index;
    tail_ = index;
    slot.linked = true;
}

// Clears the slot's own links, so a walk standing on this slot would lose its way; callers
// therefore do this only when busy_ is zero.
void TweenRunner::Unlink(uint32_t index) {
    TweenSlot& slot = At(index);
    if (slot.prev != kNoTweenSlot) At(slot.prev).next = slot.next;
    else head_ = slot.next;
    if (slot.next != kNoTweenSlot) At(slot.next).prev = slot.prev;
    else tail_ = slot.prev;
    slot.prev = slot.next = kNoTweenSlot;
    slot.linked = false;
}

// Handles two kinds of entry: dead top-level slots, which are released, and tweens put into a
// sequence while the runner was busy, which only leave the top-level list.
void TweenRunner::Flush() {
    if (busy_ > 0) return;
    // Release may not add entries (it calls no user code), so indexing is safe.
    for (size_t i = 0; i < pending_.size(); ++i) {
        const uint32_t index = pending_[i];
        TweenSlot& slot = At(index);
        // A child may have been released already with its sequence, earlier in this same loop.
        if (!slot.inUse) continue;
        if (slot.linked) Unlink(index);
        // A dead slot with a parent is left for its sequence to release, as the sequence's items
        // still refer to it.
        if (!slot.alive && slot.parent == kNoTweenSlot) Release(index);
    }
    pending_.clear();
}

// ---------------------------------------------------------------- creation

TweenHandle TweenRunner::CreateProperty(TweenProperty property, const TweenFloats& endValue, float duration,
                                        bool rotation, RotateMode mode) {
    // Checked before Allocate, so a refused tween uses no slot and the caller gets an empty
    // handle.
    const bool complete = std::visit([](const auto& access) { return access.IsComplete(); }, property);
    if (!complete) {
        Log::Error("Tween refused: it needs both a getter and a setter");
        return {};
    }
    ValidDuration(duration, "Tween");
    const uint32_t index = Allocate(TweenKind::Property);
    TweenSlot& slot = At(index);
    slot.property = std::move(property);
    slot.endValue = endValue;
    slot.duration = duration;
    slot.rotation = rotation;
    slot.rotateMode = mode;
    return TweenHandle(this, Id(index));
}

TweenHandle TweenRunner::Rotate(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 endEuler,
                                float duration, RotateMode mode) {
    return CreateProperty(TweenAccess<Vec3>{std::move(getter), std::move(setter)},
                          TweenValueTraits<Vec3>::ToFloats(endEuler), duration, true, mode);
}

Sequence TweenRunner::CreateSequence() {
    const uint32_t index = Allocate(TweenKind::Sequence);
    return Sequence(this, Id(index));
}

// The callback is stored as the slot's onComplete, so completing the call early also runs it,
// while a plain kill drops it.
TweenHandle TweenRunner::DelayedCall(float seconds, std::function<void()> callback, bool realTime) {
    ValidDuration(seconds, "DelayedCall");
    const uint32_t index = Allocate(TweenKind::Callback);
    TweenSlot& slot = At(index);
    slot.duration = seconds;
    slot.realTime = realTime;
    realTimeSet_ = realTimeSet_ || realTime;
    slot.onComplete = std::move(callback);
    return TweenHandle(this, Id(index));
}

// ---------------------------------------------------------------- control

void TweenRunner::KillSlot(uint32_t index) {
    TweenSlot& slot = At(index);
    if (!slot.alive) return;
    slot.alive = false;
    ++slot.generation;
    for (const SequenceItem& item : slot.items)
        if (!item.IsCallback() && Alive(item.child, item.childGeneration)) KillSlot(item.child);
    // A nested tween is released with its sequence; a top-level one here.
    if (slot.parent != kNoTweenSlot) return;
    pending_.push_back(index);
    Flush();
}

// The scope makes the Flush inside KillSlot do nothing, so onComplete is still there to call. The
// slot is then left in pending_, and the caller has to Flush once it is no longer busy.
void TweenRunner::FinishTop(uint32_t index) {
    BusyScope busy(busy_);
    TweenSlot& slot = At(index);
    KillSlot(index);
    // The slot stays in place while busy, so its callback can run after the
    // kill; an object that has died takes its callback with it.
    if (slot.onComplete && !slot.LinkExpired()) slot.onComplete();
}

void TweenRunner::CompleteSlot(uint32_t index) {
    TweenSlot& slot = At(index);
    if (slot.parent != kNoTweenSlot) {
        Log::Error("Tween.Complete refused: a tween inside a sequence completes with its sequence");
        return;
    }
    {
        BusyScope busy(busy_);
        // Taken before any user code can run, so that the Alive test below notices a tween that
        // was killed meanwhile.
        const uint32_t generation = slot.generation;
        if (!slot.started && !Startup(index)) return;
        // Endless: the end of the loop it is in.
        if (!slot.Finite()) slot.loops = static_cast<int>(std::min<long long>(slot.completedLoops + 1, 0x7FFFFFFF));
        slot.completedLoops = slot.loops;
        slot.position = 0.0f;
        if (!PlaceState(index) || !Alive(index, generation)) return;
        FinishTop(index);
    }
    Flush();
}

void TweenRunner::SetPaused(uint32_t index, bool paused) {
    TweenSlot& slot = At(index);
    if (slot.parent != kNoTweenSlot) {
        Log::Error("Tween pause/play refused: a tween inside a sequence plays with its sequence");
        return;
    }
    slot.paused = paused;
}

// Only switching to real time raises realTimeSet_. Switching back leaves it set, which costs at
// most one needless walk, as Update clears it each time.
void TweenRunner::SetRealTime(uint32_t index, bool realTime) {
    At(index).realTime = realTime;
    realTimeSet_ = realTimeSet_ || realTime;
}

int TweenRunner::Kill(const void* target, bool complete) {
    if (!target) return 0;
    int reached = 0;
    {
        // Holds back every release until the loop is over, so slots are not freed and reused under
        // the index being visited.
        BusyScope busy(busy_);
        // Tweens created by completion callbacks are not reached.
        const uint32_t count = slotCount_;
        for (uint32_t i = 0; i < count; ++i) {
            TweenSlot& slot = At(i);
            if (!slot.alive || slot.target != target) continue;
            ++reached;
            // CompleteSlot refuses nested tweens, so those are killed even when completion was
            // asked for.
            if (complete && slot.parent == kNoTweenSlot) CompleteSlot(i);
            else KillSlot(i);
        }
    }
    Flush();
    return reached;
}

// Only top-level slots are killed directly; KillSlot takes the children of each sequence with it.
void TweenRunner::KillAll() {
    for (uint32_t i = 0; i < slotCount_; ++i)
        if (At(i).alive && At(i).parent == kNoTweenSlot) KillSlot(i);
}

// A tween whose linked object has died does not count, even though its slot stays alive until an
// Update gets to it.
bool TweenRunner::IsTweening(const void* target) const {
    if (!target) return false;
    for (uint32_t i = 0; i < slotCount_; ++i) {
        const TweenSlot& slot = At(i);
        if (slot.alive && slot.target == target && !slot.LinkExpired()) return true;
    }
    return false;
}

int TweenRunner::ActiveCount() const {
    int count = 0;
    for (uint32_t i = 0; i < slotCount_; ++i)
        if (At(i).alive && At(i).parent == kNoTweenSlot) ++count;
    return count;
}

// ---------------------------------------------------------------- update

void TweenRunner::Update(float gameDelta, float realDelta, bool gamePaused) {
    // A nested call would walk the same list again in mid-step and clear realTimeSet_ under the
    // outer walk.
    if (busy_ > 0) {
        Log::Error("TweenRunner.Update refused: called from inside a tween callback");
        return;
    }
    const bool valid = std::isfinite(gameDelta) && std::isfinite(realDelta) && gameDelta >= 0.0f && realDelta >= 0.0f;
    if (!valid) {
        Log::Error("TweenRunner.Update refused: negative or non-finite step (game {0}, real {1})", gameDelta, realDelta);
        return;
    }
    // Tweens created during this Update are linked after `last` and wait for the next one.
    const uint32_t last = tail_;
    if (last != kNoTweenSlot) {
        BusyScope busy(busy_);
        // The real-time pass walks the list only when the game pass met a
        // real-time tween or a tween was put on real time meanwhile: most
        // frames have none, and the walk would visit every tween for nothing.
        bool realTimeMet = gamePaused;
        realTimeSet_ = false;
        for (const bool realPass : {false, true}) {
            if (!realPass && gamePaused) continue;
            if (realPass && !realTimeMet && !realTimeSet_) continue;
            const float delta = realPass ? realDelta : gameDelta;
            // Nothing is unlinked while busy, so `next` stays valid.
            for (uint32_t index = head_; index != kNoTweenSlot; index = At(index).next) {
                const TweenSlot& slot = At(index);
                realTimeMet = realTimeMet || slot.realTime;
                // While busy the list can still hold dead slots and tweens just moved into a
                // sequence; neither may be stepped here. A sequence's children follow its clock,
                // whatever their own realTime says.
                const bool due = slot.alive && slot.parent == kNoTweenSlot && slot.realTime == realPass;
                // A paused tween of a destroyed object goes too, rather than lingering.
                if (due && !slot.paused) Advance(index, delta);
                else if (due && slot.LinkExpired()) KillSlot(index);
                if (index == last) break;
            }
        }
    }
    Flush();
}

// ---------------------------------------------------------------- sequences

TweenSlot* TweenRunner::OpenSequence(TweenId sequence, const char* operation) {
    TweenSlot* slot = Find(sequence);
    if (!slot) return nullptr;
    if (slot->kind != TweenKind::Sequence) {
        Log::Error("Sequence.{0} refused: the handle is not a sequence", operation);
        return nullptr;
    }
    if (slot->started || slot->delayElapsed > 0.0f || slot->parent != kNoTweenSlot) {
        Log::Error("Sequence.{0} refused: the sequence is already playing or is inside another sequence", operation);
        return nullptr;
    }
    return slot;
}

// Works out the start time from `place`, files the tween in start order and hands it over to the
// sequence. When refused, the tween is left untouched and goes on playing by itself.
void TweenRunner::SequenceAdd(TweenId sequence, TweenId tween, Place place, float atTime) {
    // Indexed by the value of Place, so the order must match that enum.
    static constexpr const char* kNames[] = {"Append", "Join", "Insert"};
    const char* operation = kNames[static_cast<int>(place)];
    TweenSlot* seq = OpenSequence(sequence, operation);
    if (!seq) return;
    TweenSlot* child = Find(tween);
    if (!child) {
        Log::Error("Sequence.{0} refused: the tween is not active", operation);
        return;
    }
    if (child == seq) {
        Log::Error("Sequence.{0} refused: a sequence cannot contain itself", operation);
        return;
    }
    if (child->started || child->delayElapsed > 0.0f || child->parent != kNoTweenSlot) {
        Log::Error("Sequence.{0} refused: the tween has already started or belongs to a sequence", operation);
        return;
    }
    // The item's length is the duration times the loop count, so the count must be finite before
    // it is used below.
    if (!child->Finite()) {
        Log::Error("Sequence.{0}: a tween with endless loops plays its loop once inside a sequence", operation);
        child->loops = 1;
    }
    if (place == Place::Insert && !(std::isfinite(atTime) && atTime >= 0.0f)) {
        Log::Error("Sequence.Insert: the time {0} is not a finite number of seconds >= 0; using 0", atTime);
        atTime = 0.0f;
    }
    // Append starts at the current end, Join with the tween added last. If the sequence is 2 s
    // long and a tween with delay 0.5, duration 1 and 3 loops is appended, it starts at 2 and the
    // sequence grows to 5.5; a Join then starts at 2, the next Append at 5.5.
    const float start = place == Place::Append ? seq->duration : place == Place::Join ? seq->lastStart : atTime;
    SequenceItem item;
    item.start = start;
    item.length = child->delay + child->duration * static_cast<float>(child->loops);
    item.child = tween.index;
    // If the child is killed on its own its generation moves on, and this stale copy shows that
    // the item no longer has a live tween.
    item.childGeneration = tween.generation;
    // After every item that starts at or before this one: equal times keep the order added.
    auto at = std::upper_bound(seq->items.begin(), seq->items.end(), start,
                               [](float t, const SequenceItem& other) { return t < other.start; });
    seq->items.insert(at, std::move(item));
    seq->duration = std::max(seq->duration, start + child->delay + child->duration * static_cast<float>(child->loops));
    seq->lastStart = start;
    child->parent = sequence.index;
    // SetPaused refuses nested tweens, so a pause left over from before could not be lifted any
    // more.
    child->paused = false;
    // Update may be standing on this tween and needs its `next`, so the unlinking waits for Flush
    // when busy.
    if (busy_ > 0) pending_.push_back(tween.index);
    else Unlink(tween.index);
}

void TweenRunner::SequenceAddCallback(TweenId sequence, bool append, float atTime, std::function<void()> callback) {
    const char* operation = append ? "AppendCallback" : "InsertCallback";
    TweenSlot* seq = OpenSequence(sequence, operation);
    if (!seq) return;
    if (!append && !(std::isfinite(atTime) && atTime >= 0.0f)) {
        Log::Error("Sequence.InsertCallback: the time {0} is not a finite number of seconds >= 0; using 0", atTime);
        atTime = 0.0f;
    }
    // lastStart is not changed, so a Join after a callback still lines up with the last tween
    // added.
    const float start = append ? seq->duration : atTime;
    SequenceItem item;
    item.start = start;
    item.callback = std::move(callback);
    auto at = std::upper_bound(seq->items.begin(), seq->items.end(), start,
                               [](float t, const SequenceItem& other) { return t < other.start; });
    seq->items.insert(at, std::move(item));
    // A callback has no length but can still extend the sequence: one inserted at 5 s into a 2 s
    // sequence makes it 5 s long.
    seq->duration = std::max(seq->duration, start);
}

// Adds no item, only length: after 0.5 s on a 2 s sequence, the next Append starts at 2.5.
void TweenRunner::SequenceAppendInterval(TweenId sequence, float seconds) {
    TweenSlot* seq = OpenSequence(sequence, "AppendInterval");
    if (!seq) return;
    ValidDuration(seconds, "Sequence.AppendInterval");
    seq->duration += seconds;
}

}  // namespace eng
