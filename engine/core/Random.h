#pragma once
// The two random sources of the engine.
//
// Both run PCG32 (the XSH RR output of a 64-bit linear congruential state),
// written out here bit for bit so the same seed gives the same numbers on
// every compiler, standard library and device. No standard-library engine or
// distribution is used anywhere: their outputs differ between implementations.
//
// SharedRandom is the stream every player of one match shares (board choice,
// multiplier deals); Random is the engine's ordinary source for cosmetic
// choices. They are separate objects so a cosmetic draw can never shift the
// shared stream.

#include <cstdint>

namespace eng {

// The range step of every integer draw: min + the truncation (towards zero)
// of value × (max − min), the product taken in float as a float-based
// platform computes it, for a value in [0, 1). The result lies in [min, max)
// for min < max, in (max, min] for min > max, and is min when they are equal.
// For widths up to 2^24 the float product of a value below 1 never rounds up
// to the width; wider ranges (whose width a float cannot even hold) are
// clamped to stay inside.
int RangeFromValue(float value, int min, int max);

// The raw generator: 32-bit outputs from a 64-bit state.
class Pcg32 {
public:
    // The stream selector of the reference generator's default stream.
    static constexpr uint64_t defaultStream = 54;

    explicit Pcg32(uint64_t seed = 0, uint64_t stream = defaultStream);

    // Restarts the sequence from a seed, exactly as the reference seeding does.
    void Seed(uint64_t seed, uint64_t stream = defaultStream);
    uint32_t NextUInt32();

    // A float in [0, 1): the top 24 bits of one output times 2^-24. Every
    // result is exact in a float, so no rounding ever reaches 1.
    float NextFloat();

    // RangeFromValue(NextFloat(), min, max).
    int NextRange(int min, int max);

private:
    uint64_t state = 0;
    uint64_t increment = 0;
};

// The match-shared stream, seeded from the match's 64-bit seed.
class SharedRandom {
public:
    explicit SharedRandom(uint64_t matchSeed = 0);

    void Seed(uint64_t matchSeed);
    uint64_t MatchSeed() const { return matchSeed; }

    // A float in [0, 1).
    float Value();
    // min + truncation of Value() × (max − min): an integer in [min, max).
    int Range(int min, int max);

private:
    uint64_t matchSeed = 0;
    Pcg32 generator;
};

// The ordinary engine source for cosmetic draws, with its own seed.
class Random {
public:
    explicit Random(uint64_t seed = 0);

    void Seed(uint64_t seed);
    uint64_t SeedValue() const { return seed; }

    // A float in [0, 1).
    float Value();
    // An integer in [min, max), drawn as SharedRandom::Range draws it.
    int Range(int min, int max);
    // min + Value() × (max − min), computed in float. Float rounding may give
    // max itself for a value just below 1, so treat the range as [min, max].
    float Range(float min, float max);

private:
    uint64_t seed = 0;
    Pcg32 generator;
};

}  // namespace eng
