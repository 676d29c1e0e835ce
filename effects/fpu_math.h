// Trigonometry as the effect tables compute it: the engine keeps the FPU at a 24-bit
// mantissa, so every product and sum is rounded to single precision while the sine and
// cosine themselves come out at full precision.
#pragma once

#include <cmath>

namespace vrk {

constexpr float kPiF = 3.14159265358979f;
constexpr float kDegreesToRadians = kPiF / 180.0f;

// sin(degrees x pi/180) times factor, rounded to single precision.
inline float scaledSinDegrees(float factor, float degrees) {
  const float radians = degrees * kDegreesToRadians;
  return static_cast<float>(static_cast<double>(factor) * std::sin(static_cast<double>(radians)));
}

inline float scaledCosDegrees(float factor, float degrees) {
  const float radians = degrees * kDegreesToRadians;
  return static_cast<float>(static_cast<double>(factor) * std::cos(static_cast<double>(radians)));
}

}  // namespace vrk
