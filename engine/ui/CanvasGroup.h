#pragma once
// CanvasGroup: settings shared by an element and everything under it.
//   alpha           multiplies the alpha of every graphic below (groups nest
//                   by multiplying);
//   interactable    off makes every button and slider below ignore input;
//   blocksRaycasts  off makes every graphic below invisible to hit tests, so
//                   pointers pass through to what lies underneath.
// Alpha does not change hit testing: a faded-out group still catches
// pointers until blocksRaycasts is cleared or its object is deactivated.

#include "engine/core/Component.h"

namespace eng {

class CanvasGroup : public Component {
public:
    CanvasGroup() : Component(UiRole::CanvasGroup) {}
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// The groups' combined verdicts for an object, from it up to its root.
struct CanvasGroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};
CanvasGroupState GroupStateOf(const GameObject& object);

}  // namespace eng
