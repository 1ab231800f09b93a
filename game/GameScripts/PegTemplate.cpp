#include "game/GameScripts/PegTemplate.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GameScripts/Peg.h"

namespace pegfall {

namespace {

constexpr int kPegSortingOrder = 10;
constexpr int kBurstSortingOrder = 15;

void BuildPeg(eng::GameObject& object, bool special) {
    object.name = special ? "SpecialPeg" : "Peg";
    // No body: a fixed collider that follows its Transform (a moving board carries it).
    auto* collider = object.AddComponent<eng::CircleCollider2D>();
    collider->SetRadius(kPegRadius);
    auto* sprite = object.AddComponent<eng::SpriteRenderer>();
    sprite->SetSprite(object.scene().engine().Service<eng::Renderer>().art(), eng::art::kCircle,
                      eng::Vec2{2.0f * kPegRadius, 2.0f * kPegRadius});
    sprite->sortingOrder = kPegSortingOrder;
    auto* peg = object.AddComponent<Peg>();
    peg->isSpecialPeg = special;
    // A special peg rests in its hitColor; the ordinary green would make it
    // look lit from the start.
    if (special) peg->hitColor = kSpecialPegColor;
}

void BuildBurst(eng::GameObject& object) {
    object.name = "PegBurst";
    auto* particles = object.AddComponent<eng::ParticleSystem>();
    particles->playOnAwake = true;
    particles->loop = false;
    particles->duration = 0.3f;
    particles->startColor = eng::Color{0.55f, 1.0f, 0.45f, 1.0f};
    particles->startLifetime = {0.3f, 0.6f};
    particles->startSpeed = {1.0f, 3.0f};
    particles->startSize = {0.06f, 0.14f};
    particles->bursts = {{0.0f, 14}};
    particles->shapeRadius = kPegRadius * 0.5f;
    particles->sortingOrder = kBurstSortingOrder;
}

}  // namespace

eng::Template PegTemplate(bool special) {
    return [special](eng::GameObject& object) { BuildPeg(object, special); };
}

eng::Template PegBurstTemplate() { return BuildBurst; }

}  // namespace pegfall
