#pragma once
// A behaviour attached to a GameObject. Lifecycle, in the order the engine
// calls it:
//   Awake      once, when the object is first active after the component was
//              added (at instantiation, after the template has set the fields)
//   OnEnable   each time the component becomes active and enabled
//   Start      once, before its first Update, on the frame after creation
//   Update     every frame while active and enabled
//   OnDisable  each time it stops being active and enabled (also before destruction)
//   OnDestroy  once, when the destruction is carried out at the end of a frame
// Physics and focus messages arrive through the other virtuals.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace eng {

class Engine;
class GameObject;
class Scene;
class Transform;
class Collider2D;
struct Collision2D;

// What the UI's per-frame walks (drawing, hit tests, layout) need to know of
// a component without a cast: the UI's own base classes set it once, when
// they are constructed. Every other component is None.
enum class UiRole : uint8_t { None, RectTransform, CanvasGroup, Graphic, Canvas };

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    UiRole uiRole() const { return uiRole_; }

    GameObject& gameObject() const { return *gameObject_; }
    // Read from the component itself: scripts ask for these every frame, and
    // neither changes while the component lives (an object moved to another
    // scene stays in the same engine and keeps its transform).
    Transform& transform() const { return *transform_; }
    Scene& scene() const;
    Engine& engine() const { return *engine_; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool IsActiveAndEnabled() const;

    // A component with nothing to do per frame for a while leaves the frame's
    // update pass with SetUpdating(false) and comes back, in its creation
    // place, with SetUpdating(true). Unlike disabling, nothing else about it
    // changes (no OnDisable, no OnEnable, its enabled flag stays).
    void SetUpdating(bool updating);
    bool updating() const { return !resting_; }

    // Routines owned by this component: they never resume once it is destroyed
    // or its object is deactivated.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Lifecycle steps; see the header comment.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base Update does nothing and says so: the frame loop then stops
    // calling it, so a component with no Update of its own costs no frame
    // time. (An Update of a subclass must therefore not call this one.)
    virtual void Update() { hasUpdate_ = false; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Physics messages, dispatched after the physics step (never inside it).
    virtual void OnCollisionEnter2D(const Collision2D&) {}
    virtual void OnCollisionExit2D(const Collision2D&) {}
    virtual void OnTriggerEnter2D(Collider2D&) {}
    virtual void OnTriggerExit2D(Collider2D&) {}

    // Application messages.
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

protected:
    explicit Component(UiRole role) : uiRole_(role) {}

private:
    friend class GameObject;
    friend class Scene;

    // The flags come first, beside the class's table pointer: the update
    // pass reads them for every component it passes over, every frame.
    UiRole uiRole_ = UiRole::None;
    bool enabled_ = true;
    // The object's activeInHierarchy, copied here by the object whenever it
    // changes.
    bool objectActive_ = true;
    bool awoken_ = false;
    bool started_ = false;
    // Whether OnEnable has run without a matching OnDisable.
    bool live_ = false;
    // Cleared by the base Update: the scene then drops the component from
    // the list its frame loop passes over.
    bool hasUpdate_ = true;
    // Set by SetUpdating(false): out of the update pass until woken.
    bool resting_ = false;
    // Whether the scene's update list holds this component.
    bool inUpdates_ = false;
    GameObject* gameObject_ = nullptr;
    // The object's transform and the engine, set with gameObject_.
    Transform* transform_ = nullptr;
    Engine* engine_ = nullptr;
    // Position in the scene's creation order; Start runs in this order.
    unsigned long long creationIndex_ = 0;
    // Place in the scene's component list, kept by the scene.
    size_t sceneIndex_ = 0;
};

}  // namespace eng
