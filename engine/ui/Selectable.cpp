/*
 * Keeps a control's pressed and interactable state and turns it into the tint that its target
 * graphic reads back through tintSource_.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace eng {

void Selectable::SetTargetGraphic(Graphic* graphic) {
    // Set even for nullptr, so that Awake does not override a deliberate choice of no graphic.
    targetChosen_ = true;
    // Clear the old graphic's link only while it still points here; another control may have
    // claimed that graphic since.
    if (Graphic* old = target_.Get(); old && old->tintSource_.Get() == this) old->tintSource_.Reset();
    target_ = graphic;
    if (graphic) graphic->tintSource_ = this;
}

void Selectable::Awake() {
    if (!targetChosen_) SetTargetGraphic(gameObject().GetComponent<Graphic>());
}

bool Selectable::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && GroupStateOf(gameObject()).interactable;
}

Color Selectable::CurrentTint() const {
    if (!IsInteractable()) return colors.disabled;
    return IsPressed() ? colors.pressed : colors.normal;
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (IsInteractable()) ++pressCount_;
}

void Selectable::OnPointerUp(PointerEventData&) {
    // A press ignored while not interactable, or cleared by OnDisable, still gets its release, so
    // the count must stop at zero.
    if (pressCount_ > 0) --pressCount_;
}

void Selectable::OnDisable() { pressCount_ = 0; }

}  // namespace eng
