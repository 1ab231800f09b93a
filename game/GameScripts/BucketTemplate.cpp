/*
 * Assembles a bucket object from its trigger area, body, label and burst, and later fits those
 * parts to a new size. InstantiateBucket doesn't hand the parts to the Bucket component;
 * Bucket::Awake finds them by type on the object and its children. ResizeBucket works through the
 * references found there, so it changes nothing on a bucket whose Awake has not run.
 */
#include "game/GameScripts/BucketTemplate.h"

#include "engine/physics/BoxCollider2D.h"
#include "engine/render/ArtLibrary.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "game/GameScripts/Bucket.h"
#include "game/GameScripts/PlayFieldArt.h"
#include "game/art/GameArt.h"

namespace pegfall {

namespace {

// The body's rounded corners, as a share of its height.
constexpr float kCornerOfHeight = 0.25f;

void AddLabel(eng::Scene& scene, eng::GameObject& bucket, const BucketLook& look) {
    eng::GameObject& label = *scene.CreateGameObject("MultiplierText", &bucket.transform);
    label.transform.SetLocalPosition({0.0f, 0.0f, 0.0f});
    eng::WorldText& text = *label.AddComponent<eng::WorldText>();
    // Matches the default multiplier of 1; Bucket::Start rewrites it from the actual value.
    text.text = "x1";
    text.fontSize = look.labelSize;
    text.fontStyle = eng::FontStyle::Bold;
    text.color = eng::Color::Hex(0x1B2233);
    // Body, label and burst take consecutive orders, 5, 6 and 7 with the default look.
    text.sortingOrder = look.sortingOrder + 1;
}

void AddParticles(eng::Scene& scene, eng::GameObject& bucket, const BucketLook& look) {
    eng::GameObject& burst = *scene.CreateGameObject("CollectParticles", &bucket.transform);
    burst.transform.SetLocalPosition({0.0f, look.size.y * 0.5f, 0.0f});
    eng::ParticleSystem& particles = *burst.AddComponent<eng::ParticleSystem>();
    // The burst waits for Bucket::OnBallCollected to play it.
    particles.playOnAwake = false;
    particles.duration = 0.5f;
    particles.bursts = {{0.0f, 24}};
    // Upwards out of the bucket's mouth.
    particles.arc = 120.0f;
    particles.arcDirection = 90.0f;
    particles.startSpeed = {2.0f, 4.5f};
    particles.sortingOrder = look.sortingOrder + 2;
}

}  // namespace

Bucket& InstantiateBucket(eng::Scene& scene, eng::Vec3 position, const BucketLook& look, eng::Transform* parent) {
    eng::ArtLibrary& art = scene.engine().Service<eng::Renderer>().art();
    eng::GameObject* object = scene.Instantiate(
        [&](eng::GameObject& bucket) {
            eng::BoxCollider2D& area = *bucket.AddComponent<eng::BoxCollider2D>();
            // The same size as the body, so the catch area matches what the player sees.
            area.SetSize(look.size);
            area.SetTrigger(true);
            eng::SpriteRenderer& body = *bucket.AddComponent<eng::SpriteRenderer>();
            art::RegisterGameArt(art);
            body.SetSprite(art, art::kBucket, look.size);
            // A height of 0.8 gives a border of 0.2. ResizeBucket uses the same share, so the
            // corners keep their proportion.
            body.sprite.border = look.size.y * kCornerOfHeight;
            body.sortingOrder = look.sortingOrder;
            AddLabel(scene, bucket, look);
            AddParticles(scene, bucket, look);
            // Added after the parts that its Awake looks up, and before the PrizeShine, which
            // needs the pointer.
            Bucket* component = bucket.AddComponent<Bucket>();
            PrizeShine& shine = *bucket.AddComponent<PrizeShine>();
            shine.bucket = component;
            shine.sortingOrder = look.sortingOrder;
        },
        position, {}, parent, "Bucket");
    return *object->GetComponent<Bucket>();
}

// Sizes are changed on the parts and the bucket's transform scale is left alone, so originalScale
// stays valid and a resize can happen during a scale animation. The label keeps its font size.
void ResizeBucket(Bucket& bucket, eng::Vec2 size) {
    if (bucket.bucketCollider) bucket.bucketCollider->SetSize(size);
    if (bucket.bucketRenderer) {
        eng::Sprite& body = bucket.bucketRenderer->sprite;
        body.size = size;
        body.border = size.y * kCornerOfHeight;
    }
    // The burst sits on the body's top edge.
    if (bucket.collectParticles) bucket.collectParticles->transform().SetLocalPosition({0.0f, size.y * 0.5f, 0.0f});
}

}  // namespace pegfall
