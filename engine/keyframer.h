// Keyframe tracks expanded into one value per frame (Kochanek-Bartels Hermite splines of
// the 3D Studio keyframer, with ease in and out).
#pragma once

#include "engine/scene.h"

namespace vrk {

constexpr int kMaxTrackKeys = 2048;  // position or rotation keys of one scene object

// One key of the working list: 15 floats.
struct WorkKey {
  float keyFrame;
  float value[3];
  float ds[3];  // incoming tangent
  float dd[3];  // outgoing tangent
  float tension;
  float continuity;
  float bias;
  float easeTo;
  float easeFrom;
};
static_assert(sizeof(WorkKey) == 15 * 4, "WorkKey is 15 floats");

// Eased parameter of u in [0, 1) for ease values a (from) and b (to).
float easeParameter(float u, float a, float b);

// Incoming and outgoing tangents of the m keys of a working list.
void computeTangents(WorkKey* keys, int m);

// Evaluates the m keys frame by frame from output 0; outputs at or beyond frames are
// dropped. Writes 3 floats per frame into out. Returns the number of outputs produced.
int evaluateTrack(const WorkKey* keys, int m, float* out, int frames);

// Multiplies nbrframe by factor, allocates and fills framePos, frameRot, frameRoll and
// frameFov of every object and camera. Every failure ends the process.
void expandTracks(Scene& scene, int factor);

}  // namespace vrk
