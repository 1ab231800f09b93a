#pragma once
// Tweens of UI properties, and the two shared UI animations: the pop-up and
// the count-up. Each tween targets the component it animates (so
// runner.Kill(&component) and IsTweening(&component) reach it) and is linked
// to that component's life, so it dies quietly with it.
//
//     DoFade(engine.tweens, *canvasGroup, 1.0f, 0.3f);
//     PopUp(engine.tweens, *label, [this] { ShowScore(); });
//     CountUp(engine.tweens, *valueText, 1234, 0.4f);

#include <functional>
#include <string>

#include "engine/core/Math.h"
#include "engine/tween/TweenRunner.h"

namespace eng {

class CanvasGroup;
class Component;
class Graphic;
class RectTransform;
class Slider;
class Text;

TweenHandle DoAnchorPos(TweenRunner& runner, RectTransform& rect, Vec2 end, float duration);
TweenHandle DoAnchorPosX(TweenRunner& runner, RectTransform& rect, float end, float duration);
TweenHandle DoAnchorPosY(TweenRunner& runner, RectTransform& rect, float end, float duration);
TweenHandle DoFade(TweenRunner& runner, CanvasGroup& group, float end, float duration);
// The graphic's colour alpha.
TweenHandle DoFade(TweenRunner& runner, Graphic& graphic, float end, float duration);
TweenHandle DoColor(TweenRunner& runner, Graphic& graphic, Color end, float duration);
// The slider's value through SetValue, so onValueChanged runs at every step.
TweenHandle DoValue(TweenRunner& runner, Slider& slider, float end, float duration);

// The shape of a pop-up; the defaults are the game's.
struct PopUpDef {
    // How far below its place the element starts, in canvas units.
    float drop = 250.0f;
    float riseDuration = 0.8f;
    Ease riseEase = Ease::OutBack;
    float holdDuration = 0.5f;
    float shrinkDuration = 0.6f;
    Ease shrinkEase = Ease::InBack;
    // Start a repeated pop-up of the element from its rest position and scale
    // (see PopUpRest) rather than from wherever the previous one left it.
    bool restartFromRest = true;
};

// Pops a UI element up: activates it, moves it `drop` units down from its
// anchored position, tweens it back up over 0.8 s (OutBack), holds 0.5 s,
// shrinks it to scale 0 over 0.6 s (InBack) and then runs onComplete: 1.9 s
// in all. A pop-up still playing on the element is killed first, without
// completing. The sequence targets the element's RectTransform.
Sequence PopUp(TweenRunner& runner, RectTransform& element, std::function<void()> onComplete = {},
               const PopUpDef& def = {});
// The same for the element that `component` sits on (a label, an image).
Sequence PopUp(TweenRunner& runner, Component& component, std::function<void()> onComplete = {},
               const PopUpDef& def = {});

// Counts a label up: an integer tween from 0 to endValue over duration
// seconds, ease OutCubic, writing the current integer into the label with
// digits grouped the culture's way ("N0") at every step; onComplete runs at
// the end. The tween targets the label.
TweenHandle CountUp(TweenRunner& runner, Text& label, int endValue, float duration,
                    std::function<void()> onComplete = {});

// An integer as the count-up writes it: digits grouped by the current
// culture, no decimals.
std::string FormatCount(int value);

}  // namespace eng
