#pragma once
// Selectable: the shared part of the controls (Button, Slider): whether the
// control takes input, and the tint its target graphic shows for its state.
//
// A control is interactable when its own flag is set, every canvas group
// above it is interactable, and it is active and enabled. A control that is
// not interactable still catches pointers in hit tests (its graphics do);
// it only ignores them.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"

namespace eng {

class Graphic;

// The tints multiplied into the target graphic's colour, per state.
struct ColorBlock {
    Color normal = Color::White();
    Color pressed{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Component, public PointerDownHandler, public PointerUpHandler {
public:
    bool interactable = true;
    ColorBlock colors;

    // The graphic that shows the state; the first graphic on this object
    // unless set. nullptr leaves every graphic untinted.
    Graphic* targetGraphic() const { return target_.Get(); }
    void SetTargetGraphic(Graphic* graphic);

    bool IsInteractable() const;
    // A pointer went down on this control and has not been released.
    bool IsPressed() const { return pressCount_ > 0; }
    Color CurrentTint() const;

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;

    void Awake() override;
    void OnDisable() override;

private:
    Ref<Graphic> target_;
    bool targetChosen_ = false;
    int pressCount_ = 0;
};

}  // namespace eng
