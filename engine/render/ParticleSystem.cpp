#include "engine/render/ParticleSystem.h"
#include "engine/math/FloatMath.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"

namespace eng {

void ParticleSystem::Awake() {
    if (texture == kNoTexture) texture = engine().Service<Renderer>().art().Find(art::kSoftDot);
    if (playOnAwake) Play();
}

void ParticleSystem::Play() {
    if (playing_) return;
    // Two cosmetic draws seed this play's own generator.
    Random& cosmetic = engine().random;
    const auto high = static_cast<uint64_t>(cosmetic.Range(0, 1 << 24));
    const auto low = static_cast<uint64_t>(cosmetic.Range(0, 1 << 24));
    rng_.Seed((high << 24) | low);
    playing_ = true;
    emitting_ = true;
    SetUpdating(true);
    time_ = 0.0f;
    rateCarry_ = 0.0f;
    // Release what is due at time 0 now, so it shows in this very frame.
    EmitDue(-1.0f, 0.0f);
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    emitting_ = false;
    if (clear) particles_.clear();
}

void ParticleSystem::EmitParticles(int count) {
    if (count <= 0 || static_cast<int>(particles_.size()) >= maxParticles) return;
    SetUpdating(true);
    // The effect's pose is read once for the whole batch: nothing moves it
    // between two particles of one emission, and a world angle costs more
    // than a particle.
    const Transform& t = transform();
    const float turn = worldSpace ? t.eulerAngles().z : 0.0f;
    const Vec3 origin = worldSpace ? t.position() : Vec3{};
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) SpawnOne(turn, origin);
}

void ParticleSystem::SpawnOne(float turn, Vec3 origin) {
    const float angle = (arcDirection + turn + (Draw01() - 0.5f) * arc) * kDegToRad;
    const Vec2 direction{eng::math::Cos(angle), eng::math::Sin(angle)};
    // A uniform point of the disc: the square root spreads them evenly.
    const float radius = shapeRadius * std::sqrt(Draw01());
    const float around = Draw01() * 2.0f * kPi;
    const Vec2 offset{eng::math::Cos(around) * radius, eng::math::Sin(around) * radius};

    Particle p;
    if (worldSpace) {
        p.position = origin.XY() + offset;
        p.depth = origin.z;
    } else {
        p.position = offset;
    }
    p.velocity = direction * DrawRange(startSpeed);
    p.lifetime = std::max(DrawRange(startLifetime), 1e-3f);
    p.size = std::max(DrawRange(startSize), 0.0f);
    p.color = startColor;
    particles_.push_back(p);
}

void ParticleSystem::EmitDue(float from, float to) {
    for (const ParticleBurst& burst : bursts)
        if (burst.time > from && burst.time <= to) EmitParticles(burst.count);
    if (rateOverTime > 0.0f && to > from && from >= 0.0f) {
        rateCarry_ += (to - from) * rateOverTime;
        const int whole = static_cast<int>(rateCarry_);
        rateCarry_ -= static_cast<float>(whole);
        EmitParticles(whole);
    }
}

void ParticleSystem::Simulate(float dt) {
    if (!IsAlive() || dt <= 0.0f) return;
    // Age and move what is in flight; the dead go (order is not kept).
    // The step's constants in locals: the particles' stores could otherwise
    // alias the settings, which would be read and multiplied again for each.
    const Vec2 pull = gravity * dt;
    const bool dragged = drag > 0.0f;
    const float keep = dragged ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
    Particle* data = particles_.data();
    size_t count = particles_.size();
    for (size_t i = 0; i < count;) {
        Particle& p = data[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            p = data[--count];
            continue;
        }
        // Without drag the factor is 1, and leaving it out changes no bit.
        p.velocity = dragged ? (p.velocity + pull) * keep : p.velocity + pull;
        p.position += p.velocity * dt;
        ++i;
    }
    particles_.resize(count);
    if (!emitting_) {
        if (particles_.empty()) playing_ = false;
        return;
    }
    float from = time_;
    float to = time_ + dt;
    // A long frame may cross several looping cycles; each releases its bursts.
    while (loop && to >= duration && duration > 0.0f) {
        EmitDue(from, duration);
        from = -1.0f;
        to -= duration;
        EmitDue(from, 0.0f);
        from = 0.0f;
    }
    EmitDue(from, loop ? to : std::min(to, duration));
    time_ = to;
    if (!loop && time_ >= duration) {
        emitting_ = false;
        if (particles_.empty()) playing_ = false;
    }
}

void ParticleSystem::Update() {
    // A spent effect rests out of the update pass until it plays or emits.
    if (!IsAlive()) {
        SetUpdating(false);
        return;
    }
    Simulate(engine().time.deltaTime);
}

void ParticleSystem::Draw(DrawContext& context) const {
    if (particles_.empty()) return;
    const Transform& t = transform();
    const Vec2 screenSize = context.list.screenSize;
    QuadCommand quad;
    quad.texture = texture;
    quad.blend = blend;
    for (const Particle& p : particles_) {
        const float life = Clamp01(p.age / p.lifetime);
        const Vec3 world = worldSpace ? Vec3(p.position, p.depth) : t.TransformPoint(Vec3(p.position, 0.0f));
        const Vec3 screen = context.view.WorldToScreenPoint(world);
        const float pixels = p.size * Lerp(1.0f, endSizeScale, life) * context.view.PixelsPerUnitAt(screen.z);
        if (pixels <= 0.0f) continue;
        if (screen.x < -pixels || screen.y < -pixels || screen.x > screenSize.x + pixels || screen.y > screenSize.y + pixels) continue;
        quad.position = {screen.x, screen.y};
        quad.size = {pixels, pixels};
        quad.color = p.color.WithAlpha(p.color.a * Lerp(1.0f, endAlpha, life));
        if (quad.color.a <= 0.0f) continue;
        context.list.AddQuad(quad, DrawLayer::World, sortingOrder);
    }
}

}  // namespace eng
