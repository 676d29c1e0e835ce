// The values of a scene between two of its expanded frames, for smooth motion: frame f
// plus a fraction (frameFraction) of the way to frame f + 1. At a fraction of 0, and on the
// last frame, they are the expanded values themselves, bit for bit.
#pragma once

#include <cstddef>

#include "engine/scene.h"

namespace vrk {

// a + (b - a) * t.
float interpolate(float a, float b, float t);
// From angle a toward angle b the short way round: the difference taken within half a
// period either side, so an angle that wraps never turns the long way.
float interpolateAngle(float a, float b, float t, float period);

// An object's position (x, y, z) at frame f plus the fraction.
void objectPositionAt(const Scene& s, const SceneObject& object, size_t f, float fraction, float out[3]);
// An object's rotation angles (radians) at frame f plus the fraction, each the short way.
void objectRotationAt(const Scene& s, const SceneObject& object, size_t f, float fraction, float out[3]);
// A camera's roll (degrees, the short way) and field of view at frame f plus the fraction.
float cameraRollAt(const Scene& s, const Camera& camera, size_t f, float fraction);
float cameraFovAt(const Scene& s, const Camera& camera, size_t f, float fraction);

}  // namespace vrk
