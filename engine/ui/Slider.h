#pragma once
// Slider: a value in [minValue, maxValue] shown by a fill and a handle, and
// set by pressing or dragging along it.
//
// Setting the value clamps it to the range (and rounds it to a whole number
// when wholeNumbers is set); onValueChanged runs with the new value whenever
// the stored value changes, whether code or a drag changed it.
// SetValueWithoutNotify changes it silently.
//
// The slider drives the anchors of fillRect (from the start edge to the
// value) and of handleRect (at the value) along its direction. A press on
// the slider jumps the value to the pointer; a press on the handle keeps the
// handle's offset from the pointer, so grabbing it off-centre does not jump.
// Pointer positions are measured in the handle's parent rectangle (the slide
// area), else the fill's parent, else the slider's own.

#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace eng {

class RectTransform;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable, public DragHandler {
public:
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    UiEvent<float> onValueChanged;

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    bool wholeNumbers() const { return wholeNumbers_; }
    // Each re-clamps the value (notifying when it changes).
    void SetRange(float min, float max);
    void SetWholeNumbers(bool value);

    float value() const { return value_; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // The value as a fraction of the range (0 when the range is empty).
    float normalizedValue() const;
    void SetNormalizedValue(float fraction);

    // Puts the fill and the handle where the value says.
    void UpdateVisuals();

    void OnPointerDown(PointerEventData& data) override;
    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;

    void Awake() override;

private:
    float Clamped(float v) const;
    void Assign(float v, bool notify);
    bool Horizontal() const;
    bool Reversed() const;
    RectTransform& SlideArea() const;
    // The slide area's coordinates of a screen point, or false when collapsed.
    bool AreaPoint(Vec2 screen, Vec2& local) const;
    void UpdateDrag(Vec2 screen);

    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
    // The press's offset from the handle's pivot, in slide-area units.
    Vec2 grabOffset_{};
};

}  // namespace eng
