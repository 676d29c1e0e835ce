// The per-frame pipeline: animated meshes placed in the world, seen from the camera,
// projected, culled and put into a draw list sorted by depth.
#pragma once

#include <cstdint>

#include "engine/scene.h"

namespace vrk {

constexpr uint32_t kDepthKeyOffset = 0xFFFF;  // keeps keys of depths down to -65535 positive

// Rotation about x by rx, then y by ry, then z by rz, about the fixed axes (order code 0).
void eulerToMatrix(float rx, float ry, float rz, int order, float matrix[3][3]);

// The steps of renderSceneFrame, on currentScene at currentFrame.
void objectTransform();
void cameraTransform();
void projectScene();
void cullAndSort();
void radixSort();

// Draws currentScene at currentFrame into the back buffer.
void renderSceneFrame();

// Integer part of a float, cut toward zero; values beyond the 32-bit range saturate and
// NaN gives 0.
int32_t truncToInt(float value);

// Sort key of a face from the depths of its three vertices.
uint32_t faceSortKey(float za, float zb, float zc);

}  // namespace vrk
