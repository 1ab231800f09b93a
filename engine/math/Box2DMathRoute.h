#pragma once
// Given with -include to Box2D's sources and to every file that sees Box2D's headers:
// Box2D calls the C library's sinf, cosf, atan2f and expf by name, and those differ in
// their last bits between platforms. Defining the names after the C library's own
// declarations sends Box2D's calls, its inline header code included, to the engine's
// portable versions, so a world steps to the same bits on every target.

#include <math.h>
#ifdef __cplusplus
#include <cmath>
#include "engine/math/FloatMath.h"

#define sinf ::eng::math::Sin
#define cosf ::eng::math::Cos
#define tanf ::eng::math::Tan
#define atan2f ::eng::math::Atan2
#define expf ::eng::math::Exp
#define powf ::eng::math::Pow
#define logf ::eng::math::Log
#endif
