#pragma once
// Two tween shapes the game uses in several places, written once.
//
// Pop-up: an element is activated, dropped `drop` units below its anchored
// position and tweened back up (0.8 s, OutBack); after a 0.5 s hold it
// shrinks to scale zero (0.6 s, InBack), 1.9 s in all, and then `onComplete`
// runs. The element is reached through accessors, so any UI element (or a
// plain object) can pop up. The scale is not given back afterwards: a later
// pop-up of the same element starts from whatever scale it has then.
//
//     PopUp(engine.tweens, {.activate = ..., .getAnchoredPosition = ..., ...}, [this] { ShowScore(); });
//
// Count-up: an integer tween from 0 to `endValue` (OutCubic) that writes the
// current integer, formatted "N0" in the current culture, at every step.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/tween/TweenRunner.h"

namespace eng {

// How a pop-up reaches its element. Every accessor is required but activate.
struct PopUpTarget {
    std::function<void()> activate;
    std::function<Vec2()> getAnchoredPosition;
    std::function<void(Vec2)> setAnchoredPosition;
    std::function<Vec3()> getScale;
    std::function<void(Vec3)> setScale;
    // The element, for TweenRunner::Kill(target) and IsTweening.
    const void* target = nullptr;
    // The element's life: once it expires the pop-up dies without touching it.
    std::optional<std::weak_ptr<const void>> life;
};

struct PopUpDef {
    // Units below the anchored position (y grows upwards) the rise starts from.
    float drop = 250.0f;
    float riseDuration = 0.8f;
    Ease riseEase = Ease::OutBack;
    float hold = 0.5f;
    float shrinkDuration = 0.6f;
    Ease shrinkEase = Ease::InBack;
};

// Plays the pop-up and returns its sequence (kill it to stop the pop-up where
// it stands). Missing accessors are refused with an error and nothing plays.
Sequence PopUp(TweenRunner& runner, const PopUpTarget& element, std::function<void()> onComplete,
               const PopUpDef& def = {});

struct CountUpDef {
    Ease ease = Ease::OutCubic;
    // The number format of each written value.
    std::string format = "{0:N0}";
};

// Counts from 0 up to endValue over duration seconds, calling writeText with
// the formatted current value at every step (the last one is endValue).
TweenHandle CountUp(TweenRunner& runner, int endValue, float duration,
                    std::function<void(const std::string&)> writeText, const CountUpDef& def = {});

}  // namespace eng
