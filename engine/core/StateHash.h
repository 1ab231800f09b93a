#pragma once
// A 64-bit FNV-1a hash of state, fed value by value. Floats are hashed by
// their bits, so two states hash alike only when they are equal to the bit
// (and -0 and +0, or two NaNs of different payload, hash apart): the hash of
// a re-simulated match matches the recorded one only when the simulation did
// exactly what it did the first time.
//
//   eng::StateHash hash;
//   hash.Add(score).Add(timeLeft).Add("board-3");
//   uint64_t h = hash.value();
//
// HashScene (engine/physics/SceneHash.h) feeds a whole scene.

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace eng {

class StateHash {
public:
    static constexpr uint64_t kOffsetBasis = 0xcbf29ce484222325ull;
    static constexpr uint64_t kPrime = 0x100000001b3ull;

    StateHash& AddBytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            value_ ^= bytes[i];
            value_ *= kPrime;
        }
        return *this;
    }
    // Integers are fed as 8 little-endian bytes whatever their type, so a
    // value hashes the same on every platform and for every integer width.
    // A zero byte leaves the xor as it was, so zero bytes on top are a single
    // multiply by a power of the prime: a zero costs one multiply, and a
    // count, an id or a float's bits their four low bytes, not eight.
    StateHash& Add(uint64_t v) {
        if (v == 0) {
            value_ *= kPrimeToTheEighth;
            return *this;
        }
        if (v <= 0xFFFFFFFFu) return AddLowFour(static_cast<uint32_t>(v));
        for (int i = 0; i < 8; ++i) {
            value_ ^= (v >> (8 * i)) & 0xFFu;
            value_ *= kPrime;
        }
        return *this;
    }
    StateHash& Add(int64_t v) { return Add(static_cast<uint64_t>(v)); }
    StateHash& Add(int v) { return Add(static_cast<uint64_t>(static_cast<int64_t>(v))); }
    StateHash& Add(bool v) { return Add(static_cast<uint64_t>(v ? 1 : 0)); }
    StateHash& Add(float v) { return AddLowFour(std::bit_cast<uint32_t>(v)); }
    StateHash& Add(double v) { return Add(std::bit_cast<uint64_t>(v)); }
    StateHash& Add(Vec2 v) { return Add(v.x).Add(v.y); }
    StateHash& Add(Vec3 v) { return Add(v.x).Add(v.y).Add(v.z); }
    // The length first, so "ab" + "c" and "a" + "bc" hash apart.
    StateHash& Add(std::string_view text) {
        Add(static_cast<uint64_t>(text.size()));
        return AddBytes(text.data(), text.size());
    }
    StateHash& Add(const char* text) { return Add(std::string_view(text)); }
    StateHash& Add(const std::string& text) { return Add(std::string_view(text)); }

    uint64_t value() const { return value_; }
    // The value as 16 lower-case hexadecimal digits.
    std::string Hex() const { return ToHex(value_); }
    static std::string ToHex(uint64_t value);

private:
    static constexpr uint64_t kPrimeToTheFourth = kPrime * kPrime * kPrime * kPrime;
    static constexpr uint64_t kPrimeToTheEighth = kPrimeToTheFourth * kPrimeToTheFourth;

    // Add(uint64_t{v}): v's four bytes, then its four zero bytes at once.
    StateHash& AddLowFour(uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            value_ ^= (v >> (8 * i)) & 0xFFu;
            value_ *= kPrime;
        }
        value_ *= kPrimeToTheFourth;
        return *this;
    }

    uint64_t value_ = kOffsetBasis;
};

}  // namespace eng
