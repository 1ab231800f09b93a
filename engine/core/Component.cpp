/*
 * Keeps a component's enabled, live and updating flags in step with its game object and scene, and
 * ties routines to the component. A change under an inactive object is only recorded here, without
 * callbacks or joining the updates.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace eng {

Scene& Component::scene() const { return gameObject_->scene(); }

bool Component::IsActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // Wake comes before the live_ test below, so OnEnable runs here only if live_ is still false
    // by then.
    if (value && gameObject_->activeInHierarchy()) gameObject_->scene().Wake(this);
    if (!awoken_ || !gameObject_->activeInHierarchy()) return;
    if (value && !live_) {
        // Set before the callback, so a SetEnabled(false) inside OnEnable still reaches OnDisable.
        live_ = true;
        OnEnable();
    } else if (!value && live_) {
        live_ = false;
        OnDisable();
    }
}

void Component::SetUpdating(bool updating) {
    if (resting_ == !updating) return;
    resting_ = !updating;
    Scene& owner = gameObject_->scene();
    if (updating) {
        if (enabled_ && gameObject_->activeInHierarchy()) owner.JoinUpdates(this);
    } else if (inUpdates_) {
        // The pass skips it from now on and the next sweep drops it.
        owner.updatersStale_ = true;
    }
}

// Only the object's activity counts: a disabled component can still start one.
RoutineHandle Component::StartRoutine(Routine routine) {
    if (!gameObject_->activeInHierarchy()) {
        Log::Error("Routine couldn't be started because the game object '{0}' is inactive!", gameObject_->name);
        return {};
    }
    return engine().routines.Start(std::move(routine), this, Life());
}

void Component::StopRoutine(RoutineHandle handle) { engine().routines.Stop(handle); }

void Component::StopAllRoutines() { engine().routines.StopAllOf(this); }

}  // namespace eng
