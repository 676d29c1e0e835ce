// In-between values of a scene's expanded frames.
#include "engine/in_between.h"

#include <cmath>

#include "core/constants.h"

namespace vrk {
namespace {

constexpr float kFullTurnRadians = 2.0f * kPiF;
constexpr float kFullTurnDegrees = 360.0f;

// True when frame f has a next frame to go toward.
bool between(const Scene& s, size_t f, float fraction) {
  // Interpolation needs a fraction above zero and a next frame; on the last frame, or at fraction
  // 0, frame f's own values are returned.
  return fraction > 0.0f && f + 1 < static_cast<size_t>(s.nbrframe);
}

}  // namespace

float interpolate(float a, float b, float t) { return a + (b - a) * t; }

float interpolateAngle(float a, float b, float t, float period) {
  // std::remainder brings the difference into plus or minus half a period, so the turn takes the
  // short way: from 350 to 10 degrees it is 20, not -340, and halfway gives 360, left unwrapped.
  const float difference = std::remainder(b - a, period);
  return a + difference * t;
}

void objectPositionAt(const Scene& s, const SceneObject& object, size_t f, float fraction, float out[3]) {
  // Positions are three floats per frame, so at[k + 3] is the same axis in frame f + 1.
  const float* at = object.framePos + 3 * f;
  const bool inBetween = between(s, f, fraction);
  for (int k = 0; k < 3; ++k) out[k] = inBetween ? interpolate(at[k], at[k + 3], fraction) : at[k];
}

void objectRotationAt(const Scene& s, const SceneObject& object, size_t f, float fraction, float out[3]) {
  const float* at = object.frameRot + 3 * f;
  const bool inBetween = between(s, f, fraction);
  for (int k = 0; k < 3; ++k) {
    // Rotations are in radians, so their period is a full turn of 2 pi.
    out[k] = inBetween ? interpolateAngle(at[k], at[k + 3], fraction, kFullTurnRadians) : at[k];
  }
}

float cameraRollAt(const Scene& s, const Camera& camera, size_t f, float fraction) {
  // Roll and fov are one float per frame, so at[1] is frame f + 1; roll is in degrees.
  const float* at = camera.frameRoll + f;
  return between(s, f, fraction) ? interpolateAngle(at[0], at[1], fraction, kFullTurnDegrees) : at[0];
}

float cameraFovAt(const Scene& s, const Camera& camera, size_t f, float fraction) {
  const float* at = camera.frameFov + f;
  return between(s, f, fraction) ? interpolate(at[0], at[1], fraction) : at[0];
}

}  // namespace vrk
