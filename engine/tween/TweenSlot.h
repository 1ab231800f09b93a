#pragma once
// The runner's record of one tween, sequence or delayed call. Internal to the
// tween library: callers hold TweenHandle, never a slot.
//
// Play state: a tween is in loop `completedLoops` at `position` seconds into
// it; completedLoops == loops (finite) means it has reached its end. The time
// on the timeline is `position`, or duration - position on the way back of a
// Yoyo loop.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenValue.h"

namespace eng {

enum class TweenKind : uint8_t {
    // Animates one property through its getter and setter.
    Property,
    // Plays a timeline of tweens and callbacks.
    Sequence,
    // Only waits: a delayed call is this kind with its callback as OnComplete.
    Callback,
};

// One entry on a sequence's timeline: a nested tween, or a callback.
struct SequenceItem {
    float start = 0.0f;
    // Span of the nested tween on the timeline: its delay plus all its loops.
    float length = 0.0f;
    uint32_t child = kNoTweenSlot;
    uint32_t childGeneration = 0;
    std::function<void()> callback;

    bool IsCallback() const { return child == kNoTweenSlot; }
};

struct TweenSlot {
    // Moves on whenever the tween dies, so old handles stop matching.
    uint32_t generation = 0;
    // The slot holds a tween (alive or killed but not yet released).
    bool inUse = false;
    // The tween is active: neither completed nor killed.
    bool alive = false;
    // In the runner's list of top-level tweens.
    bool linked = false;
    uint32_t prev = kNoTweenSlot;
    uint32_t next = kNoTweenSlot;
    // The sequence that plays this tween, or kNoTweenSlot for a top-level one.
    uint32_t parent = kNoTweenSlot;

    TweenKind kind = TweenKind::Property;
    bool started = false;
    bool paused = false;
    bool realTime = false;
    bool relative = false;
    // The current loop has been entered: its start edge (callbacks at time 0)
    // has been played.
    bool loopEntered = false;
    bool hasLink = false;

    float delay = 0.0f;
    float delayElapsed = 0.0f;
    float duration = 0.0f;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    long long completedLoops = 0;
    float position = 0.0f;

    // Property tweens.
    Ease ease = kDefaultEase;
    bool rotation = false;
    RotateMode rotateMode = RotateMode::Fast;
    TweenProperty property;
    // The value given at creation; start, change and finish are set when the
    // tween starts playing. finish is written exactly at the end.
    TweenFloats endValue{};
    TweenFloats startValue{};
    TweenFloats change{};
    TweenFloats finish{};
    // Add-mode rotations: the part of `change` already added to the property.
    TweenFloats applied{};

    const void* target = nullptr;
    std::weak_ptr<const void> link;

    std::function<void()> onComplete;
    std::function<void()> onStepComplete;
    std::function<void()> onUpdate;

    // Sequences: items sorted by start time, equal times in the order added.
    std::vector<SequenceItem> items;
    // Start of the tween added last (where Join places the next one).
    float lastStart = 0.0f;
    // The timeline position last played or placed.
    float timeline = 0.0f;

    bool Finite() const { return loops >= 0; }
    bool Finished() const { return Finite() && completedLoops >= loops; }
    bool LinkExpired() const { return hasLink && link.expired(); }
    // Add-mode rotations write only what they add since their last write, so
    // they combine with anything else turning the same object.
    bool AddsRotation() const {
        return rotation && (rotateMode == RotateMode::WorldAxisAdd || rotateMode == RotateMode::LocalAxisAdd);
    }
};

}  // namespace eng
