/*
 * Feeds a scene into a StateHash, object by object in the order of the scene's list. Body values
 * come through Rigidbody2D's getters, so hashing does not disturb the simulation.
 */
#include "engine/physics/SceneHash.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody2D.h"

namespace eng {

namespace {

void HashBody(const Rigidbody2D& body, StateHash& hash) {
    hash.Add(static_cast<int>(body.bodyType()));
    hash.Add(body.position()).Add(body.rotation());
    hash.Add(body.velocity()).Add(body.angularVelocity());
    hash.Add(body.IsAwake());
}

}  // namespace

void HashScene(const Scene& scene, StateHash& hash) {
    hash.Add(scene.name());
    hash.Add(static_cast<uint64_t>(scene.objects().size()));
    for (const GameObject* object : scene.objects()) {
        hash.Add(object->name).Add(object->activeSelf()).Add(object->layer.value());
        const Transform& t = object->transform;
        hash.Add(t.localPosition()).Add(t.localEulerAngles()).Add(t.localScale());
        const Rigidbody2D* body = object->GetComponent<Rigidbody2D>();
        // Added for objects without a body too, so having none counts as state of its own.
        hash.Add(body != nullptr);
        if (body) HashBody(*body, hash);
    }
}

}  // namespace eng
