#pragma once
// A component seen as a T (the same answer as dynamic_cast<T*>), for the
// lookups by type (GetComponent, FindObjectOfType, the systems' checks of
// the components they are told about). A dynamic_cast walks the class
// chain of the object and compares type names at every step; the answer
// depends only on the object's most derived class and on T, so it is worked
// out once per class and T and kept: after that a lookup is a load of the
// object's type, one comparison and an addition.
//
// The memo is a small direct-mapped table per T and per thread (so engines
// on several threads share nothing). A class that lands on another's slot
// only costs a dynamic_cast again; the answer is the same either way.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Component.h"

namespace eng {

namespace component_cast {

struct Memo {
    const std::type_info* type = nullptr;
    // Where the T starts, from the Component's address; kNotA when the
    // class is not a T.
    std::ptrdiff_t offset = 0;
};
inline constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;
inline constexpr size_t kSlots = 64;

inline size_t SlotOf(const std::type_info* type) {
    // type_info objects are at least pointer-aligned: the low bits say nothing.
    return (reinterpret_cast<uintptr_t>(type) >> 4) % kSlots;
}

}  // namespace component_cast

template <typename T>
T* ComponentCast(Component* c) {
    static_assert(std::is_base_of_v<Component, T>, "ComponentCast<T>: T must derive from eng::Component");
    if constexpr (std::is_same_v<std::remove_cv_t<T>, Component>) {
        return c;
    } else {
        if (!c) return nullptr;
        using component_cast::Memo;
        // Trivial, so the per-thread table needs no guard on each access.
        thread_local Memo memo[component_cast::kSlots];
        const std::type_info* type = &typeid(*c);
        Memo& slot = memo[component_cast::SlotOf(type)];
        if (slot.type != type) {
            T* cast = dynamic_cast<T*>(c);
            slot.type = type;
            slot.offset = cast ? reinterpret_cast<const char*>(cast) - reinterpret_cast<const char*>(c)
                               : component_cast::kNotA;
            return cast;
        }
        if (slot.offset == component_cast::kNotA) return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + slot.offset);
    }
}

template <typename T>
const T* ComponentCast(const Component* c) {
    return ComponentCast<const T>(const_cast<Component*>(c));
}

}  // namespace eng
