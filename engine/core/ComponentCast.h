#pragma once
// A component seen as a T (the same answer as dynamic_cast<T*>), for the
// lookups by type (GetComponent, FindObjectOfType, the systems' checks of
// the components they are told about). A dynamic_cast walks the class
// chain of the object and compares type names at every step; the answer
// depends only on the object's most derived class and on T, so it is worked
// out once per class and T and kept: after that a lookup is a load of the
// object's type, a hash, one comparison (rarely a few) and an addition.
//
// The memo is a small open-addressed table per T and per thread (so engines
// on several threads share nothing), made on the thread's first lookup as a
// T. A class keeps its entry once it has one: a scan over a scene of many
// classes (a board's pegs among its UI) meets no dynamic_cast after the
// first. A class whose neighbourhood of the table is full is answered by a
// dynamic_cast each time; the answer is the same either way.

#include <cstddef>
#include <cstdint>
#include <memory>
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
// A power of two, well above the number of component classes a program has.
inline constexpr size_t kSlots = 256;
// How far from its home slot a class may be kept.
inline constexpr size_t kProbes = 8;

inline size_t SlotOf(const std::type_info* type) {
    // type_info objects sit close together in memory: a multiplicative hash
    // spreads neighbours over the table.
    const uint64_t bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(type) >> 3);
    return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 56) & (kSlots - 1);
}

// The table of one T on this thread, made on first use and freed when the
// thread ends (the owner lives here, off the lookup's path).
template <typename T>
Memo* MakeTable() {
    thread_local std::unique_ptr<Memo[]> owner;
    if (!owner) owner = std::make_unique<Memo[]>(kSlots);
    return owner.get();
}

}  // namespace component_cast

namespace component_cast {

// The lookup past the class's home slot: further along the table, or a
// dynamic_cast whose answer is kept in the first free slot.
template <typename T>
[[gnu::noinline]] T* Probe(Component* c, const std::type_info* type, Memo* table, size_t home) {
    size_t at = home;
    for (size_t probe = 0; probe < kProbes; ++probe, at = (at + 1) & (kSlots - 1)) {
        Memo& slot = table[at];
        if (slot.type == type) {
            if (slot.offset == kNotA) return nullptr;
            return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + slot.offset);
        }
        if (!slot.type) {
            T* cast = dynamic_cast<T*>(c);
            slot.type = type;
            slot.offset = cast ? reinterpret_cast<const char*>(cast) - reinterpret_cast<const char*>(c) : kNotA;
            return cast;
        }
    }
    return dynamic_cast<T*>(c);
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
        // A plain pointer, so the lookup needs no guard on each access.
        thread_local Memo* table = nullptr;
        if (!table) [[unlikely]] table = component_cast::MakeTable<std::remove_cv_t<T>>();
        const std::type_info* type = &typeid(*c);
        const size_t home = component_cast::SlotOf(type);
        // Most classes sit in their home slot.
        const Memo& slot = table[home];
        if (slot.type == type) [[likely]] {
            if (slot.offset == component_cast::kNotA) return nullptr;
            return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + slot.offset);
        }
        return component_cast::Probe<T>(c, type, table, home);
    }
}

template <typename T>
const T* ComponentCast(const Component* c) {
    return ComponentCast<const T>(const_cast<Component*>(c));
}

}  // namespace eng
