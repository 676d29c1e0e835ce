// The sphere: a flight inside the ray-cast sphere along its camera path, with the flowing
// displacement background added on the first rows of each pattern and a jittered picture
// on later rows, all flickering slightly darker. Presents without waiting for the retrace
// and without applying the screen fades.
#pragma once

#include <cstdint>

namespace vrk {

constexpr int kSpherePicturePixels = 320 * 240;   // work picture and the three sphbck pictures
constexpr int kSphereSourcePixels = 256 * 256;    // "datas\boulemap.vpk"
constexpr int kSphereJitterPixels = 320 * 238;    // pixels of a picture added with its jitter

// The sphere's texture, colour table and camera path live in effects/raycast.h
// (sphereTexture, sphereColorTable, sphereCamera, sphereRecordCount).
extern int32_t sphereRecord;       // camera record in use: +1 every even tick, wraps at the path's end
extern int32_t spherePhase;        // this part's displacement phase, +1 per tick
extern uint16_t* sphereWork;       // 320x240 RGB555: the displacement background of the frame
extern uint16_t* sphereBack1;      // "sphbck1", shown for records 1-199
extern uint16_t* sphereBack2;      // "sphbck2", shown for records 401-599
extern uint16_t* sphereBack4;      // "sphbck4", shown for records 201-399
extern uint32_t* sphere_table1;    // 512x512 displacement map from "x8" and "y8"
extern uint16_t* sphereBouleMap;   // "boulemap", 256x256 RGB555 source of the background

// Per tick: the camera record, currentFrame and the oscillators.
void sphereTick();

// The picture added on the jitter rows for a camera record, or none.
const uint16_t* sphereJitterPicture(int32_t record);

// Frees what the load step allocated and restores the start values (tests).
void resetSphere();

}  // namespace vrk
