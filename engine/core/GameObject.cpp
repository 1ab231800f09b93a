/*
 * Keeps the cached active state of an object tree correct and passes changes on to components.
 * RefreshActiveTree first recomputes the flags of the whole subtree; after that SetActive sends
 * callbacks through PropagateActive, while a change of parent only hands components to the scene
 * through WakeTree.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Scene.h"

namespace eng {

GameObject::GameObject(Scene& scene, std::string name_)
    : name(std::move(name_)), layer(scene.layerChanges_), transform(*this), scene_(&scene) {}

GameObject::~GameObject() = default;

void GameObject::RefreshActiveTree() {
    const Transform* parent = transform.parent();
    const bool wasActive = activeInHierarchy_;
    // Reads the parent's cached flag, so parents must be refreshed before their children; the
    // recursion below keeps that order.
    activeInHierarchy_ = activeSelf_ && (!parent || parent->gameObject->activeInHierarchy_);
    if (activeInHierarchy_ != wasActive) ++scene_->searchChanges_;
    for (auto& c : components_) c->objectActive_ = activeInHierarchy_;
    for (Transform* child : transform.children()) child->gameObject->RefreshActiveTree();
}

void GameObject::ParentChanged() {
    const bool wasActive = activeInHierarchy_;
    RefreshActiveTree();
    // No OnEnable is sent for a move under an active parent, but the
    // components now count as active: they may start and update.
    if (!wasActive && activeInHierarchy_) WakeTree();
}

void GameObject::WakeTree() {
    for (auto& c : components_)
        if (c->enabled_) scene_->Wake(c.get());
    for (Transform* child : transform.children())
        if (child->gameObject->activeInHierarchy_) child->gameObject->WakeTree();
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    const bool wasActive = activeInHierarchy_;
    activeSelf_ = value;
    // All flags in the subtree change before the first callback, so an OnEnable or OnDisable that
    // asks about a descendant sees the new state.
    RefreshActiveTree();
    PropagateActive(wasActive);
}

void GameObject::PropagateActive(bool wasActive) {
    const bool nowActive = activeInHierarchy();
    // Switching activeSelf_ under an inactive parent ends here: the effective state stayed false,
    // so no callbacks are due.
    if (nowActive == wasActive) return;
    // By index, because a callback may add a component to this object and reallocate the list.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (nowActive) {
            if (!c->awoken_) {
                // Components waiting for the end of an instantiation awake then.
                if (!scene_->constructing()) scene_->Awaken(c);
            } else if (c->enabled_ && !c->live_) {
                // Set before the call, so that if OnEnable deactivates the object, the nested pass
                // finds the component live and sends the matching OnDisable.
                c->live_ = true;
                scene_->Wake(c);
                c->OnEnable();
            }
        } else if (c->live_) {
            c->live_ = false;
            c->OnDisable();
            // A deactivated object's routines end, as they would on destruction.
            c->StopAllRoutines();
        } else {
            // A disabled component gets no OnDisable here, but its routines still end with the
            // object's activity.
            c->StopAllRoutines();
        }
    }
    // Children follow unless they are inactive themselves.
    const auto children = transform.children();
    for (Transform* child : children)
        if (child->gameObject->activeSelf_) child->gameObject->PropagateActive(wasActive);
}

// The links and the active flag are set before the scene hears of the component, since
// RequestAwake may run Awake at once and Awake may use them.
void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->gameObject_ = this;
    raw->transform_ = &transform;
    raw->engine_ = &scene_->engine();
    raw->objectActive_ = activeInHierarchy_;
    components_.push_back(std::move(component));
    scene_->Register(raw);
    scene_->RequestAwake(raw);
}

}  // namespace eng
