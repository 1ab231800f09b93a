#pragma once
// A scene: its objects in creation order, the per-frame passes over their
// components, deferred destruction, search by type and tag, and the systems
// (physics world, ...) that live as long as the scene.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace eng {

class Engine;
class Scene;

// A per-scene service stepped by the engine (the physics world is one).
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    // One fixed physics step of `dt` seconds.
    virtual void FixedStep(float /*dt*/) {}
    // A component is about to be deleted (its OnDestroy has run).
    virtual void OnComponentDestroyed(Component& /*component*/) {}
    // The scene is about to destroy every object it holds and the system
    // with them: what the system keeps per component may be let go with it
    // instead of piece by piece. Components are still told one by one.
    virtual void OnSceneTearDown() {}
};

// Whatever builds an object: a function that fills the new object with its
// components and children. Instantiate runs it before any Awake.
using Template = std::function<void(GameObject&)>;

class Scene {
public:
    Scene(Engine& engine, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return *engine_; }
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }

    // Creates an empty active object at the origin (under parent when given).
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    // Creates an object from a template at a world position and rotation under
    // parent. Awake and OnEnable of everything the template added run after it
    // returns, in the order the components were added.
    GameObject* Instantiate(const Template& build, Vec3 position = {}, Vec3 eulerAngles = {},
                            Transform* parent = nullptr, std::string name = "");

    // Builds several objects as one unit (a scene builder): components added
    // inside awake together when the outermost block ends.
    void BeginConstruction() { ++constructionDepth_; }
    void EndConstruction();
    bool constructing() const { return constructionDepth_ > 0; }

    // Destruction is carried out at the end of the frame, or after `delay`
    // seconds of game time. Destroying an object destroys its children.
    void Destroy(GameObject* object, float delay = 0.0f);
    void Destroy(Component* component, float delay = 0.0f);

    // Search by type: components of type T on active objects, in creation
    // order of the components. Objects marked for destruction this frame are
    // still found until the destruction is carried out.
    template <typename T>
    T* FindObjectOfType() const {
        for (Component* c : components_)
            if (auto* t = ComponentCast<T>(c); t && c->gameObject().activeInHierarchy()) return t;
        return nullptr;
    }
    // FindObjectOfType through a remembered answer: the scene is searched
    // only when `remembered` is empty, in another scene or no longer active,
    // and the answer is remembered for the next call. The same answer as the
    // search for a scene that holds one active T.
    template <typename T>
    T* FindObjectOfType(Ref<T>& remembered) const {
        T* held = remembered.Get();
        if (held && &held->gameObject().scene() == this && held->gameObject().activeInHierarchy()) return held;
        remembered = FindObjectOfType<T>();
        return remembered.Get();
    }
    template <typename T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (auto* t = ComponentCast<T>(c); t && c->gameObject().activeInHierarchy()) out.push_back(t);
        return out;
    }
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    // The first active object with this name, in creation order.
    GameObject* Find(std::string_view name) const;

    const std::vector<GameObject*>& objects() const { return objectOrder_; }
    const std::vector<Component*>& components() const { return components_; }

    // The scene's system of type S, created on first use with S(Scene&).
    template <typename S>
    S& System() {
        for (auto& entry : systems_)
            if (entry.type == std::type_index(typeid(S))) return static_cast<S&>(*entry.system);
        auto system = std::make_unique<S>(*this);
        S& ref = *system;
        systems_.push_back({std::type_index(typeid(S)), std::move(system)});
        return ref;
    }
    template <typename S>
    S* FindSystem() const {
        for (auto& entry : systems_)
            if (entry.type == std::type_index(typeid(S))) return static_cast<S*>(entry.system.get());
        return nullptr;
    }

    // Frame passes, called by the engine in its documented order.
    // The passes with nothing to do in most frames answer that here, without
    // a call.
    void RunStarts() {
        if (!pendingStart_.empty()) StartPending();
    }
    void RunUpdates();
    // By index: a system's step may make another (its first use).
    void RunFixedStep(float dt) {
        for (size_t i = 0; i < systems_.size(); ++i) systems_[i].system->FixedStep(dt);
    }
    void TickDelayedDestroys(float dt) {
        if (!delayed_.empty()) TickDelayed(dt);
    }
    void ProcessDestroys() {
        if (!destroyObjects_.empty() || !destroyComponents_.empty() || needsCompact_) DestroyPending();
    }
    void BroadcastFocus(bool focused);
    void BroadcastQuit();
    // Destroys every object now (scene unload).
    void DestroyAll();

    // How many times an object of this scene changed its layer.
    unsigned long long layerChanges() const { return layerChanges_; }
    // Counts the changes that can change what a search by type finds: a
    // component added or destroyed, an object activated or deactivated in
    // the hierarchy, an object moved between scenes. Between two equal
    // readings FindObjectsOfType answers the same.
    unsigned long long searchChanges() const { return searchChanges_; }

    // Moves a root object and its hierarchy into another scene (persistence
    // across loads).
    void TransferTo(GameObject* root, Scene& other);

private:
    friend class GameObject;
    friend class Component;

    struct SystemEntry {
        std::type_index type;
        std::unique_ptr<SceneSystem> system;
    };
    struct DelayedDestroy {
        Object* target = nullptr;
        std::weak_ptr<const void> life;
        float remaining = 0.0f;
    };

    void StartPending();
    void TickDelayed(float dt);
    void DestroyPending();
    void Register(Component* component);
    // The component may have become active and enabled: it waits to start
    // (unless it has) and joins the update list (if its class updates).
    void Wake(Component* component);
    void JoinUpdates(Component* component);
    // Drops from the update list the components `leaves` says, keeping the
    // place of a pass over it.
    template <typename Leaves>
    void SweepUpdates(const Leaves& leaves);
    void Awaken(Component* component);
    void RequestAwake(Component* component);
    // The scene's end: every object destroyed as DestroyAll does, without
    // the bookkeeping that only matters to a scene that goes on.
    void TearDown();
    void MarkTree(GameObject* object);
    void DestroyNow(GameObject* object);
    void DestroyComponentNow(Component* component);
    void CollectTree(GameObject* object, std::vector<GameObject*>& out);
    void Compact();

    Engine* engine_ = nullptr;
    std::string name_;
    int buildIndex_ = -1;
    std::vector<std::unique_ptr<GameObject>> owned_;
    std::vector<GameObject*> objectOrder_;
    std::vector<Component*> components_;
    // The components whose Update may need calling, in creation order: those
    // active and enabled (or not yet awake) whose class may have an Update
    // of its own. Components join when they become active and enabled and
    // leave after the next pass once they are not, or once their class
    // turned out to have no Update. It never holds a null.
    std::vector<Component*> updaters_;
    // The pass over updaters_: the index of the next component it calls,
    // moved along when components join or leave before it.
    size_t nextUpdate_ = 0;
    bool updating_ = false;
    // Set when the pass met a component that is to leave the list.
    bool updatersStale_ = false;
    std::vector<Component*> pendingAwake_;
    // Components awoken or enabled since the last start pass; the pass
    // starts those active and enabled and drops the others (they come back
    // here when they are enabled or activated).
    std::vector<Component*> pendingStart_;
    // The start pass's own list, kept so its storage is reused.
    std::vector<Component*> starting_;
    unsigned long long nextCreationIndex_ = 0;
    static constexpr size_t kDestroysReserved = 64;
    std::vector<GameObject*> destroyObjects_;
    std::vector<Component*> destroyComponents_;
    std::vector<DelayedDestroy> delayed_;
    // Storage the end-of-frame passes reuse (they take it while they run, so
    // a pass started inside another gets storage of its own).
    std::vector<Component*> awakeScratch_;
    std::vector<Component*> destroyComponentsScratch_;
    std::vector<GameObject*> destroyObjectsScratch_;
    std::vector<std::pair<GameObject*, std::weak_ptr<const void>>> aliveScratch_;
    std::vector<GameObject*> treeScratch_;
    std::vector<DelayedDestroy> dueScratch_;
    std::vector<SystemEntry> systems_;
    int constructionDepth_ = 0;
    bool needsCompact_ = false;
    // Set for good once the scene's destructor begins.
    bool tearingDown_ = false;
    // The first slot of each long list emptied since the last compaction
    // (kNoHole for none): Compact closes the lists up from there.
    static constexpr size_t kNoHole = static_cast<size_t>(-1);
    size_t componentsHole_ = kNoHole;
    size_t objectsHole_ = kNoHole;
    size_t ownedHole_ = kNoHole;
    unsigned long long layerChanges_ = 0;
    unsigned long long searchChanges_ = 0;
};

// Scoped construction block: `ConstructionScope scope(scene);`
class ConstructionScope {
public:
    explicit ConstructionScope(Scene& scene) : scene_(scene) { scene_.BeginConstruction(); }
    ~ConstructionScope() { scene_.EndConstruction(); }
    ConstructionScope(const ConstructionScope&) = delete;
    ConstructionScope& operator=(const ConstructionScope&) = delete;

private:
    Scene& scene_;
};

}  // namespace eng
