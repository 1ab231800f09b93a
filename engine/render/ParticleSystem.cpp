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
    CatchUp();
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
    CatchUp();
    playing_ = false;
    emitting_ = false;
    if (clear) particles_.clear();
}

void ParticleSystem::Clear() {
    CatchUp();
    particles_.clear();
}

void ParticleSystem::EmitParticles(int count) {
    CatchUp();
    if (count <= 0 || static_cast<int>(particles_.size()) >= maxParticles) return;
    SetUpdating(true);
    // The effect's pose is read once for the whole batch: nothing moves it
    // between two particles of one emission, and a world angle costs more
    // than a particle.
    const Transform& t = transform();
    const float turn = worldSpace ? t.eulerAngles().z : 0.0f;
    const Vec3 origin = worldSpace ? t.position() : Vec3{};
    const BirthSettings birth = CurrentBirthSettings();
    const int room = std::min(count, maxParticles - static_cast<int>(particles_.size()));
    if (particles_.empty()) {
        // Kept unborn: the generator moves past their draws now, and only
        // the lifetimes are worked out, for the ages to follow.
        unborn_ = Unborn{rng_, room, turn, origin, birth};
        float longest = 0.0f;
        for (int i = 0; i < room; ++i) {
            // The angle, the radius, the place on the circle and the speed,
            // then the lifetime and the size: the draws of Born, in order.
            for (int draw = 0; draw < 4; ++draw) rng_.NextFloat();
            longest = std::max(longest, std::max(DrawRange(rng_, birth.lifetime), 1e-3f));
            rng_.NextFloat();
        }
        ageGroupCount_ = 1;
        ageGroups_[0] = AgeGroup{0.0f, longest};
        return;
    }
    for (int i = 0; i < room; ++i) particles_.push_back(Born(rng_, birth, turn, origin));
}

ParticleSystem::BirthSettings ParticleSystem::CurrentBirthSettings() const {
    return BirthSettings{arcDirection, arc, shapeRadius, startSpeed, startLifetime, startSize, startColor, worldSpace};
}

ParticleSystem::Particle ParticleSystem::Born(Pcg32& rng, const BirthSettings& birth, float turn, Vec3 origin) {
    const float angle = (birth.arcDirection + turn + (rng.NextFloat() - 0.5f) * birth.arc) * kDegToRad;
    const Vec2 direction{eng::math::Cos(angle), eng::math::Sin(angle)};
    // A uniform point of the disc: the square root spreads them evenly.
    const float radius = birth.shapeRadius * std::sqrt(rng.NextFloat());
    const float around = rng.NextFloat() * 2.0f * kPi;
    const Vec2 offset{eng::math::Cos(around) * radius, eng::math::Sin(around) * radius};

    Particle p;
    if (birth.worldSpace) {
        p.position = origin.XY() + offset;
        p.depth = origin.z;
    } else {
        p.position = offset;
    }
    p.velocity = direction * DrawRange(rng, birth.speed);
    p.lifetime = std::max(DrawRange(rng, birth.lifetime), 1e-3f);
    p.size = std::max(DrawRange(rng, birth.size), 0.0f);
    p.color = birth.color;
    return p;
}

void ParticleSystem::MakeUnborn() const {
    Unborn unborn = unborn_;
    unborn_.count = 0;
    particles_.reserve(static_cast<size_t>(unborn.count));
    for (int i = 0; i < unborn.count; ++i)
        particles_.push_back(Born(unborn.rng, unborn.settings, unborn.turn, unborn.origin));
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

void ParticleSystem::MoveParticles(float dt, Vec2 pull, float keep, bool dragged) const {
    // Age and move what is in flight; the dead go (order is not kept).
    // The step's constants come in as values: the particles' stores could
    // otherwise alias the settings, which would be read again for each.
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
}

void ParticleSystem::Simulate(float dt) {
    CatchUp();
    if (!Alive() || dt <= 0.0f) return;
    const bool dragged = drag > 0.0f;
    MoveParticles(dt, gravity * dt, dragged ? std::max(0.0f, 1.0f - drag * dt) : 1.0f, dragged);
    if (!emitting_) {
        if (particles_.empty()) playing_ = false;
        return;
    }
    StepEmission(dt);
}

void ParticleSystem::StepEmission(float dt) {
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

bool ParticleSystem::Defer(float dt) {
    if (dt <= 0.0f) return false;
    const bool kept = deferredCount_ > 0;
    if (kept && (deferredCount_ == kDeferredStepsMax || gravity != deferredGravity_ || drag != deferredDrag_))
        return false;
    const bool unborn = unborn_.count > 0;
    if (!kept && !unborn && particles_.empty()) return false;
    // Only a step that releases nothing: a single cycle with no steady rate
    // and no burst due before the step's end.
    const float to = time_ + dt;
    if (emitting_) {
        if (loop || rateOverTime > 0.0f) return false;
        const float until = std::min(to, duration);
        for (const ParticleBurst& burst : bursts)
            if (burst.time > time_ && burst.time <= until) return false;
    }
    if (!kept && !unborn) {
        // Group the particles in flight by age, each group as long-lived as
        // its longest-lived particle.
        ageGroupCount_ = 0;
        for (const Particle& p : particles_) {
            int g = 0;
            while (g < ageGroupCount_ && ageGroups_[g].age != p.age) ++g;
            if (g == ageGroupCount_) {
                if (ageGroupCount_ == kAgeGroupsMax) return false;
                ageGroups_[ageGroupCount_++] = AgeGroup{p.age, p.lifetime};
            } else {
                ageGroups_[g].lifetime = std::max(ageGroups_[g].lifetime, p.lifetime);
            }
        }
    }
    if (!kept) {
        deferredGravity_ = gravity;
        deferredDrag_ = drag;
        deferredQuietFrom_ = emitting_ ? kDeferredStepsMax : 0;
    }
    deferred_[deferredCount_++] = dt;
    if (emitting_) {
        time_ = to;
        if (time_ >= duration) {
            emitting_ = false;
            deferredQuietFrom_ = deferredCount_ - 1;
        }
    }
    // The ages as the particles' own sums make them.
    bool anyLeft = false;
    for (int g = 0; g < ageGroupCount_; ++g) {
        AgeGroup& group = ageGroups_[g];
        group.age += dt;
        anyLeft = anyLeft || group.age < group.lifetime;
    }
    if (!anyLeft) {
        // The last particle dies in this step: nothing of the kept steps is
        // left to see, and the effect ends here if its emission has.
        particles_.clear();
        unborn_.count = 0;
        deferredCount_ = 0;
        if (!emitting_) playing_ = false;
    }
    return true;
}

void ParticleSystem::PlayDeferred() const {
    const int count = deferredCount_;
    deferredCount_ = 0;
    const bool dragged = deferredDrag_ > 0.0f;
    for (int i = 0; i < count && Alive(); ++i) {
        const float dt = deferred_[static_cast<size_t>(i)];
        MoveParticles(dt, deferredGravity_ * dt, dragged ? std::max(0.0f, 1.0f - deferredDrag_ * dt) : 1.0f, dragged);
        if (i >= deferredQuietFrom_ && particles_.empty()) playing_ = false;
    }
}

void ParticleSystem::Update() {
    const float dt = engine().time.deltaTime;
    if (Defer(dt)) return;
    CatchUp();
    // A spent effect rests out of the update pass until it plays or emits.
    if (!Alive()) {
        SetUpdating(false);
        return;
    }
    Simulate(dt);
}

void ParticleSystem::Draw(DrawContext& context) const {
    CatchUp();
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
