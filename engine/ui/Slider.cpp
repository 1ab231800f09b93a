/*
 * Turns pointer positions into a value and the value into anchors. A press or drag goes through
 * UpdateDrag, which finds the pointer's fraction along the slide area and passes it to
 * SetNormalizedValue. From there every setter ends in Assign, the one place that clamps, stores,
 * redraws and notifies. grabOffset_ is set at the press and read by each later drag, so
 * OnPointerDown has to come before OnDrag.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"

namespace eng {

void Slider::Awake() {
    Selectable::Awake();
    EnsureRectTransform(gameObject());
    // Written directly rather than through Assign, so starting up does not notify listeners.
    value_ = Clamped(value_);
    UpdateVisuals();
}

float Slider::Clamped(float v) const {
    // NaN and both infinities become minValue_; a stored NaN would never equal itself and would
    // defeat the unchanged test in Assign.
    if (!std::isfinite(v)) v = minValue_;
    // minValue_ may be the larger end, so the bounds are ordered here before clamping.
    v = Clamp(v, std::fmin(minValue_, maxValue_), std::fmax(minValue_, maxValue_));
    return wholeNumbers_ ? std::round(v) : v;
}

void Slider::Assign(float v, bool notify) {
    const float next = Clamped(v);
    if (next == value_) return;
    value_ = next;
    // Stored and redrawn before the listeners run, so a listener that reads the slider sees the
    // new state.
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float value) { Assign(value, true); }
void Slider::SetValueWithoutNotify(float value) { Assign(value, false); }

void Slider::SetRange(float min, float max) {
    if (!std::isfinite(min) || !std::isfinite(max)) {
        Log::Error("Slider '{0}': the range must be finite numbers; kept {1} to {2}", gameObject().name, minValue_,
                   maxValue_);
        return;
    }
    minValue_ = min;
    maxValue_ = max;
    Assign(value_, true);
    // Assign returns early when the value survives the new range, yet its fraction may differ: 0.5
    // in 0 to 1 is 0.5, but in 0 to 2 it is 0.25.
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool value) {
    wholeNumbers_ = value;
    Assign(value_, true);
}

float Slider::normalizedValue() const {
    const float range = maxValue_ - minValue_;
    // Works for a descending range too: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25. The
    // zero test avoids dividing by an empty range.
    return range != 0.0f ? Clamp01((value_ - minValue_) / range) : 0.0f;
}

void Slider::SetNormalizedValue(float fraction) { SetValue(Lerp(minValue_, maxValue_, Clamp01(fraction))); }

bool Slider::Horizontal() const {
    return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
}

bool Slider::Reversed() const {
    return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
}

void Slider::UpdateVisuals() {
    const float n = normalizedValue();
    const int axis = Horizontal() ? 0 : 1;
    // Replaces only the component on the sliding axis, leaving the other one at its full 0 to 1
    // stretch.
    auto along = [axis](Vec2 v, float a) { return axis == 0 ? Vec2{a, v.y} : Vec2{v.x, a}; };
    if (RectTransform* fill = fillRect.Get()) {
        Vec2 min{0.0f, 0.0f};
        Vec2 max{1.0f, 1.0f};
        // A reversed fill grows from the far end: at n = 0.25 its anchors run from 0.75 to 1.
        if (Reversed()) min = along(min, 1.0f - n);
        else max = along(max, n);
        fill->SetAnchors(min, max);
    }
    if (RectTransform* handle = handleRect.Get()) {
        const float at = Reversed() ? 1.0f - n : n;
        handle->SetAnchors(along({0.0f, 0.0f}, at), along({1.0f, 1.0f}, at));
    }
}

RectTransform& Slider::SlideArea() const {
    if (const RectTransform* handle = handleRect.Get())
        if (RectTransform* area = handle->parentRect()) return *area;
    if (const RectTransform* fill = fillRect.Get())
        if (RectTransform* area = fill->parentRect()) return *area;
    return EnsureRectTransform(gameObject());
}

bool Slider::AreaPoint(Vec2 screen, Vec2& local) const { return SlideArea().ScreenPointToLocal(screen, local); }

void Slider::UpdateDrag(Vec2 screen) {
    Vec2 local{};
    if (!AreaPoint(screen, local)) return;
    // Zero after a press on the bare track; after a press on the handle, this moves the pointer
    // back to the handle's pivot.
    local -= grabOffset_;
    const RectF area = SlideArea().rect();
    const float start = Horizontal() ? area.x : area.y;
    const float length = Horizontal() ? area.width : area.height;
    if (length == 0.0f) return;
    const float along = Clamp01(((Horizontal() ? local.x : local.y) - start) / length);
    // Mirrors the flip in UpdateVisuals, so the handle lands under the pointer in every direction.
    SetNormalizedValue(Reversed() ? 1.0f - along : along);
}

void Slider::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (!IsInteractable()) return;
    // Drop the offset of the previous press, or a press on the track would land beside the
    // pointer.
    grabOffset_ = {};
    const RectTransform* handle = handleRect.Get();
    Vec2 pressed{};
    if (handle && handle->gameObject().activeInHierarchy() && handle->ContainsScreenPoint(data.pressPosition) &&
        AreaPoint(data.pressPosition, pressed)) {
        Vec2 centre{};
        // With the pivot at 40 and the press at 43 the offset is 3, so a drag to 53 puts the
        // handle at 50. Returning without UpdateDrag leaves the value alone until the pointer
        // moves.
        if (AreaPoint(handle->transform().position().XY(), centre)) grabOffset_ = pressed - centre;
        return;
    }
    UpdateDrag(data.pressPosition);
}

void Slider::OnInitializePotentialDrag(PointerEventData& data) { data.useDragThreshold = false; }

void Slider::OnDrag(PointerEventData& data) {
    if (!IsInteractable()) return;
    UpdateDrag(data.position);
}

}  // namespace eng
