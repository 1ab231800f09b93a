#include "engine/core/Random.h"

#include <algorithm>

namespace eng {

namespace {
// The multiplier of the 64-bit linear congruential step.
constexpr uint64_t pcgMultiplier = 6364136223846793005ULL;
// 2^-24: scales a 24-bit integer into [0, 1).
constexpr float unitScale = 1.0f / 16777216.0f;
}  // namespace

Pcg32::Pcg32(uint64_t seed, uint64_t stream) { Seed(seed, stream); }

void Pcg32::Seed(uint64_t seed, uint64_t stream) {
    // The reference seeding: an odd increment from the stream, one step, add
    // the seed, one more step.
    state = 0;
    increment = (stream << 1u) | 1u;
    NextUInt32();
    state += seed;
    NextUInt32();
}

uint32_t Pcg32::NextUInt32() {
    const uint64_t old = state;
    state = old * pcgMultiplier + increment;
    // XSH RR: xor the high bits down, keep 32 of them, rotate by the top 5 bits.
    const uint32_t shifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const uint32_t rotation = static_cast<uint32_t>(old >> 59u);
    return (shifted >> rotation) | (shifted << ((32u - rotation) & 31u));
}

float Pcg32::NextFloat() { return static_cast<float>(NextUInt32() >> 8u) * unitScale; }

int RangeFromValue(float value, int min, int max) {
    // The width in 64 bits: max − min overflows an int for the widest ranges.
    const int64_t width = static_cast<int64_t>(max) - static_cast<int64_t>(min);
    if (width == 0) return min;
    // Stored in a float so no wider intermediate precision can leak in.
    const float product = value * static_cast<float>(width);
    const int64_t limit = width > 0 ? width - 1 : width + 1;
    const int64_t offset = std::clamp(static_cast<int64_t>(product), std::min<int64_t>(0, limit),
                                      std::max<int64_t>(0, limit));
    return static_cast<int>(min + offset);
}

int Pcg32::NextRange(int min, int max) { return RangeFromValue(NextFloat(), min, max); }

SharedRandom::SharedRandom(uint64_t matchSeed) : matchSeed(matchSeed), generator(matchSeed) {}

void SharedRandom::Seed(uint64_t seed) {
    matchSeed = seed;
    generator.Seed(seed);
}

float SharedRandom::Value() { return generator.NextFloat(); }

int SharedRandom::Range(int min, int max) { return generator.NextRange(min, max); }

Random::Random(uint64_t seed) : seed(seed), generator(seed) {}

void Random::Seed(uint64_t value) {
    seed = value;
    generator.Seed(value);
}

float Random::Value() { return generator.NextFloat(); }

int Random::Range(int min, int max) { return generator.NextRange(min, max); }

float Random::Range(float min, float max) { return min + Value() * (max - min); }

}  // namespace eng
