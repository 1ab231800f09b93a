#pragma once
// Button: runs its onClick listeners when a pointer is pressed and released
// on it while it is interactable (and no drag elsewhere took the press).
//
// onClick can be given listeners, lose them one by one or all at once, or be
// replaced wholesale: `button->onClick = UiEvent<>{};` drops every listener,
// the ones the scene bound included. A listener may do that to the very event
// that is calling it; see UiEvent.

#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace eng {

class AudioSource;

class Button : public Selectable, public PointerClickHandler {
public:
    UiEvent<> onClick;
    // Played on every click that reaches the listeners (nothing when unset):
    // a sound of the button's own, so every control answers the same way.
    Ref<AudioSource> clickSource;
    AudioClipPtr clickSound;

    void OnPointerClick(PointerEventData& data) override;
};

}  // namespace eng
