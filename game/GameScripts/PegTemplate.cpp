/*
 * Builds pegs and their removal bursts in code: a template is a function that fills in the object
 * it is handed. For a peg it adds the collider, sprite, Peg and PegGlow in one pass, then gives
 * the glow both the peg and a halo sprite on a child object. Whether a peg is special is settled
 * when its template is made, so one template yields one kind.
 */
#include "game/GameScripts/PegTemplate.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GameScripts/Peg.h"
#include "game/GameScripts/PegGlow.h"
#include "game/art/GameArt.h"

namespace pegfall {

namespace {

constexpr int kPegSortingOrder = 10;
// Above the pegs at 10 and their halos at 9, so sparks show in front of neighbouring pegs.
constexpr int kBurstSortingOrder = 15;
// Lit pegs glow with a halo behind them.
constexpr float kHaloDiameter = 4.0f * kPegRadius;

// The sprite sits on a child of the peg's transform, so it follows the peg when a board carries
// it.
eng::SpriteRenderer& Decal(eng::GameObject& peg, const char* name, std::string_view art, float diameter, int order) {
    eng::GameObject& object = *peg.scene().CreateGameObject(name, &peg.transform);
    auto* sprite = object.AddComponent<eng::SpriteRenderer>();
    sprite->SetSprite(peg.scene().engine().Service<eng::Renderer>().art(), art, eng::Vec2{diameter, diameter});
    sprite->sortingOrder = order;
    return *sprite;
}

void BuildPeg(eng::GameObject& object, bool special) {
    object.name = special ? "SpecialPeg" : "Peg";
    // No body: a fixed collider that follows its Transform (a moving board carries it).
    auto* collider = object.AddComponent<eng::CircleCollider2D>();
    collider->SetRadius(kPegRadius);
    // Comes before SetSprite, which takes kPeg from the library by name.
    art::RegisterGameArt(object.scene().engine());
    auto* sprite = object.AddComponent<eng::SpriteRenderer>();
    sprite->SetSprite(object.scene().engine().Service<eng::Renderer>().art(), art::kPeg,
                      eng::Vec2{2.0f * kPegRadius, 2.0f * kPegRadius});
    sprite->sortingOrder = kPegSortingOrder;
    sprite->gloss = object.scene().engine().Service<eng::Renderer>().art().Find(eng::art::kSphereGloss);
    sprite->glossColor = eng::Color::White().WithAlpha(0.55f);
    auto* peg = object.AddComponent<Peg>();
    peg->isSpecialPeg = special;
    peg->normalColor = kPegRestColor;
    peg->hitColor = kPegLitColor;
    // A special peg rests in its hitColor; the lit orange would make it
    // look lit from the start.
    if (special) peg->hitColor = kSpecialPegColor;
    auto* glow = object.AddComponent<PegGlow>();
    glow->peg = peg;
    // The halo is 4 × 0.2 = 0.8 across, twice the peg's 0.4, so a rim shows around the peg drawn
    // over it.
    glow->halo = &Decal(object, "Halo", eng::art::kGlow, kHaloDiameter, kPegSortingOrder - 1);
}

void BuildBurst(eng::GameObject& object) {
    object.name = "PegBurst";
    auto* particles = object.AddComponent<eng::ParticleSystem>();
    particles->playOnAwake = true;
    particles->loop = false;
    particles->duration = 0.3f;
    particles->startColor = kPegLitColor;
    particles->startLifetime = {0.3f, 0.6f};
    particles->startSpeed = {1.0f, 3.0f};
    particles->startSize = {0.06f, 0.14f};
    // All 14 sparks start at time 0 and live at most 0.6 s, well inside PegManager's default
    // particleDestroyDelay of 2 s.
    particles->bursts = {{0.0f, 14}};
    particles->shapeRadius = kPegRadius * 0.5f;
    particles->sortingOrder = kBurstSortingOrder;
}

}  // namespace

eng::Template PegTemplate(bool special) {
    // Captured by value, so the template stays valid after this call returns.
    return [special](eng::GameObject& object) { BuildPeg(object, special); };
}

eng::Template PegBurstTemplate() { return BuildBurst; }

}  // namespace pegfall
