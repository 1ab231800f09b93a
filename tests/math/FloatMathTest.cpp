// The portable float functions against the C library's double versions (rounded to
// float, which is within half an ulp of the exact value): every result must be within
// one float ulp, over dense sweeps of the ranges the game uses and the edge cases.
#include "engine/math/FloatMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using eng::math::Acos;
using eng::math::Asin;
using eng::math::Atan;
using eng::math::Atan2;
using eng::math::Cos;
using eng::math::Exp;
using eng::math::Exp2;
using eng::math::Hypot;
using eng::math::Log;
using eng::math::Log10;
using eng::math::Log2;
using eng::math::Pow;
using eng::math::Sin;
using eng::math::Tan;

constexpr float kInf = std::numeric_limits<float>::infinity();
// NaN compares unequal even to itself, so an expectation of kNaN only works through SameFloat,
// never through a plain ==.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Distance in float steps between two finite floats of any sign.
int64_t UlpDistance(float a, float b) {
    // Maps a float's bit pattern to an integer that rises by one for each step up in value.
    // Positive floats already sort this way as integers. Negative ones sort backwards, so they are
    // mirrored: -0.0f has the bits of INT32_MIN and becomes 0, and the next float below it becomes
    // -1. Both zeros therefore land on 0 and count as no distance apart.
    auto ordered = [](float f) {
        int32_t i = 0;
        // Copying the bytes reads the representation without the undefined behaviour of a pointer
        // cast between unrelated types.
        std::memcpy(&i, &f, sizeof i);
        return i < 0 ? static_cast<int64_t>(INT32_MIN) - i : static_cast<int64_t>(i);
    };
    // The subtraction needs 64 bits: the largest finite float and its negative are about 4.28
    // billion steps apart, more than an int32_t holds.
    const int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

// Exact equality for the edge table, with no ulp tolerance. It is stricter than == on zeros, where
// +0 and -0 differ, and looser on NaN, where two NaNs match whatever their payload.
bool SameFloat(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

// One sweep: the float function under test, the double function it is judged by, and the inclusive
// input range. The range must keep the rounded reference finite, because UlpDistance means nothing
// for NaN.
struct UnaryCase {
    std::string name;
    std::function<float(float)> ours;
    std::function<double(double)> reference;
    float from;
    float to;
};

// Sweeps [from, to] in 200001 evenly spaced floats and returns the worst ulp error;
// exact counts how many results equal the correctly rounded reference.
int64_t WorstUlp(const UnaryCase& c, int& exact, int& count) {
    // Adds to exact and count without resetting them, so the caller must pass both in as zero.
    int64_t worst = 0;
    const int steps = 200000;
    for (int i = 0; i <= steps; ++i) {
        // The fraction runs from exactly 0 to exactly 1, as 200000 is exactly representable in a
        // float. The asin and acos sweeps thus reach -1 and 1 without stepping outside the domain.
        const float x = c.from + (c.to - c.from) * (static_cast<float>(i) / steps);
        // x widens to double without loss, so both functions see the same input; only the result
        // is rounded.
        const float expected = static_cast<float>(c.reference(x));
        const float got = c.ours(x);
        const int64_t ulps = UlpDistance(got, expected);
        if (ulps > worst) worst = ulps;
        exact += ulps == 0 ? 1 : 0;
        ++count;
    }
    return worst;
}

TEST(FloatMath, UnaryFunctionsStayWithinOneUlpOfTheCorrectlyRoundedValue) {
    // Functions appear more than once because even spacing leaves wide sweeps coarse: -20000 to
    // 20000 advances 0.2 per sample, while -7 to 7 advances 0.00007. The bounds avoid poles and
    // overflow: exp stops at 88, just short of where a float overflows, and the logarithms start
    // above zero. The lower ends of exp and exp2 reach into subnormal results. The lambdas select
    // the double overloads, since an overloaded name alone cannot initialise a std::function.
    const std::vector<UnaryCase> cases = {
        {"sin small", Sin, [](double x) { return std::sin(x); }, -7.0f, 7.0f},
        {"sin wide", Sin, [](double x) { return std::sin(x); }, -20000.0f, 20000.0f},
        {"sin tiny", Sin, [](double x) { return std::sin(x); }, -1e-3f, 1e-3f},
        {"cos small", Cos, [](double x) { return std::cos(x); }, -7.0f, 7.0f},
        {"cos wide", Cos, [](double x) { return std::cos(x); }, -20000.0f, 20000.0f},
        {"tan", Tan, [](double x) { return std::tan(x); }, -1.5f, 1.5f},
        {"tan wide", Tan, [](double x) { return std::tan(x); }, -300.0f, 300.0f},
        {"asin", Asin, [](double x) { return std::asin(x); }, -1.0f, 1.0f},
        {"acos", Acos, [](double x) { return std::acos(x); }, -1.0f, 1.0f},
        {"atan", Atan, [](double x) { return std::atan(x); }, -50.0f, 50.0f},
        {"exp", Exp, [](double x) { return std::exp(x); }, -100.0f, 88.0f},
        {"exp near zero", Exp, [](double x) { return std::exp(x); }, -0.01f, 0.01f},
        {"exp2", Exp2, [](double x) { return std::exp2(x); }, -140.0f, 127.0f},
        {"log", Log, [](double x) { return std::log(x); }, 1e-6f, 1000.0f},
        {"log near one", Log, [](double x) { return std::log(x); }, 0.99f, 1.01f},
        {"log2", Log2, [](double x) { return std::log2(x); }, 1e-6f, 1000.0f},
        {"log10", Log10, [](double x) { return std::log10(x); }, 1e-6f, 1000.0f},
    };
    for (const UnaryCase& c : cases) {
        int exact = 0;
        int count = 0;
        const int64_t worst = WorstUlp(c, exact, count);
        // For 200001 samples the integer division gives 199800, so at most 201 results may miss
        // the reference.
        EXPECT_LE(worst, 1) << c.name;
        // A one-ulp miss happens only where the exact value sits next to a rounding midpoint.
        EXPECT_GE(exact, count * 999 / 1000) << c.name << ": " << exact << " of " << count << " exact";
    }
}

TEST(FloatMath, BinaryFunctionsStayWithinOneUlp) {
    int64_t worstAtan2 = 0;
    int64_t worstPow = 0;
    int64_t worstHypot = 0;
    // The 601 by 601 grid covers all four quadrants, both axes and the origin, with y up to about
    // 11.1 and x up to about 12.3 in magnitude.
    for (int i = -300; i <= 300; ++i) {
        for (int j = -300; j <= 300; ++j) {
            const float y = i * 0.037f;
            const float x = j * 0.041f;
            worstAtan2 = std::max(worstAtan2, UlpDistance(Atan2(y, x), static_cast<float>(std::atan2(double(y), double(x)))));
            worstHypot = std::max(worstHypot, UlpDistance(Hypot(y, x), static_cast<float>(std::hypot(double(y), double(x)))));
            // Keeps the base strictly positive, so that fractional powers have a real result and a
            // zero base never meets a negative power.
            const float base = std::fabs(x) + 0.001f;
            const float power = y * 2.0f;
            const double expected = std::pow(double(base), double(power));
            // Skips results that leave float range. With j = 0 the base is 0.001, and a power of
            // 22.2 gives about 1e-67, which rounds to zero, while -22.2 overflows to infinity.
            // Subnormal results are still compared.
            if (std::isfinite(static_cast<float>(expected)) && static_cast<float>(expected) != 0.0f) {
                worstPow = std::max(worstPow, UlpDistance(Pow(base, power), static_cast<float>(expected)));
            }
        }
    }
    // Checked once after the whole grid, so a failure reports the worst error but not the inputs
    // that caused it.
    EXPECT_LE(worstAtan2, 1);
    EXPECT_LE(worstPow, 1);
    EXPECT_LE(worstHypot, 1);
}

TEST(FloatMath, EdgeCasesFollowTheCLibrary) {
    struct Edge {
        const char* what;
        float got;
        float expected;
    };
    const float pi = static_cast<float>(M_PI);
    const float halfPi = static_cast<float>(M_PI / 2);
    // The sign of a zero matters as input as well as output: atan2(+0,-0) is pi while atan2(+0,+0)
    // is 0. The overflow rows sit just past the largest float, about 3.4e38: exp(89) is about
    // 4.5e38 and hypot(3e38,3e38) about 4.2e38. A NaN argument does not always spread: pow(nan,0)
    // and pow(1,nan) are 1, and hypot(inf,nan) is infinity.
    const std::vector<Edge> edges = {
        {"sin(+0)", Sin(0.0f), 0.0f},
        {"sin(-0)", Sin(-0.0f), -0.0f},
        {"sin(inf)", Sin(kInf), kNaN},
        {"cos(0)", Cos(0.0f), 1.0f},
        {"cos(nan)", Cos(kNaN), kNaN},
        {"tan(-0)", Tan(-0.0f), -0.0f},
        {"asin(1)", Asin(1.0f), halfPi},
        {"asin(-1)", Asin(-1.0f), -halfPi},
        {"asin(1.5)", Asin(1.5f), kNaN},
        {"acos(-1)", Acos(-1.0f), pi},
        {"acos(1)", Acos(1.0f), 0.0f},
        {"atan(-inf)", Atan(-kInf), -halfPi},
        {"atan(-0)", Atan(-0.0f), -0.0f},
        {"atan2(+0,+0)", Atan2(0.0f, 0.0f), 0.0f},
        {"atan2(-0,+0)", Atan2(-0.0f, 0.0f), -0.0f},
        {"atan2(+0,-0)", Atan2(0.0f, -0.0f), pi},
        {"atan2(-0,-1)", Atan2(-0.0f, -1.0f), -pi},
        {"atan2(1,0)", Atan2(1.0f, 0.0f), halfPi},
        {"atan2(-1,-0)", Atan2(-1.0f, -0.0f), -halfPi},
        {"atan2(inf,inf)", Atan2(kInf, kInf), static_cast<float>(M_PI / 4)},
        {"atan2(-inf,-inf)", Atan2(-kInf, -kInf), static_cast<float>(-3 * M_PI / 4)},
        {"atan2(1,-inf)", Atan2(1.0f, -kInf), pi},
        {"atan2(nan,1)", Atan2(kNaN, 1.0f), kNaN},
        {"exp(0)", Exp(0.0f), 1.0f},
        {"exp(-inf)", Exp(-kInf), 0.0f},
        {"exp(inf)", Exp(kInf), kInf},
        {"exp(89)", Exp(89.0f), kInf},
        {"exp(-200)", Exp(-200.0f), 0.0f},
        {"exp2(10)", Exp2(10.0f), 1024.0f},
        {"exp2(-149)", Exp2(-149.0f), std::ldexp(1.0f, -149)},
        {"log(1)", Log(1.0f), 0.0f},
        {"log(0)", Log(0.0f), -kInf},
        {"log(-1)", Log(-1.0f), kNaN},
        {"log(inf)", Log(kInf), kInf},
        {"log(min subnormal)", Log(std::ldexp(1.0f, -149)), static_cast<float>(-149 * M_LN2)},
        {"log2(1024)", Log2(1024.0f), 10.0f},
        {"log2(0.125)", Log2(0.125f), -3.0f},
        {"log10(1000)", Log10(1000.0f), 3.0f},
        {"log10(0.01)", Log10(0.01f), -2.0f},
        {"pow(2,10)", Pow(2.0f, 10.0f), 1024.0f},
        {"pow(10,-2)", Pow(10.0f, -2.0f), 0.01f},
        {"pow(-2,3)", Pow(-2.0f, 3.0f), -8.0f},
        {"pow(-2,0.5)", Pow(-2.0f, 0.5f), kNaN},
        {"pow(nan,0)", Pow(kNaN, 0.0f), 1.0f},
        {"pow(1,nan)", Pow(1.0f, kNaN), 1.0f},
        {"pow(-0,-3)", Pow(-0.0f, -3.0f), -kInf},
        {"pow(-0,3)", Pow(-0.0f, 3.0f), -0.0f},
        {"pow(0,-2)", Pow(0.0f, -2.0f), kInf},
        {"pow(-1,inf)", Pow(-1.0f, kInf), 1.0f},
        {"pow(0.5,inf)", Pow(0.5f, kInf), 0.0f},
        {"pow(0.5,-inf)", Pow(0.5f, -kInf), kInf},
        {"pow(-inf,3)", Pow(-kInf, 3.0f), -kInf},
        {"pow(-inf,-3)", Pow(-kInf, -3.0f), -0.0f},
        {"pow(-inf,2)", Pow(-kInf, 2.0f), kInf},
        {"pow(2,200)", Pow(2.0f, 200.0f), kInf},
        {"hypot(inf,nan)", Hypot(kInf, kNaN), kInf},
        {"hypot(3e38,3e38)", Hypot(3e38f, 3e38f), kInf},
        {"hypot(3,4)", Hypot(3.0f, 4.0f), 5.0f},
    };
    for (const Edge& e : edges) {
        // EXPECT_EQ would reject matching NaNs and accept a zero of the wrong sign, hence
        // SameFloat with the values printed by hand. A failing row does not stop the rows after
        // it.
        EXPECT_TRUE(SameFloat(e.got, e.expected)) << e.what << ": got " << e.got << ", expected " << e.expected;
    }
}

}  // namespace
