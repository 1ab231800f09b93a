#pragma once
// The class-level instances of one engine: the live match object, the sound
// manager, the settings panel and the like, each found by its type. They
// belong to the engine that runs them, never to the process, so several
// engines can run at once on several threads, each with its own.
//
// A slot keeps a weak reference: once the object is destroyed its slot reads
// empty, exactly as a Ref<T> does.

#include <vector>

#include "engine/core/Object.h"

namespace eng {

class Instances {
public:
    // The instance of type T, or nullptr when there is none (never set, or
    // destroyed since).
    template <typename T>
    T* Get() const {
        for (const Slot& slot : slots_)
            if (slot.key == Key<T>()) return static_cast<T*>(slot.object.Get());
        return nullptr;
    }

    // Makes `instance` the instance of type T (nullptr clears the slot).
    template <typename T>
    void Set(T* instance) {
        Object* object = instance;
        for (Slot& slot : slots_)
            if (slot.key == Key<T>()) {
                slot.object = object;
                return;
            }
        slots_.push_back({Key<T>(), object});
    }

private:
    struct Slot {
        const void* key = nullptr;
        Ref<Object> object;
    };

    // One address per type. The variable is writable so that no optimisation
    // may fold the keys of two types into one.
    template <typename T>
    static const void* Key() {
        static char key = 0;
        return &key;
    }

    std::vector<Slot> slots_;
};

}  // namespace eng
