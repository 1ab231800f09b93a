#pragma once
// Transcendental functions written once for every target. The C library's sinf, cosf,
// atan2f, expf, powf... differ between platforms in their last bits, and one bit of
// difference in a ball's angle changes a whole match. These versions use only IEEE-754
// double addition, multiplication, division and square root (correctly rounded on every
// target), so they return the same float everywhere. Each result is within one float
// ulp of the exact value for the arguments a game meets (angles up to about 1e7 radians).
// Build with -ffp-contract=off so that no compiler fuses their multiply-adds.

namespace eng::math {

float Sin(float x);
float Cos(float x);
float Tan(float x);
float Asin(float x);
float Acos(float x);
float Atan(float x);
float Atan2(float y, float x);
float Exp(float x);
float Exp2(float x);
float Log(float x);
float Log2(float x);
float Log10(float x);
float Pow(float x, float y);
float Hypot(float x, float y);

// The double versions behind the float ones, for callers that work in double.
double SinD(double x);
double CosD(double x);
double ExpD(double x);
double LogD(double x);
double PowD(double x, double y);
double Atan2D(double y, double x);

}  // namespace eng::math
