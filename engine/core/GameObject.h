#pragma once
// An object of a scene: a name, a tag, a layer, an active flag, a Transform and
// its components. GameObjects are created and destroyed through their Scene.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentCast.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace eng {

class Scene;

// Whether T's Update is the base's, read from its type: &T::Update names
// Component::Update unless T or a class between declares an Update of its
// own. An Update out of reach or overloaded counts as one of its own.
template <typename T>
constexpr bool InheritsBaseUpdate() {
    if constexpr (requires { &T::Update; }) return std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    else return false;
}

// An object's layer. It reads and assigns as an int; an assignment that
// changes it is counted on the scene's tally of layer changes, so whatever
// keeps results that depend on layers (the physics world's line casts)
// notices that they may now answer differently.
class LayerField {
public:
    explicit LayerField(unsigned long long& changes) : changes_(&changes) {}
    LayerField(const LayerField&) = delete;
    LayerField& operator=(const LayerField&) = delete;
    LayerField& operator=(int value) {
        if (value != value_) {
            value_ = value;
            ++*changes_;
        }
        return *this;
    }
    operator int() const { return value_; }
    int value() const { return value_; }

private:
    friend class Scene;
    unsigned long long* changes_ = nullptr;
    int value_ = 0;
};

class GameObject : public Object {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    LayerField layer;
    Transform transform;

    Scene& scene() const { return *scene_; }

    bool activeSelf() const { return activeSelf_; }
    // Active itself and every ancestor active: kept up to date by SetActive
    // and re-parenting, so asking costs no walk up the chain.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);
    bool CompareTag(std::string_view other) const { return tag == other; }

    // Adds a component. Outside an instantiation its Awake and OnEnable run at
    // once (when the object is active); inside one they run when the template
    // has finished, so the template's field values are in place for Awake.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent<T>: T must derive from eng::Component");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        // A class whose Update is the base's never joins the update list (the
        // base Update would only take it off again after a first call).
        if constexpr (InheritsBaseUpdate<T>()) raw->hasUpdate_ = false;
        Attach(std::move(component));
        return raw;
    }

    // The first component of type T (or derived), or nullptr.
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        return out;
    }
    // Depth first, this object first; inactive children only when asked.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform.children())
            if (T* t = child->gameObject->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform; t; t = t->parent())
            if (T* c = t->gameObject->GetComponent<T>()) return c;
        return nullptr;
    }
    // The components in the order they were added; the list's storage is
    // recycled like the objects' (ObjectPool.h).
    using ComponentList = std::vector<std::unique_ptr<Component>, object_pool::Allocator<std::unique_ptr<Component>>>;
    const ComponentList& components() const { return components_; }

private:
    friend class Scene;
    friend class Transform;
    void Attach(std::unique_ptr<Component> component);
    void PropagateActive(bool wasActive);
    // Works activeInHierarchy out again for this object and its descendants.
    void RefreshActiveTree();
    // The parent changed: the cached answers below follow, and components
    // that became active and enabled this way are handed to the scene.
    void ParentChanged();
    void WakeTree();

    Scene* scene_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    ComponentList components_;
    // Places in the scene's object lists, kept by the scene.
    size_t orderIndex_ = 0;
    size_t ownedIndex_ = 0;
};

}  // namespace eng
