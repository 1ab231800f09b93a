/*
 * Animates UI components by giving the tween runner a getter and a setter for one property, then
 * attaching the tween to the component through Bind. PopUp chains such tweens into a rise, a hold
 * and a shrink, and CountUp drives a label from a number of its own. The lambdas hold raw
 * component pointers, so they count on the link set in Bind to stop a tween when its component
 * goes.
 */
#include "engine/ui/UiTweens.h"

#include <memory>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/text/Culture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PopUpRest.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace eng {

namespace {

template <typename C>
TweenHandle Bind(TweenHandle tween, C& component) {
    return tween.SetTarget(&component).SetLink(component.Life());
}

}  // namespace

std::string FormatCount(int value) { return Culture::Current().FormatNumber(value, 0); }

TweenHandle DoAnchorPos(TweenRunner& runner, RectTransform& rect, Vec2 end, float duration) {
    RectTransform* r = &rect;
    return Bind(runner.To<Vec2>([r] { return r->anchoredPosition(); }, [r](Vec2 v) { r->SetAnchoredPosition(v); },
                                end, duration),
                rect);
}

// Writes axis 0 alone, so it can run beside DoAnchorPosY on the same element; DoAnchorPos writes
// both axes and would compete with either.
TweenHandle DoAnchorPosX(TweenRunner& runner, RectTransform& rect, float end, float duration) {
    RectTransform* r = &rect;
    return Bind(runner.To<float>([r] { return r->anchoredPosition().x; },
                                 [r](float x) { r->SetAnchoredPositionAxis(0, x); }, end,
                                 duration),
                rect);
}

TweenHandle DoAnchorPosY(TweenRunner& runner, RectTransform& rect, float end, float duration) {
    RectTransform* r = &rect;
    return Bind(runner.To<float>([r] { return r->anchoredPosition().y; },
                                 [r](float y) { r->SetAnchoredPositionAxis(1, y); }, end,
                                 duration),
                rect);
}

TweenHandle DoFade(TweenRunner& runner, CanvasGroup& group, float end, float duration) {
    CanvasGroup* g = &group;
    return Bind(runner.To<float>([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, end, duration), group);
}

TweenHandle DoFade(TweenRunner& runner, Graphic& graphic, float end, float duration) {
    Graphic* g = &graphic;
    return Bind(runner.To<float>([g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, end, duration),
                graphic);
}

// Writes the whole colour at each step, alpha included, so a DoFade running on the same graphic
// would compete with it.
TweenHandle DoColor(TweenRunner& runner, Graphic& graphic, Color end, float duration) {
    Graphic* g = &graphic;
    return Bind(runner.To<Color>([g] { return g->color; }, [g](Color c) { g->color = c; }, end, duration), graphic);
}

TweenHandle DoValue(TweenRunner& runner, Slider& slider, float end, float duration) {
    Slider* s = &slider;
    return Bind(runner.To<float>([s] { return s->value(); }, [s](float v) { s->SetValue(v); }, end, duration),
                slider);
}

Sequence PopUp(TweenRunner& runner, RectTransform& element, std::function<void()> onComplete, const PopUpDef& def) {
    GameObject& object = element.gameObject();
    // A newer pop-up replaces one still playing on this element.
    runner.Kill(&element);
    // The shrink leaves the element at scale 0, so a repeat needs its old scale back to be seen.
    // The first pop-up finds no PopUpRest and notes the present place and scale; later ones return
    // to that note, even if the element was moved in between.
    if (def.restartFromRest) {
        if (const PopUpRest* rest = object.GetComponent<PopUpRest>()) {
            element.SetAnchoredPosition(rest->anchoredPosition);
            element.SetLocalScale(rest->scale);
        } else {
            PopUpRest* noted = object.AddComponent<PopUpRest>();
            noted->anchoredPosition = element.anchoredPosition();
            noted->scale = element.localScale();
        }
    }
    object.SetActive(true);
    // Read after the rest position is restored and before the drop, since the rise ends here: at y
    // 100 with a drop of 250 the element starts at -150 and climbs back to 100.
    const Vec2 at = element.anchoredPosition();
    element.SetAnchoredPosition({at.x, at.y - def.drop});

    RectTransform* r = &element;
    TweenHandle rise = DoAnchorPosY(runner, element, at.y, def.riseDuration).SetEase(def.riseEase);
    TweenHandle shrink = Bind(runner.To<Vec3>([r] { return r->localScale(); },
                                              [r](Vec3 s) { r->SetLocalScale(s); }, Vec3{0.0f, 0.0f, 0.0f},
                                              def.shrinkDuration),
                              element)
                             .SetEase(def.shrinkEase);
    // Carries the same target as its parts, so the Kill at the top of the next pop-up reaches the
    // sequence as a whole.
    Sequence sequence = runner.CreateSequence()
                            .Append(rise)
                            .AppendInterval(def.holdDuration)
                            .Append(shrink)
                            .SetTarget(&element)
                            .SetLink(element.Life());
    if (onComplete) sequence.OnComplete(std::move(onComplete));
    return sequence;
}

// Passes on a RectTransform, which picks the other overload rather than calling this one again.
Sequence PopUp(TweenRunner& runner, Component& component, std::function<void()> onComplete, const PopUpDef& def) {
    return PopUp(runner, EnsureRectTransform(component.gameObject()), std::move(onComplete), def);
}

TweenHandle CountUp(TweenRunner& runner, Text& label, int endValue, float duration, std::function<void()> onComplete) {
    Text* text = &label;
    // The label holds formatted text, so the running number is kept apart, in an int that the
    // getter and setter share and keep alive. It starts at 0 whatever the label shows.
    auto counted = std::make_shared<int>(0);
    TweenHandle tween = Bind(runner.To<int>([counted] { return *counted; },
                                            [counted, text](int v) {
                                                *counted = v;
                                                text->text = FormatCount(v);
                                            },
                                            endValue, duration),
                             label)
                            .SetEase(Ease::OutCubic);
    if (onComplete) tween.OnComplete(std::move(onComplete));
    return tween;
}

}  // namespace eng
