#include "engine/core/Scene.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Engine.h"

namespace eng {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(&engine), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
    DestroyAll();
    // Systems go after the objects, so colliders can still reach their world
    // while they are destroyed.
    systems_.clear();
}

GameObject* Scene::CreateGameObject(std::string name, Transform* parent) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = object.get();
    owned_.push_back(std::move(object));
    objectOrder_.push_back(raw);
    if (parent) raw->transform.SetParent(parent, false);
    return raw;
}

GameObject* Scene::Instantiate(const Template& build, Vec3 position, Vec3 eulerAngles, Transform* parent,
                               std::string name) {
    ConstructionScope scope(*this);
    GameObject* object = CreateGameObject(name.empty() ? "Object" : std::move(name), parent);
    if (build) build(*object);
    // The call's pose wins over whatever the template set on the root.
    object->transform.SetPosition(position);
    object->transform.SetEulerAngles(eulerAngles);
    return object;
}

void Scene::EndConstruction() {
    assert(constructionDepth_ > 0 && "Scene::EndConstruction without a matching BeginConstruction");
    if (--constructionDepth_ > 0) return;
    // Awake may instantiate more objects; those awake on their own.
    std::vector<Component*> pending;
    pending.swap(pendingAwake_);
    for (Component* c : pending) {
        if (!c || c->awoken_ || c->markedForDestroy_) continue;
        if (c->gameObject().activeInHierarchy()) Awaken(c);
    }
}

void Scene::Register(Component* component) {
    component->creationIndex_ = nextCreationIndex_++;
    components_.push_back(component);
    updaters_.push_back(component);
}

void Scene::RequestAwake(Component* component) {
    if (constructing()) {
        pendingAwake_.push_back(component);
    } else if (component->gameObject().activeInHierarchy()) {
        Awaken(component);
    }
}

void Scene::Awaken(Component* c) {
    c->awoken_ = true;
    pendingStart_.push_back(c);
    c->Awake();
    if (c->enabled_ && !c->live_ && c->gameObject().activeInHierarchy()) {
        c->live_ = true;
        c->OnEnable();
    }
}

void Scene::Destroy(GameObject* object, float delay) {
    if (!object) return;
    if (delay > 0.0f) {
        delayed_.push_back({object, object->Life(), delay});
        return;
    }
    if (object->markedForDestroy_) return;
    MarkTree(object);
    destroyObjects_.push_back(object);
}

void Scene::Destroy(Component* component, float delay) {
    if (!component) return;
    if (delay > 0.0f) {
        delayed_.push_back({component, component->Life(), delay});
        return;
    }
    if (component->markedForDestroy_) return;
    component->markedForDestroy_ = true;
    destroyComponents_.push_back(component);
}

void Scene::MarkTree(GameObject* object) {
    object->markedForDestroy_ = true;
    for (auto& c : object->components_) c->markedForDestroy_ = true;
    for (Transform* child : object->transform.children()) MarkTree(child->gameObject);
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    for (GameObject* o : objectOrder_)
        if (o && o->tag == tag && o->activeInHierarchy()) return o;
    return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (GameObject* o : objectOrder_)
        if (o && o->tag == tag && o->activeInHierarchy()) out.push_back(o);
    return out;
}

GameObject* Scene::Find(std::string_view name) const {
    for (GameObject* o : objectOrder_)
        if (o && o->name == name && o->activeInHierarchy()) return o;
    return nullptr;
}

void Scene::RunStarts() {
    std::vector<Component*> pending;
    pending.swap(pendingStart_);
    // Awoken at different times (an object activated late), they still start
    // in creation order, which the order of shared-stream draws depends on.
    std::erase(pending, nullptr);
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Component* a, const Component* b) { return a->creationIndex_ < b->creationIndex_; });
    std::vector<Component*> later;
    for (Component* c : pending) {
        if (!c) continue;
        if (c->started_) continue;
        if (c->IsActiveAndEnabled()) {
            c->started_ = true;
            c->Start();
        } else {
            // Disabled or inactive: starts once it is enabled.
            later.push_back(c);
        }
    }
    // Components awoken during these Start calls are already in pendingStart_.
    pendingStart_.insert(pendingStart_.begin(), later.begin(), later.end());
}

void Scene::RunUpdates() {
    // Components added during this pass start next frame.
    const size_t count = updaters_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = updaters_[i];
        if (!c || !c->started_ || !c->IsActiveAndEnabled()) continue;
        c->Update();
        // The base Update ran: this component never needs the call again.
        // (Destruction waits for the end of the frame, so c is still alive.)
        if (!c->hasUpdate_ && updaters_[i] == c) {
            updaters_[i] = nullptr;
            needsCompact_ = true;
        }
    }
}

void Scene::RunFixedStep(float dt) {
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].system->FixedStep(dt);
}

void Scene::TickDelayedDestroys(float dt) {
    if (delayed_.empty()) return;
    std::vector<DelayedDestroy> due;
    for (auto& d : delayed_) d.remaining -= dt;
    auto split = std::stable_partition(delayed_.begin(), delayed_.end(), [](const DelayedDestroy& d) { return d.remaining > 0.0f; });
    due.assign(split, delayed_.end());
    delayed_.erase(split, delayed_.end());
    for (auto& d : due) {
        if (d.life.expired()) continue;
        if (auto* object = dynamic_cast<GameObject*>(d.target)) Destroy(object);
        else if (auto* component = dynamic_cast<Component*>(d.target)) Destroy(component);
    }
}

void Scene::CollectTree(GameObject* object, std::vector<GameObject*>& out) {
    out.push_back(object);
    for (Transform* child : object->transform.children()) CollectTree(child->gameObject, out);
}

void Scene::DestroyNow(GameObject* object) {
    std::vector<GameObject*> tree;
    CollectTree(object, tree);
    for (GameObject* o : tree)
        for (auto& c : o->components_)
            if (c->live_) { c->live_ = false; c->OnDisable(); }
    for (GameObject* o : tree) {
        for (auto& c : o->components_) {
            c->OnDestroy();
            engine_->routines.StopAllOf(c.get());
            for (auto& entry : systems_) entry.system->OnComponentDestroyed(*c);
        }
    }
    object->transform.SetParent(nullptr, false);
    // The scene's lists are each passed over once, whatever the size of the
    // tree, with the tree's objects and components sorted for look-up: a
    // scene torn down root by root stays linear in its size per root.
    std::vector<const Component*> goneComponents;
    for (GameObject* o : tree)
        for (auto& c : o->components_) goneComponents.push_back(c.get());
    std::sort(goneComponents.begin(), goneComponents.end());
    auto componentGone = [&goneComponents](const Component* c) {
        return c && std::binary_search(goneComponents.begin(), goneComponents.end(), c);
    };
    std::replace_if(components_.begin(), components_.end(), componentGone, nullptr);
    std::replace_if(updaters_.begin(), updaters_.end(), componentGone, nullptr);
    std::replace_if(pendingStart_.begin(), pendingStart_.end(), componentGone, nullptr);
    std::replace_if(pendingAwake_.begin(), pendingAwake_.end(), componentGone, nullptr);
    // Each object with its place in the tree, sorted by address.
    std::vector<std::pair<const GameObject*, size_t>> goneObjects;
    for (size_t i = 0; i < tree.size(); ++i) goneObjects.emplace_back(tree[i], i);
    std::sort(goneObjects.begin(), goneObjects.end());
    auto placeInTree = [&goneObjects](const GameObject* o) -> const std::pair<const GameObject*, size_t>* {
        auto it = std::lower_bound(goneObjects.begin(), goneObjects.end(), std::make_pair(o, size_t{0}));
        return it != goneObjects.end() && it->first == o ? &*it : nullptr;
    };
    std::replace_if(objectOrder_.begin(), objectOrder_.end(), [&](const GameObject* o) { return o && placeInTree(o); },
                    nullptr);
    // Deleting resets every life token: Refs to these objects now read empty.
    // They are deleted in the tree's order, parents before their children.
    std::vector<std::unique_ptr<GameObject>> doomed(tree.size());
    for (auto& owned : owned_)
        if (const auto* place = owned ? placeInTree(owned.get()) : nullptr) doomed[place->second] = std::move(owned);
    for (auto& o : doomed) o.reset();
    needsCompact_ = true;
}

void Scene::DestroyComponentNow(Component* c) {
    GameObject& owner = c->gameObject();
    if (c->live_) { c->live_ = false; c->OnDisable(); }
    c->OnDestroy();
    engine_->routines.StopAllOf(c);
    for (auto& entry : systems_) entry.system->OnComponentDestroyed(*c);
    std::replace(components_.begin(), components_.end(), c, static_cast<Component*>(nullptr));
    std::replace(updaters_.begin(), updaters_.end(), c, static_cast<Component*>(nullptr));
    std::replace(pendingStart_.begin(), pendingStart_.end(), c, static_cast<Component*>(nullptr));
    std::replace(pendingAwake_.begin(), pendingAwake_.end(), c, static_cast<Component*>(nullptr));
    auto& list = owner.components_;
    list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }), list.end());
    needsCompact_ = true;
}

void Scene::ProcessDestroys() {
    // OnDestroy may destroy more; keep going until nothing is left.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        std::vector<Component*> components;
        components.swap(destroyComponents_);
        for (Component* c : components) {
            // A component whose object goes too is handled with the object.
            if (!c->gameObject().markedForDestroy_) DestroyComponentNow(c);
        }
        std::vector<GameObject*> objects;
        objects.swap(destroyObjects_);
        // Take the objects through their life tokens: a child listed after its
        // parent is already gone.
        std::vector<std::pair<GameObject*, std::weak_ptr<const void>>> alive;
        for (GameObject* o : objects) alive.emplace_back(o, o->Life());
        for (auto& [object, life] : alive)
            if (!life.expired()) DestroyNow(object);
    }
    if (needsCompact_) Compact();
}

void Scene::Compact() {
    auto dropNull = [](auto& v) { v.erase(std::remove(v.begin(), v.end(), nullptr), v.end()); };
    dropNull(components_);
    dropNull(updaters_);
    dropNull(pendingStart_);
    dropNull(pendingAwake_);
    dropNull(objectOrder_);
    owned_.erase(std::remove(owned_.begin(), owned_.end(), nullptr), owned_.end());
    needsCompact_ = false;
}

void Scene::BroadcastFocus(bool focused) {
    const size_t count = components_.size();
    for (size_t i = 0; i < count; ++i)
        if (Component* c = components_[i]; c && c->awoken_) c->OnApplicationFocus(focused);
}

void Scene::BroadcastQuit() {
    const size_t count = components_.size();
    for (size_t i = 0; i < count; ++i)
        if (Component* c = components_[i]; c && c->awoken_) c->OnApplicationQuit();
}

void Scene::DestroyAll() {
    for (GameObject* o : objectOrder_)
        if (o && !o->transform.parent()) Destroy(o);
    ProcessDestroys();
    delayed_.clear();
}

void Scene::TransferTo(GameObject* root, Scene& other) {
    assert(root && !root->transform.parent() && "Scene::TransferTo: only root objects move between scenes");
    if (&other == this) return;
    std::vector<GameObject*> tree;
    CollectTree(root, tree);
    for (GameObject* o : tree) {
        auto it = std::find_if(owned_.begin(), owned_.end(), [o](const auto& p) { return p.get() == o; });
        other.owned_.push_back(std::move(*it));
        other.objectOrder_.push_back(o);
        std::replace(objectOrder_.begin(), objectOrder_.end(), o, static_cast<GameObject*>(nullptr));
        o->scene_ = &other;
        for (auto& c : o->components_) {
            Component* raw = c.get();
            other.components_.push_back(raw);
            std::replace(components_.begin(), components_.end(), raw, static_cast<Component*>(nullptr));
            if (std::find(updaters_.begin(), updaters_.end(), raw) != updaters_.end()) {
                other.updaters_.push_back(raw);
                std::replace(updaters_.begin(), updaters_.end(), raw, static_cast<Component*>(nullptr));
            }
            if (std::find(pendingStart_.begin(), pendingStart_.end(), raw) != pendingStart_.end()) {
                other.pendingStart_.push_back(raw);
                std::replace(pendingStart_.begin(), pendingStart_.end(), raw, static_cast<Component*>(nullptr));
            }
        }
    }
    needsCompact_ = true;
    Compact();
}

}  // namespace eng
