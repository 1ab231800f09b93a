/*
 * Folds the enabled groups on an object and its ancestors into one state. Alphas are clamped to
 * 0..1 and multiplied, so two groups at 0.5 give 0.25, while one cleared flag clears it for the
 * result.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/UiRoles.h"

namespace eng {

CanvasGroupState GroupStateOf(const GameObject& object) {
    CanvasGroupState state;
    for (const Transform* t = &object.transform; t; t = t->parent()) {
        for (const auto& component : t->gameObject->components()) {
            const auto* group = UiCast<CanvasGroup>(component.get());
            if (!group || !group->enabled()) continue;
            state.alpha *= Clamp01(group->alpha);
            state.interactable = state.interactable && group->interactable;
            state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts;
        }
    }
    return state;
}

}  // namespace eng
