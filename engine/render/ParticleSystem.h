#pragma once
// A particle effect: bursts (and optionally a steady rate) of small sprites
// flung out from the object, falling under their own gravity and fading as
// they age.
//
// The effect is simulated on game time, in its Update, and only while it is
// alive (emitting or with particles left), so an idle effect costs nothing.
// Randomness comes from a generator of its own, seeded from the engine's
// cosmetic Random at each Play: the same seed and frames give the same
// particles, and the number of particles never shifts the cosmetic draws of
// the rest of the game (one draw per Play).
//
// Settings changed while playing apply to particles emitted afterwards;
// those already flying keep the colour, size and speed they were born with.
//
// A step that emits nothing is not played on the particles at once: it is
// kept (its time, with the gravity and drag of that frame) and played when
// something draws or reads the effect, in the same order and arithmetic, so
// what is read is the same to the bit. Only the particles' ages are followed
// step by step (one sum per group of particles born together), which tells
// exactly when the last one dies: a headless match, which draws nothing,
// never moves a particle after its birth. Likewise the particles of an
// emission into an empty effect (a peg's burst) are only drawn from the
// generator for their lifetimes at first; they are made, from the same
// draws and the settings of that moment, when something reads them.

#include <array>
#include <vector>

#include "engine/core/Random.h"
#include "engine/render/Drawable.h"

namespace eng {

// A range drawn uniformly; min == max gives a constant.
struct FloatRange {
    float min = 0.0f;
    float max = 0.0f;
};

// `count` particles at `time` seconds after each start of the cycle.
struct ParticleBurst {
    float time = 0.0f;
    int count = 10;
};

class ParticleSystem : public Drawable {
public:
    // Authored settings.
    // Seconds of one emission cycle; bursts time against it.
    float duration = 1.0f;
    // Starts the cycle again at its end instead of stopping emission.
    bool loop = false;
    // Plays as soon as the object is created (an effect spawned from a template).
    bool playOnAwake = true;
    // Colour of each particle at birth.
    Color startColor = Color::White();
    // Seconds each particle lives.
    FloatRange startLifetime{0.4f, 0.8f};
    // World units per second at birth.
    FloatRange startSpeed{1.5f, 3.5f};
    // Diameter in world units at birth.
    FloatRange startSize{0.08f, 0.16f};
    // Acceleration of every particle, world units per second squared.
    Vec2 gravity{0.0f, -6.0f};
    // Fraction of speed lost per second (0 = none).
    float drag = 0.0f;
    // Size and alpha at the end of life, as multiples of those at birth;
    // both run linearly over the particle's life.
    float endSizeScale = 0.3f;
    float endAlpha = 0.0f;
    // Particles emitted per second on top of the bursts.
    float rateOverTime = 0.0f;
    std::vector<ParticleBurst> bursts{{0.0f, 16}};
    // Emission shape: from a disc of this radius, in directions within `arc`
    // degrees centred on `arcDirection` (degrees counter-clockwise from the
    // object's x axis).
    float shapeRadius = 0.0f;
    float arc = 360.0f;
    float arcDirection = 90.0f;
    // Particles alive at once; further emission is dropped.
    int maxParticles = 256;
    // World-space particles stay where they were born when the object moves;
    // local-space ones move with it.
    bool worldSpace = true;
    // The picture of each particle (the soft dot of the art library when left
    // at kNoTexture).
    TextureId texture = kNoTexture;
    BlendMode blend = BlendMode::Alpha;

    // Starts emitting from the start of the cycle; a playing effect goes on
    // undisturbed. Bursts at time 0 are released at once.
    void Play();
    // Stops emitting. The particles in flight live out their lives unless
    // `clear` is set, which removes them too.
    void Stop(bool clear = false);
    // Removes every particle in flight.
    void Clear();
    // Emits `count` particles now, playing or not.
    void EmitParticles(int count);

    // From Play until Stop, or until a cycle that does not loop has ended and
    // its last particle has died.
    bool isPlaying() const {
        CatchUp();
        return playing_;
    }
    bool isEmitting() const { return isPlaying() && emitting_; }
    // Playing or with particles left.
    bool IsAlive() const {
        CatchUp();
        return Alive();
    }
    int particleCount() const {
        CatchUp();
        return static_cast<int>(particles_.size());
    }
    // Seconds into the current cycle.
    float time() const { return time_; }

    // Advances the effect by `dt` seconds (Update does this on game time).
    void Simulate(float dt);

    struct Particle {
        // World position (local for local-space effects).
        Vec2 position{};
        float depth = 0.0f;
        Vec2 velocity{};
        float age = 0.0f;
        float lifetime = 1.0f;
        float size = 0.1f;
        Color color = Color::White();
    };
    // Live particles; the list's storage is recycled like the objects'
    // (a peg's burst grows it from empty every time).
    using ParticleList = std::vector<Particle, object_pool::Allocator<Particle>>;
    const ParticleList& particles() const {
        CatchUp();
        return particles_;
    }

    void Awake() override;
    void Update() override;
    void Draw(DrawContext& context) const override;

private:
    // Steps kept at most before they are played anyway.
    static constexpr int kDeferredStepsMax = 64;
    // Groups of particles of one age followed while steps are kept; an
    // effect with more groups than this steps at once.
    static constexpr int kAgeGroupsMax = 4;
    // Particles born in the same step share their age to the bit; the group
    // lives as long as its longest-lived particle.
    struct AgeGroup {
        float age = 0.0f;
        float lifetime = 0.0f;
    };

    // What a particle is born with, as the settings say at its emission.
    struct BirthSettings {
        float arcDirection = 0.0f;
        float arc = 0.0f;
        float shapeRadius = 0.0f;
        FloatRange speed{};
        FloatRange lifetime{};
        FloatRange size{};
        Color color{};
        bool worldSpace = true;
    };
    // An emission into an empty effect whose particles are not made yet.
    struct Unborn {
        // The generator as it was before their draws.
        Pcg32 rng;
        int count = 0;
        float turn = 0.0f;
        Vec3 origin{};
        BirthSettings settings;
    };

    bool Alive() const { return playing_ || !particles_.empty() || unborn_.count > 0; }
    BirthSettings CurrentBirthSettings() const;
    // One particle from the emitter's world angle and position (the
    // position is used by world-space effects only).
    static Particle Born(Pcg32& rng, const BirthSettings& birth, float turn, Vec3 origin);
    // Makes the particles of an emission kept unborn.
    void MakeUnborn() const;
    // Ages, moves and retires the particles by one step.
    void MoveParticles(float dt, Vec2 pull, float keep, bool dragged) const;
    // The emission part of a step, on the cycle's clock.
    void StepEmission(float dt);
    // Keeps the step instead of playing it, when it emits nothing and the
    // ages can be followed; false when the step must be played now.
    bool Defer(float dt);
    // Plays the kept steps on the particles.
    void CatchUp() const {
        if (unborn_.count > 0) MakeUnborn();
        if (deferredCount_ > 0) PlayDeferred();
    }
    void PlayDeferred() const;
    void EmitDue(float from, float to);
    static float DrawRange(Pcg32& rng, FloatRange range) { return range.min + rng.NextFloat() * (range.max - range.min); }

    // Drawing and reading play the kept steps first: the particles and
    // whether the effect still plays are worked out lazily.
    mutable ParticleList particles_;
    mutable Unborn unborn_;
    mutable std::array<float, kDeferredStepsMax> deferred_{};
    mutable int deferredCount_ = 0;
    // The kept steps from this one on came after emission had ended: the
    // effect stops at the first of them that leaves no particle.
    mutable int deferredQuietFrom_ = 0;
    // The gravity and drag the kept steps were taken with.
    Vec2 deferredGravity_{};
    float deferredDrag_ = 0.0f;
    std::array<AgeGroup, kAgeGroupsMax> ageGroups_{};
    int ageGroupCount_ = 0;
    Pcg32 rng_;
    float time_ = 0.0f;
    float rateCarry_ = 0.0f;
    mutable bool playing_ = false;
    bool emitting_ = false;
};

}  // namespace eng
