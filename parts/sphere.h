// The sphere: a flight inside the ray-cast sphere along its camera path, with the flowing
// displacement background added on the first rows of each pattern and a jittered picture
// on later rows, all flickering slightly darker. Presents without waiting for the retrace
// and without applying the screen fades.
#pragma once

#include <cstdint>

#include "core/constants.h"
#include "effects/displacement.h"

namespace vrk {

constexpr int kSpherePicturePixels = kScreenWidth * kScreenHeight;  // work picture and the three sphbck pictures
constexpr int kSphereSourcePixels = 256 * 256;                     // "datas\boulemap.vpk"
constexpr int kSphereJitterPixels = kScreenWidth * 238;             // pixels of a picture added with its jitter

// The sphere's texture, colour table and camera path live in effects/raycast.h
// (sphereTexture, sphereColorTable, sphereCamera, sphereRecordCount).
// State of the sphere part.
struct SphereState {
  int32_t sphereRecord = 0;            // camera record in use: +1 every even tick, wraps at the path's end
  int32_t spherePhase = 0;             // this part's displacement phase, +1 per tick
  uint16_t* sphereWork = nullptr;      // 320x240 RGB555: the displacement background of the frame
  uint16_t* sphereBack1 = nullptr;     // "sphbck1", shown for records 1-199
  uint16_t* sphereBack2 = nullptr;     // "sphbck2", shown for records 401-599
  uint16_t* sphereBack4 = nullptr;     // "sphbck4", shown for records 201-399
  DisplacementEntry* sphere_table1 = nullptr;  // prepared 512x512 displacement map from "x8" and "y8"
  uint16_t* sphereBouleMap = nullptr;  // "boulemap", 256x256 RGB555 source of the background
};
extern SphereState spherePart;  // the one instance

// Per tick: the camera record, currentFrame and the oscillators.
void sphereTick();

// The picture added on the jitter rows for a camera record, or none.
const uint16_t* sphereJitterPicture(int32_t record);

// The steps of the show sequence: load, run and release (see parts/show_parts.h).
void loadSphere();
void runSphere();
void freeSphere();

// Releases what the part holds and gives it a fresh state (see resetShowState).
void resetSphere();

}  // namespace vrk
