/*
 * Maps normalised time to eased progress through one switch over closed-form curves, and converts
 * eases to and from their text names through a table indexed by enum value. Times at or beyond
 * either end are answered before the switch, so the curve helpers only receive values strictly
 * between 0 and 1. The polynomial eases share three helpers that take an exponent, and the in and
 * in-out bounces are reflections of the out bounce. No state is kept between calls.
 */
#include "engine/tween/Ease.h"
#include "engine/math/FloatMath.h"

#include <array>
#include <cmath>

namespace eng {

namespace {

constexpr float kHalfPi = 1.57079632679489661923f;
constexpr float kPiF = 3.14159265358979323846f;

// Repeated multiplication; an exponent of 0 or less skips the loop and gives 1.
float Pow(float base, int exponent) {
    float result = 1.0f;
    for (int i = 0; i < exponent; ++i) result *= base;
    return result;
}

// The polynomial family (Quad = 2 ... Quint = 5) from one exponent.
float InPower(float t, int n) { return Pow(t, n); }
float OutPower(float t, int n) { return 1.0f - Pow(1.0f - t, n); }
// The factor 2^(n-1) makes the halves meet at 0.5. For n = 3, t = 0.25 gives 4 * 0.015625 =
// 0.0625, and its mirror t = 0.75 gives 0.9375.
float InOutPower(float t, int n) {
    if (t < 0.5f) return Pow(2.0f, n - 1) * Pow(t, n);
    return 1.0f - Pow(-2.0f * t + 2.0f, n) * 0.5f;
}

// Four arcs of the same parabola, each shifted sideways and raised so that neighbours meet at 1.
// The added constants are the low points of the later arcs: t = 0.5 falls in the second, becomes
// about -0.045 and yields 0.0156 + 0.75 = 0.7656.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// A sine scaled by a power of two that grows or dies away. Any ease other than the first two takes
// the in-out branch, so callers must pass only the Elastic eases. At t = 0.5 the in-out sine is -1
// and both halves give 0.5.
float Elastic(Ease ease, float t) {
    constexpr float c4 = 2.0f * kPiF / 3.0f;
    constexpr float c5 = 2.0f * kPiF / 4.5f;
    switch (ease) {
        case Ease::InElastic: return -eng::math::Exp2(10.0f * t - 10.0f) * eng::math::Sin((t * 10.0f - 10.75f) * c4);
        case Ease::OutElastic: return eng::math::Exp2(-10.0f * t) * eng::math::Sin((t * 10.0f - 0.75f) * c4) + 1.0f;
        default:
            if (t < 0.5f) return -(eng::math::Exp2(20.0f * t - 10.0f) * eng::math::Sin((20.0f * t - 11.125f) * c5)) * 0.5f;
            return eng::math::Exp2(-20.0f * t + 10.0f) * eng::math::Sin((20.0f * t - 11.125f) * c5) * 0.5f + 1.0f;
    }
}

float Back(Ease ease, float t) {
    constexpr float c1 = kBackOvershoot;
    constexpr float c2 = c1 * 1.525f;
    constexpr float c3 = c1 + 1.0f;
    switch (ease) {
        case Ease::InBack: return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: { const float u = t - 1.0f; return 1.0f + c3 * u * u * u + c1 * u * u; }
        default:
            if (t < 0.5f) return (4.0f * t * t * ((c2 + 1.0f) * 2.0f * t - c2)) * 0.5f;
            { const float u = 2.0f * t - 2.0f; return (u * u * ((c2 + 1.0f) * u + c2) + 2.0f) * 0.5f; }
    }
}

// The position in this table is the enum value, so the order must match the Ease declaration.
constexpr std::array<std::string_view, 31> kNames = {
    "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InBack", "OutBack", "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce", "OutBounce", "InOutBounce",
};
// Checks the count only, and relies on InOutBounce staying the last enumerator; a swapped pair of
// names would still compile.
static_assert(kNames.size() == static_cast<size_t>(Ease::InOutBounce) + 1, "one name per ease");

}  // namespace

// The first test is negated so that NaN also returns 0.
float EaseValue(Ease ease, float t) {
    // Exact endpoints: the formulas of Expo and Elastic only approach them.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.0f - eng::math::Cos(t * kHalfPi);
        case Ease::OutSine: return eng::math::Sin(t * kHalfPi);
        case Ease::InOutSine: return -(eng::math::Cos(kPiF * t) - 1.0f) * 0.5f;
        case Ease::InQuad: return InPower(t, 2);
        case Ease::OutQuad: return OutPower(t, 2);
        case Ease::InOutQuad: return InOutPower(t, 2);
        case Ease::InCubic: return InPower(t, 3);
        case Ease::OutCubic: return OutPower(t, 3);
        case Ease::InOutCubic: return InOutPower(t, 3);
        case Ease::InQuart: return InPower(t, 4);
        case Ease::OutQuart: return OutPower(t, 4);
        case Ease::InOutQuart: return InOutPower(t, 4);
        case Ease::InQuint: return InPower(t, 5);
        case Ease::OutQuint: return OutPower(t, 5);
        case Ease::InOutQuint: return InOutPower(t, 5);
        // Just above 0 this is already about 2^-10, or 0.001, hence the exact endpoint tests.
        case Ease::InExpo: return eng::math::Exp2(10.0f * t - 10.0f);
        case Ease::OutExpo: return 1.0f - eng::math::Exp2(-10.0f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? eng::math::Exp2(20.0f * t - 10.0f) * 0.5f : (2.0f - eng::math::Exp2(-20.0f * t + 10.0f)) * 0.5f;
        case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
        case Ease::InOutCirc:
            return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) * 0.5f
                            : (std::sqrt(1.0f - (-2.0f * t + 2.0f) * (-2.0f * t + 2.0f)) + 1.0f) * 0.5f;
        case Ease::InBack:
        case Ease::OutBack:
        case Ease::InOutBack: return Back(ease, t);
        case Ease::InElastic:
        case Ease::OutElastic:
        case Ease::InOutElastic: return Elastic(ease, t);
        // Reflected in both time and value: the start of this curve is the end of OutBounce turned
        // over.
        case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) * 0.5f : (1.0f + OutBounce(2.0f * t - 1.0f)) * 0.5f;
    }
    // Reached only by a value outside the enumerators, which then moves linearly, matching the
    // fallback in EaseName.
    return t;
}

std::string_view EaseName(Ease ease) {
    const auto index = static_cast<size_t>(ease);
    return index < kNames.size() ? kNames[index] : std::string_view("Linear");
}

// Exact, case-sensitive match. An unknown name gives nothing rather than Linear, so the caller can
// tell bad data from a real ease.
std::optional<Ease> ParseEase(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Ease>(i);
    return std::nullopt;
}

}  // namespace eng
