#pragma once
// The UI's parts told apart by their UiRole rather than by dynamic_cast: the
// draw pass, hit tests and layout walk every element, every time they run.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace eng {

template <typename T>
struct UiRoleOf;
template <>
struct UiRoleOf<RectTransform> {
    static constexpr UiRole value = UiRole::RectTransform;
};
template <>
struct UiRoleOf<CanvasGroup> {
    static constexpr UiRole value = UiRole::CanvasGroup;
};
template <>
struct UiRoleOf<Graphic> {
    static constexpr UiRole value = UiRole::Graphic;
};

// `component` as a T (RectTransform, CanvasGroup or Graphic, subclasses
// included), or nullptr.
template <typename T>
T* UiCast(Component* component) {
    return component && component->uiRole() == UiRoleOf<T>::value ? static_cast<T*>(component) : nullptr;
}
template <typename T>
const T* UiCast(const Component* component) {
    return component && component->uiRole() == UiRoleOf<T>::value ? static_cast<const T*>(component) : nullptr;
}

// The object's first T, as GetComponent<T> finds it.
template <typename T>
T* FirstUi(const GameObject& object) {
    for (const auto& c : object.components())
        if (T* found = UiCast<T>(c.get())) return found;
    return nullptr;
}

}  // namespace eng
