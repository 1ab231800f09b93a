/*
 * Turns a click on an interactable button into its optional sound, then calls the onClick
 * listeners.
 */
#include "engine/ui/Button.h"

#include "engine/audio/AudioSource.h"

namespace eng {

void Button::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    if (AudioSource* source = clickSource.Get(); source && clickSound) source->PlayOneShot(clickSound);
    onClick.Invoke();
}

}  // namespace eng
