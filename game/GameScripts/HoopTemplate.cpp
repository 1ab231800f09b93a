/*
 * Assembles a complete hoop in code: kinematic body, trigger circle, ring sprite with its gloss,
 * and the Hoop component, which is returned. Hoop looks up the sprite and the body on its own
 * object, so both are added here beside it, ahead of it.
 */
#include "game/GameScripts/HoopTemplate.h"

#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/ArtLibrary.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GameScripts/Hoop.h"
#include "game/art/GameArt.h"

namespace pegfall {

Hoop& InstantiateHoop(eng::Scene& scene, eng::Vec3 position, const HoopLook& look, eng::Transform* parent) {
    eng::ArtLibrary& art = scene.engine().Service<eng::Renderer>().art();
    eng::GameObject* object = scene.Instantiate(
        [&](eng::GameObject& hoop) {
            // A kinematic body: the hoop's sweep is a path it follows.
            hoop.AddComponent<eng::Rigidbody2D>()->SetBodyType(eng::RigidbodyType2D::Kinematic);
            eng::CircleCollider2D& area = *hoop.AddComponent<eng::CircleCollider2D>();
            // With the default look the radius is 1 × 0.5 × 0.4 = 0.2, well inside the ring's
            // outer radius of 0.5.
            area.SetRadius(look.diameter * 0.5f * look.triggerShare);
            // The hoop does not make its collider a trigger itself.
            area.SetTrigger(true);
            eng::SpriteRenderer& ring = *hoop.AddComponent<eng::SpriteRenderer>();
            // The ring and its gloss are looked up in this library just below, so the game's art
            // has to be registered first.
            art::RegisterGameArt(art);
            ring.SetSprite(art, art::kHoop, {look.diameter, look.diameter});
            ring.gloss = art.Find(art::kHoopGloss);
            ring.glossColor = eng::Color::White().WithAlpha(0.7f);
            ring.sortingOrder = look.sortingOrder;
            hoop.AddComponent<Hoop>();
        },
        position, {}, parent, "Hoop");
    return *object->GetComponent<Hoop>();
}

}  // namespace pegfall
