#pragma once
// Object is the base of everything that can be destroyed in a scene
// (GameObject and Component). Each object owns a life token; Ref<T> and tweens
// keep a weak view of it, so once the object is destroyed they read empty
// instead of dangling. "A destroyed component counts as absent" rests on this.

#include <cassert>
#include <cstddef>
#include <memory>
#include <new>

#include "engine/core/ObjectPool.h"

namespace eng {

class Object {
public:
    Object() : life_(std::allocate_shared<int>(object_pool::Allocator<int>{}, 0)) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Weak view of this object's life: expired once it is destroyed.
    std::weak_ptr<const void> Life() const { return life_; }
    // Objects and their life tokens live in recycled blocks (ObjectPool.h).
    static void* operator new(std::size_t size) { return object_pool::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { object_pool::Release(block, size); }
    // Over-aligned classes keep the heap's aligned blocks.
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* block, std::size_t size, std::align_val_t align) noexcept {
        ::operator delete(block, size, align);
    }

    // True between a call to Destroy and the end of the frame that carries it out.
    bool IsMarkedForDestroy() const { return markedForDestroy_; }

protected:
    friend class Scene;
    std::shared_ptr<const void> life_;
    bool markedForDestroy_ = false;
};

// A weak reference to a GameObject or Component. Get() returns nullptr once
// the target has been destroyed; it never dangles.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : target_(target) {
        if (target) life_ = target->Life();
    }
    template <typename U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    T* Get() const { return (target_ && !life_.expired()) ? target_ : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const {
        T* target = Get();
        assert(target && "Ref<T>: the referenced object is absent (destroyed or never set); test the Ref before use");
        return target;
    }
    T& operator*() const { return *operator->(); }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    void Reset() { target_ = nullptr; life_.reset(); }

private:
    T* target_ = nullptr;
    std::weak_ptr<const void> life_;
};

}  // namespace eng
