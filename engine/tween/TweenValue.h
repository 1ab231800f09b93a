#pragma once
// The kinds of value a tween can animate, and how each is read and written.
// A tweened value is handled as up to four floats (a float, a Vec2, a Vec3 or
// a Color); an int is tweened as a float and written rounded to the nearest
// integer, which makes a count-up.

#include <array>
#include <cmath>
#include <functional>
#include <variant>

#include "engine/core/Math.h"

namespace eng {

// Up to four components of a tweened value.
using TweenFloats = std::array<float, 4>;

template <typename T>
struct TweenValueTraits;

template <>
struct TweenValueTraits<float> {
    static constexpr int dims = 1;
    static TweenFloats ToFloats(float v) { return {v, 0, 0, 0}; }
    static float FromFloats(const TweenFloats& f) { return f[0]; }
};

template <>
struct TweenValueTraits<int> {
    static constexpr int dims = 1;
    static TweenFloats ToFloats(int v) { return {static_cast<float>(v), 0, 0, 0}; }
    static int FromFloats(const TweenFloats& f) { return static_cast<int>(std::lround(f[0])); }
};

template <>
struct TweenValueTraits<Vec2> {
    static constexpr int dims = 2;
    static TweenFloats ToFloats(Vec2 v) { return {v.x, v.y, 0, 0}; }
    static Vec2 FromFloats(const TweenFloats& f) { return {f[0], f[1]}; }
};

template <>
struct TweenValueTraits<Vec3> {
    static constexpr int dims = 3;
    static TweenFloats ToFloats(Vec3 v) { return {v.x, v.y, v.z, 0}; }
    static Vec3 FromFloats(const TweenFloats& f) { return {f[0], f[1], f[2]}; }
};

template <>
struct TweenValueTraits<Color> {
    static constexpr int dims = 4;
    static TweenFloats ToFloats(Color v) { return {v.r, v.g, v.b, v.a}; }
    static Color FromFloats(const TweenFloats& f) { return {f[0], f[1], f[2], f[3]}; }
};

// The getter and setter of one property of type T.
template <typename T>
struct TweenAccess {
    std::function<T()> get;
    std::function<void(T)> set;

    bool IsComplete() const { return get && set; }
    TweenFloats Read() const { return TweenValueTraits<T>::ToFloats(get()); }
    void Write(const TweenFloats& value) const { set(TweenValueTraits<T>::FromFloats(value)); }
};

// One property of any supported kind; held by value in the tween's slot, so
// running a tween calls the setter without any allocation.
using TweenProperty =
    std::variant<TweenAccess<float>, TweenAccess<int>, TweenAccess<Vec2>, TweenAccess<Vec3>, TweenAccess<Color>>;

}  // namespace eng
