// The show's own sine, cosine, tangent, arc sine and arc tangent: plain IEEE double
// arithmetic in a fixed order (argument reduction, then polynomials), so every platform
// and C library computes the same bits. Double results lie within one unit in the last
// place of the exact value; single-precision results are the double result rounded once.
// Square root, floor, ceil and rounding stay with <cmath>: IEEE defines them exactly.
#pragma once

namespace vrk::vmath {

double sin(double x);
double cos(double x);
double asin(double x);
double atan(double x);
double atan2(double y, double x);

float sin(float x);
float cos(float x);
float tan(float x);
float asin(float x);
float atan2(float y, float x);

}  // namespace vrk::vmath
