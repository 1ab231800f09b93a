#include "engine/core/Math.h"
#include "engine/math/FloatMath.h"

namespace eng {

namespace {
// The cosine and sine of an angle in radians. A zero angle (of either sign)
// needs no library call: its cosine is 1 and its sine the zero itself, exactly
// what the calls give; planar turns (x and y zero) meet it on every call.
void CosSin(float angle, float& c, float& s) {
    if (angle == 0.0f) {
        c = 1.0f;
        s = angle;
        return;
    }
    c = eng::math::Cos(angle);
    s = eng::math::Sin(angle);
}
}  // namespace

Mat3 Mat3::FromEuler(Vec3 degrees) {
    const float x = degrees.x * kDegToRad, y = degrees.y * kDegToRad, z = degrees.z * kDegToRad;
    float cx = 1.0f, sx = 0.0f, cy = 1.0f, sy = 0.0f, cz = 1.0f, sz = 0.0f;
    CosSin(x, cx, sx);
    CosSin(y, cy, sy);
    CosSin(z, cz, sz);
    Mat3 rx, ry, rz;
    rx.m[1][1] = cx; rx.m[1][2] = -sx; rx.m[2][1] = sx; rx.m[2][2] = cx;
    ry.m[0][0] = cy; ry.m[0][2] = sy; ry.m[2][0] = -sy; ry.m[2][2] = cy;
    rz.m[0][0] = cz; rz.m[0][1] = -sz; rz.m[1][0] = sz; rz.m[1][1] = cz;
    // Applied to a vector: first Z, then X, then Y.
    return ry * (rx * rz);
}

Mat3 Mat3::operator*(const Mat3& o) const {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
    return r;
}

Mat3 Mat3::Transposed() const {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = m[j][i];
    return r;
}

Vec3 Mat3::ToEuler() const {
    // R = Ry * Rx * Rz; m[1][2] = -sin(x).
    const float sx = Clamp(-m[1][2], -1.0f, 1.0f);
    const float x = eng::math::Asin(sx);
    float y = 0.0f, z = 0.0f;
    if (std::fabs(sx) < 0.99999f) {
        y = eng::math::Atan2(m[0][2], m[2][2]);
        z = eng::math::Atan2(m[1][0], m[1][1]);
    } else {
        // Gimbal lock: fold the whole turn into y.
        y = eng::math::Atan2(-m[2][0], m[0][0]);
    }
    return {WrapAngle(x * kRadToDeg), WrapAngle(y * kRadToDeg), WrapAngle(z * kRadToDeg)};
}

}  // namespace eng
