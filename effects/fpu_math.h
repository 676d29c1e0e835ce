// Angle arithmetic as the effect tables compute it: the engine keeps the FPU at a 24-bit
// mantissa, so every product, quotient and sum is rounded to single precision, while
// sine, cosine and arc tangent themselves come out at full precision. Conversions are
// written as they read, left to right: degrees x pi / 180 and radians x 180 / pi.
#pragma once

#include "core/constants.h"
#include "core/vmath.h"

namespace vrk {

inline float degreesToRadians(float degrees) {
  return static_cast<float>(static_cast<double>(static_cast<float>(degrees * kPi)) / 180.0);
}

inline float radiansToDegrees(double radians) {
  return static_cast<float>(static_cast<double>(static_cast<float>(radians * 180.0)) / kPi);
}

// factor x sin(degrees), rounded to single precision.
inline float scaledSinDegrees(float factor, float degrees) {
  return static_cast<float>(factor * vmath::sin(static_cast<double>(degreesToRadians(degrees))));
}

// factor x cos(degrees), rounded to single precision.
inline float scaledCosDegrees(float factor, float degrees) {
  return static_cast<float>(factor * vmath::cos(static_cast<double>(degreesToRadians(degrees))));
}

}  // namespace vrk
