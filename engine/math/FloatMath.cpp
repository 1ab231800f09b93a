#include "engine/math/FloatMath.h"

#include <cmath>
#include <limits>

// Every function reduces its argument to a small interval, sums a series there in
// double, and rounds once to float. Double carries 29 bits more than float, so the
// series' own rounding stays far below the float result's last bit. Only +, -, *, /,
// sqrt, floor, fmod, frexp and ldexp are used: IEEE-754 makes each of them exact or
// correctly rounded, so every target computes the same bits.

namespace eng::math {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// pi/2 in three parts: the first two have 28 significant bits, so k * part is exact for
// every quadrant count k below 2^25 (angles up to about 5e7 radians).
constexpr double kHalfPi1 = 0x1.921fb54p+0;
constexpr double kHalfPi2 = 0x1.10b461p-30;
constexpr double kHalfPi3 = 0x1.a62633145c06ep-58;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kHalfPi = 0x1.921fb54442d18p+0;
constexpr double kQuarterPi = 0x1.921fb54442d18p-1;
constexpr double kSixthPi = 0x1.0c152382d7366p-1;
constexpr double kInvSqrt3 = 0x1.279a74590331cp-1;
// tan(pi/12): above it, atan's argument is moved down by pi/6.
constexpr double kTanTwelfthPi = 0x1.126145e9ecd56p-2;
constexpr double kSqrtHalf = 0x1.6a09e667f3bcdp-1;
// ln 2 in two parts: the first has 40 significant bits, so k * part is exact for |k| < 2^13.
constexpr double kLn2Hi = 0x1.62e42fefa2p-1;
constexpr double kLn2Lo = 0x1.9ef35793c7673p-41;
constexpr double kLn2 = 0x1.62e42fefa39efp-1;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;
constexpr double kInvLn10 = 0x1.bcb7b1526e50ep-2;

// sin(r) for |r| <= pi/4: Taylor series to r^17; the first term left out is below 1e-19.
double SinSeries(double r) {
    const double z = r * r;
    double p = 1.0 / 355687428096000.0;  // 1/17!
    p = p * z - 1.0 / 1307674368000.0;   // 1/15!
    p = p * z + 1.0 / 6227020800.0;      // 1/13!
    p = p * z - 1.0 / 39916800.0;        // 1/11!
    p = p * z + 1.0 / 362880.0;          // 1/9!
    p = p * z - 1.0 / 5040.0;            // 1/7!
    p = p * z + 1.0 / 120.0;             // 1/5!
    p = p * z - 1.0 / 6.0;               // 1/3!
    return r + r * z * p;
}

// cos(r) for |r| <= pi/4: Taylor series to r^18.
double CosSeries(double r) {
    const double z = r * r;
    double p = -1.0 / 6402373705728000.0;  // 1/18!
    p = p * z + 1.0 / 20922789888000.0;    // 1/16!
    p = p * z - 1.0 / 87178291200.0;       // 1/14!
    p = p * z + 1.0 / 479001600.0;         // 1/12!
    p = p * z - 1.0 / 3628800.0;           // 1/10!
    p = p * z + 1.0 / 40320.0;             // 1/8!
    p = p * z - 1.0 / 720.0;               // 1/6!
    p = p * z + 1.0 / 24.0;                // 1/4!
    return 1.0 - 0.5 * z + z * z * p;
}

// x = quadrant * pi/2 + r with |r| <= pi/4 (a hair more from rounding); returns the
// quadrant modulo 4.
int ReduceQuarterTurns(double x, double& r) {
    const double k = std::floor(x * kTwoOverPi + 0.5);
    r = ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
    // k / 4 and the floor are exact, so this is k mod 4 for any k.
    return static_cast<int>(k - 4.0 * std::floor(k * 0.25));
}

// atan(u) for |u| <= tan(pi/12): alternating series to u^33; the first term left out is
// below 1e-19. Horner form of u - u^3/3 + u^5/5 - ...
double AtanSeries(double u) {
    const double z = u * u;
    double q = 1.0 / 33.0;
    for (int n = 15; n >= 1; --n) {
        const double c = (n % 2 == 0 ? 1.0 : -1.0) / (2 * n + 1);
        q = c + z * q;
    }
    return u + u * z * q;
}

// atan(t) for t >= 0, t possibly infinite.
double AtanNonNegative(double t) {
    if (t > 1.0) return kHalfPi - AtanNonNegative(1.0 / t);
    if (t > kTanTwelfthPi) return kSixthPi + AtanSeries((t - kInvSqrt3) / (1.0 + t * kInvSqrt3));
    return AtanSeries(t);
}

// x = 2^e * m with m in [sqrt(1/2), sqrt(2)); returns ln(m). x is finite and positive.
double LogMantissa(double x, int& e) {
    double m = std::frexp(x, &e);
    if (m < kSqrtHalf) {
        m *= 2.0;
        e -= 1;
    }
    // ln(m) = 2 atanh(s) with s = (m - 1) / (m + 1), |s| <= 0.172; m - 1 is exact.
    const double f = m - 1.0;
    const double s = f / (2.0 + f);
    const double z = s * s;
    double q = 1.0 / 25.0;
    for (int n = 11; n >= 1; --n) q = 1.0 / (2 * n + 1) + z * q;
    return 2.0 * s + 2.0 * s * z * q;
}

bool IsInteger(double y) { return std::floor(y) == y; }
bool IsOddInteger(double y) { return IsInteger(y) && std::fmod(y, 2.0) != 0.0; }

}  // namespace

double SinD(double x) {
    if (x == 0.0) return x;  // keeps the sign of zero
    if (!std::isfinite(x)) return kNaN;
    double r = 0.0;
    switch (ReduceQuarterTurns(x, r)) {
        case 0: return SinSeries(r);
        case 1: return CosSeries(r);
        case 2: return -SinSeries(r);
        default: return -CosSeries(r);
    }
}

double CosD(double x) {
    if (!std::isfinite(x)) return kNaN;
    double r = 0.0;
    switch (ReduceQuarterTurns(x, r)) {
        case 0: return CosSeries(r);
        case 1: return -SinSeries(r);
        case 2: return -CosSeries(r);
        default: return SinSeries(r);
    }
}

double Atan2D(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return kNaN;
    const bool negativeY = std::signbit(y);
    const bool negativeX = std::signbit(x);
    double angle = 0.0;
    if (y == 0.0) {
        angle = negativeX ? kPi : 0.0;
    } else if (x == 0.0) {
        angle = kHalfPi;
    } else if (std::isinf(y)) {
        angle = std::isinf(x) ? (negativeX ? 3.0 * kQuarterPi : kQuarterPi) : kHalfPi;
    } else if (std::isinf(x)) {
        angle = negativeX ? kPi : 0.0;
    } else {
        angle = AtanNonNegative(std::fabs(y) / std::fabs(x));
        if (negativeX) angle = kPi - angle;
    }
    return negativeY ? -angle : angle;
}

double ExpD(double x) {
    if (std::isnan(x)) return x;
    if (x > 709.8) return kInf;
    if (x < -745.2) return 0.0;
    const double k = std::floor(x * kInvLn2 + 0.5);
    const double r = (x - k * kLn2Hi) - k * kLn2Lo;
    // Taylor series of exp(r), |r| <= 0.347, to r^16; the first term left out is below 1e-22.
    double p = 1.0 / 20922789888000.0;  // 1/16!
    double factorial = 20922789888000.0;
    for (int n = 15; n >= 1; --n) {
        factorial /= (n + 1);
        p = 1.0 / factorial + r * p;
    }
    return std::ldexp(1.0 + r * p, static_cast<int>(k));
}

double LogD(double x) {
    if (std::isnan(x) || x < 0.0) return kNaN;
    if (x == 0.0) return -kInf;
    if (std::isinf(x)) return x;
    int e = 0;
    const double logM = LogMantissa(x, e);
    return e * kLn2Hi + (e * kLn2Lo + logM);
}

double PowD(double x, double y) {
    if (y == 0.0 || x == 1.0) return 1.0;
    if (std::isnan(x) || std::isnan(y)) return kNaN;
    const bool oddY = IsOddInteger(y);
    if (x == 0.0) {
        const double zero = y < 0.0 ? kInf : 0.0;
        return oddY && std::signbit(x) ? -zero : zero;
    }
    if (std::isinf(y)) {
        const double ax = std::fabs(x);
        if (ax == 1.0) return 1.0;
        return (ax > 1.0) == (y > 0.0) ? kInf : 0.0;
    }
    if (std::isinf(x)) {
        const double magnitude = y > 0.0 ? kInf : 0.0;
        return x < 0.0 && oddY ? -magnitude : magnitude;
    }
    if (x < 0.0 && !IsInteger(y)) return kNaN;
    const double magnitude = ExpD(y * LogD(std::fabs(x)));
    return x < 0.0 && oddY ? -magnitude : magnitude;
}

float Sin(float x) { return static_cast<float>(SinD(x)); }
float Cos(float x) { return static_cast<float>(CosD(x)); }

float Tan(float x) {
    if (x == 0.0f) return x;
    if (!std::isfinite(x)) return static_cast<float>(kNaN);
    double r = 0.0;
    const int quadrant = ReduceQuarterTurns(x, r);
    const double s = SinSeries(r);
    const double c = CosSeries(r);
    return static_cast<float>(quadrant % 2 == 0 ? s / c : -c / s);
}

float Asin(float x) {
    const double d = x;
    if (std::isnan(d) || std::fabs(d) > 1.0) return static_cast<float>(kNaN);
    // (1 - d)(1 + d) loses nothing near |d| = 1, where 1 - d*d would.
    return static_cast<float>(Atan2D(d, std::sqrt((1.0 - d) * (1.0 + d))));
}

float Acos(float x) {
    const double d = x;
    if (std::isnan(d) || std::fabs(d) > 1.0) return static_cast<float>(kNaN);
    return static_cast<float>(Atan2D(std::sqrt((1.0 - d) * (1.0 + d)), d));
}

float Atan(float x) {
    if (x == 0.0f || std::isnan(x)) return x;
    const double angle = AtanNonNegative(std::fabs(static_cast<double>(x)));
    return static_cast<float>(x < 0.0f ? -angle : angle);
}

float Atan2(float y, float x) { return static_cast<float>(Atan2D(y, x)); }
float Exp(float x) { return static_cast<float>(ExpD(x)); }

float Exp2(float x) {
    if (std::isnan(x)) return x;
    if (x >= 128.0f) return static_cast<float>(kInf);
    if (x < -150.0f) return 0.0f;
    // x = k + f with f in [0, 1), both exact; 2^f = e^(f ln 2).
    const double k = std::floor(static_cast<double>(x));
    const double f = static_cast<double>(x) - k;
    return static_cast<float>(std::ldexp(ExpD(f * kLn2), static_cast<int>(k)));
}

float Log(float x) { return static_cast<float>(LogD(x)); }

float Log2(float x) {
    if (std::isnan(x) || x < 0.0f) return static_cast<float>(kNaN);
    if (x == 0.0f) return static_cast<float>(-kInf);
    if (std::isinf(x)) return x;
    int e = 0;
    const double logM = LogMantissa(x, e);
    // Exact powers of two give m = 1 and ln(m) = 0, so their logarithm is exact.
    return static_cast<float>(e + logM * kInvLn2);
}

float Log10(float x) { return static_cast<float>(LogD(x) * kInvLn10); }
float Pow(float x, float y) { return static_cast<float>(PowD(x, y)); }

float Hypot(float x, float y) {
    if (std::isinf(x) || std::isinf(y)) return static_cast<float>(kInf);
    if (std::isnan(x) || std::isnan(y)) return static_cast<float>(kNaN);
    const double dx = x;
    const double dy = y;
    // The squares of floats are exact in double, and their sum cannot overflow.
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

}  // namespace eng::math
