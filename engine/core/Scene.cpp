#include "engine/core/Scene.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Engine.h"

namespace eng {

namespace {
// Empties the slot at `index` of `list` if `item` is there, else wherever it
// is (a place that is out of date is never trusted), and lowers `hole` to
// the slot emptied: the first place the next compaction has to look at.
template <typename T>
void ClearSlot(std::vector<T*>& list, size_t index, const T* item, size_t& hole) {
    if (index >= list.size() || list[index] != item)
        index = static_cast<size_t>(std::find(list.begin(), list.end(), item) - list.begin());
    if (index == list.size()) return;
    list[index] = nullptr;
    hole = std::min(hole, index);
}

// Drops the nulls of `list` at or after `from` (there are none before it)
// and renumbers what moved with `place`.
template <typename List, typename Place>
void CloseHoles(List& list, size_t from, const Place& place) {
    if (from >= list.size()) return;
    const auto kept = std::remove(list.begin() + static_cast<std::ptrdiff_t>(from), list.end(), nullptr);
    list.erase(kept, list.end());
    for (size_t i = from; i < list.size(); ++i) place(list[i], i);
}
}  // namespace

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(&engine), name_(std::move(name)), buildIndex_(buildIndex) {
    // Objects destroyed in play (a ball that left, a peg's particles) pass
    // through these lists: their room is taken with the scene, not by the
    // first ball of a match.
    for (auto* list : {&destroyObjects_, &destroyObjectsScratch_, &treeScratch_}) list->reserve(kDestroysReserved);
    for (auto* list : {&destroyComponents_, &destroyComponentsScratch_}) list->reserve(kDestroysReserved);
    for (auto* list : {&delayed_, &dueScratch_}) list->reserve(kDestroysReserved);
    aliveScratch_.reserve(kDestroysReserved);
}

Scene::~Scene() {
    TearDown();
    // Systems go after the objects, so colliders can still reach their world
    // while they are destroyed.
    systems_.clear();
}

GameObject* Scene::CreateGameObject(std::string name, Transform* parent) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = object.get();
    raw->ownedIndex_ = owned_.size();
    owned_.push_back(std::move(object));
    raw->orderIndex_ = objectOrder_.size();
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
    pending.swap(awakeScratch_);
    pending.clear();
    pending.swap(pendingAwake_);
    for (Component* c : pending) {
        if (!c || c->awoken_ || c->markedForDestroy_) continue;
        if (c->gameObject().activeInHierarchy()) Awaken(c);
    }
    pending.clear();
    awakeScratch_.swap(pending);
}

void Scene::Register(Component* component) {
    ++searchChanges_;
    component->creationIndex_ = nextCreationIndex_++;
    component->sceneIndex_ = components_.size();
    components_.push_back(component);
    // The newest component: its place in creation order is the end. A class
    // known to have no Update of its own stays off the list.
    if (!component->hasUpdate_) return;
    component->inUpdates_ = true;
    updaters_.push_back(component);
}

void Scene::Wake(Component* component) {
    if (!component->started_ && component->awoken_ && !tearingDown_) pendingStart_.push_back(component);
    JoinUpdates(component);
}

void Scene::JoinUpdates(Component* c) {
    if (c->inUpdates_ || !c->hasUpdate_ || c->resting_ || tearingDown_) return;
    c->inUpdates_ = true;
    const auto at = std::upper_bound(updaters_.begin(), updaters_.end(), c->creationIndex_,
                                     [](unsigned long long index, const Component* other) {
                                         return index < other->creationIndex_;
                                     });
    const size_t place = static_cast<size_t>(at - updaters_.begin());
    updaters_.insert(at, c);
    // Joining behind the pass: the pass's next component moved one along.
    if (updating_ && place < nextUpdate_) ++nextUpdate_;
}

template <typename Leaves>
void Scene::SweepUpdates(const Leaves& leaves) {
    size_t kept = 0;
    size_t next = nextUpdate_;
    for (size_t i = 0; i < updaters_.size(); ++i) {
        Component* c = updaters_[i];
        if (leaves(*c)) {
            c->inUpdates_ = false;
            if (i < nextUpdate_) --next;
            continue;
        }
        updaters_[kept++] = c;
    }
    updaters_.resize(kept);
    nextUpdate_ = next;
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
    if (!tearingDown_) pendingStart_.push_back(c);
    if (c->enabled_) JoinUpdates(c);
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

void Scene::StartPending() {
    starting_.clear();
    starting_.swap(pendingStart_);
    // Awoken at different times (an object activated late), they still start
    // in creation order, which the order of shared-stream draws depends on.
    // Creation indices are unique, so equal keys are the same component
    // listed twice and an unstable sort is as good as a stable one.
    std::erase(starting_, nullptr);
    std::sort(starting_.begin(), starting_.end(),
              [](const Component* a, const Component* b) { return a->creationIndex_ < b->creationIndex_; });
    // By index: a Start may destroy a component listed later, which then
    // reads null here.
    for (size_t i = 0; i < starting_.size(); ++i) {
        Component* c = starting_[i];
        if (!c || c->started_) continue;
        // Disabled or inactive ones are dropped: Wake lists them again once
        // they are enabled or activated.
        if (!c->IsActiveAndEnabled()) continue;
        c->started_ = true;
        c->Start();
    }
    // Components awoken during these Start calls are already in pendingStart_.
    starting_.clear();
}

void Scene::RunUpdates() {
    // Components added during this pass are not started and are passed over;
    // components that join or leave move the pass's place (JoinUpdates).
    updating_ = true;
    nextUpdate_ = 0;
    while (nextUpdate_ < updaters_.size()) {
        Component* c = updaters_[nextUpdate_++];
        // IsActiveAndEnabled, read in place: this is the steady frame's loop.
        // The object's active answer as the component keeps it: no visit to
        // the object for a component that turns out to have nothing to do.
        assert(c->objectActive_ == c->gameObject_->activeInHierarchy_ && "a component's copy of activeInHierarchy is stale");
        if (!c->enabled_ || !c->objectActive_ || c->resting_) {
            updatersStale_ = true;
            continue;
        }
        if (!c->started_) continue;
        c->Update();
        // The base Update ran: this component never needs the call again.
        // (Destruction waits for the end of the frame, so c is still alive.)
        if (!c->hasUpdate_ || c->resting_) updatersStale_ = true;
    }
    updating_ = false;
    if (updatersStale_) {
        updatersStale_ = false;
        // Awaken and Wake list them again when they are activated or enabled.
        SweepUpdates([](const Component& c) { return !c.hasUpdate_ || c.resting_ || !c.IsActiveAndEnabled(); });
    }
}

void Scene::TickDelayed(float dt) {
    std::vector<DelayedDestroy> due;
    due.swap(dueScratch_);
    due.clear();
    // The ones still waiting keep their order; the due ones go, in theirs.
    size_t kept = 0;
    for (size_t i = 0; i < delayed_.size(); ++i) {
        DelayedDestroy& d = delayed_[i];
        d.remaining -= dt;
        if (!(d.remaining > 0.0f)) due.push_back(std::move(d));
        else if (kept++ != i) delayed_[kept - 1] = std::move(d);
    }
    delayed_.resize(kept);
    for (auto& d : due) {
        if (d.life.expired()) continue;
        if (auto* object = dynamic_cast<GameObject*>(d.target)) Destroy(object);
        else if (auto* component = dynamic_cast<Component*>(d.target)) Destroy(component);
    }
    due.clear();
    dueScratch_.swap(due);
}

void Scene::CollectTree(GameObject* object, std::vector<GameObject*>& out) {
    out.push_back(object);
    for (Transform* child : object->transform.children()) CollectTree(child->gameObject, out);
}

void Scene::DestroyNow(GameObject* object) {
    ++searchChanges_;
    std::vector<GameObject*> tree;
    tree.swap(treeScratch_);
    tree.clear();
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
    // Every component of the tree is marked for destruction. (A scene being
    // torn down has let its update list go already.)
    if (!tearingDown_) SweepUpdates([](const Component& c) { return c.markedForDestroy_; });
    // Each object and component knows its place in the scene's lists, so a
    // destroyed tree leaves them without a search through them.
    for (GameObject* o : tree) {
        for (auto& c : o->components_) {
            ClearSlot(components_, c->sceneIndex_, c.get(), componentsHole_);
            // Also one added to the tree while it was being destroyed.
            c->markedForDestroy_ = true;
        }
        ClearSlot(objectOrder_, o->orderIndex_, o, objectsHole_);
    }
    // The waiting lists are passed over once for the whole tree. A marked
    // component outside it goes before this destruction pass ends as well.
    auto clearMarked = [](std::vector<Component*>& list) {
        for (Component*& c : list)
            if (c && c->markedForDestroy_) c = nullptr;
    };
    if (!tearingDown_) clearMarked(pendingStart_);
    clearMarked(pendingAwake_);
    // Deleting resets every life token: Refs to these objects now read empty.
    for (GameObject* o : tree) {
        // The place is read before the reset deletes the object.
        if (const size_t at = o->ownedIndex_; at < owned_.size() && owned_[at].get() == o) {
            owned_[at].reset();
            ownedHole_ = std::min(ownedHole_, at);
            continue;
        }
        auto it = std::find_if(owned_.begin(), owned_.end(), [o](const auto& p) { return p.get() == o; });
        if (it == owned_.end()) continue;
        it->reset();
        ownedHole_ = std::min(ownedHole_, static_cast<size_t>(it - owned_.begin()));
    }
    needsCompact_ = true;
    tree.clear();
    treeScratch_.swap(tree);
}

void Scene::DestroyComponentNow(Component* c) {
    ++searchChanges_;
    GameObject& owner = c->gameObject();
    if (c->live_) { c->live_ = false; c->OnDisable(); }
    c->OnDestroy();
    engine_->routines.StopAllOf(c);
    for (auto& entry : systems_) entry.system->OnComponentDestroyed(*c);
    ClearSlot(components_, c->sceneIndex_, c, componentsHole_);
    SweepUpdates([c](const Component& other) { return &other == c; });
    std::replace(pendingStart_.begin(), pendingStart_.end(), c, static_cast<Component*>(nullptr));
    std::replace(pendingAwake_.begin(), pendingAwake_.end(), c, static_cast<Component*>(nullptr));
    auto& list = owner.components_;
    list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }), list.end());
    needsCompact_ = true;
}

void Scene::DestroyPending() {
    // OnDestroy may destroy more; keep going until nothing is left.
    std::vector<Component*> components;
    components.swap(destroyComponentsScratch_);
    std::vector<GameObject*> objects;
    objects.swap(destroyObjectsScratch_);
    std::vector<std::pair<GameObject*, std::weak_ptr<const void>>> alive;
    alive.swap(aliveScratch_);
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        // The lists trade storage with the pass's own, both kept.
        components.clear();
        components.swap(destroyComponents_);
        for (Component* c : components) {
            // A component whose object goes too is handled with the object.
            if (!c->gameObject().markedForDestroy_) DestroyComponentNow(c);
        }
        objects.clear();
        objects.swap(destroyObjects_);
        // Take the objects through their life tokens: a child listed after its
        // parent is already gone.
        alive.clear();
        for (GameObject* o : objects) alive.emplace_back(o, o->Life());
        for (auto& [object, life] : alive)
            if (!life.expired()) DestroyNow(object);
    }
    components.clear();
    destroyComponentsScratch_.swap(components);
    objects.clear();
    destroyObjectsScratch_.swap(objects);
    alive.clear();
    aliveScratch_.swap(alive);
    // A scene being torn down keeps its holes: every list walker passes over
    // a null, and the lists go with the scene.
    if (needsCompact_ && !tearingDown_) Compact();
}

void Scene::Compact() {
    auto dropNull = [](auto& v) { v.erase(std::remove(v.begin(), v.end(), nullptr), v.end()); };
    dropNull(pendingStart_);
    dropNull(pendingAwake_);
    // The long lists are closed up from their first hole on: what was made
    // before the first destroyed object (most of a board) keeps its place
    // and its number, and is not walked.
    CloseHoles(components_, componentsHole_, [](Component* c, size_t i) { c->sceneIndex_ = i; });
    CloseHoles(objectOrder_, objectsHole_, [](GameObject* o, size_t i) { o->orderIndex_ = i; });
    CloseHoles(owned_, ownedHole_, [](const std::unique_ptr<GameObject>& o, size_t i) { o->ownedIndex_ = i; });
    componentsHole_ = objectsHole_ = ownedHole_ = kNoHole;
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

void Scene::TearDown() {
    // Nothing starts or updates again: the update list and the start list
    // are let go at once instead of being swept tree by tree. Components
    // woken while the scene goes join neither.
    tearingDown_ = true;
    for (Component* c : updaters_) c->inUpdates_ = false;
    updaters_.clear();
    pendingStart_.clear();
    for (auto& entry : systems_) entry.system->OnSceneTearDown();
    DestroyAll();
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
    ++searchChanges_;
    ++other.searchChanges_;
    std::vector<GameObject*> tree;
    CollectTree(root, tree);
    for (GameObject* o : tree) {
        auto it = std::find_if(owned_.begin(), owned_.end(), [o](const auto& p) { return p.get() == o; });
        ownedHole_ = std::min(ownedHole_, static_cast<size_t>(it - owned_.begin()));
        ClearSlot(objectOrder_, o->orderIndex_, o, objectsHole_);
        o->ownedIndex_ = other.owned_.size();
        other.owned_.push_back(std::move(*it));
        o->orderIndex_ = other.objectOrder_.size();
        other.objectOrder_.push_back(o);
        o->scene_ = &other;
        // Its layer changes count from now on in the scene it joined.
        o->layer.changes_ = &other.layerChanges_;
        for (auto& c : o->components_) {
            Component* raw = c.get();
            ClearSlot(components_, raw->sceneIndex_, raw, componentsHole_);
            raw->sceneIndex_ = other.components_.size();
            other.components_.push_back(raw);
            // Newest in the other scene: after everything already there.
            raw->creationIndex_ = other.nextCreationIndex_++;
            if (raw->inUpdates_) {
                SweepUpdates([raw](const Component& c) { return &c == raw; });
                other.JoinUpdates(raw);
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
