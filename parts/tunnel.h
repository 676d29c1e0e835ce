// The tunnel: a flight through the lit ray-cast tunnel with grey static flickering over
// it, the doll picture doubled with a jitter on the right and, from music position 22,
// the light scene drawn over it. The tunnel's camera record is half the scene frame.
#pragma once

#include <cstdint>

#include "engine/scene.h"

namespace vrk {

constexpr int kTunnelNoiseFrames = 5;           // noise frames made at load time
constexpr int kTunnelNoisePixels = 320 * 240;   // pixels of a noise frame
constexpr int kTunnelPoupeePixels = 320 * 200;  // "datas\poupee.vpk"

// The tunnel's textures, colour table and paths live in effects/raycast.h.
extern Scene lightScene;           // "scenes\env\light4b.3ds"
extern int32_t tunnelCounter;      // +1 per tick; 0 again when the light scene starts
extern int32_t tunnelSceneOn;      // 1 from music position 22: the light scene is drawn
extern int32_t tunnelFadeLatch;    // fades from black started: 1 at position 20, 2 at position 21
extern uint16_t* noiseBuffer;      // kTunnelNoiseFrames noise frames of 320x240 RGB555
extern uint16_t* tunnelPoupee;     // "poupee", 320x200 RGB555

// Per tick: the counter, the start of the light scene and the two fades from black.
void tunnelTick();

// Frees what the load step allocated (the show never does) and restores the start
// values (tests).
void resetTunnel();

}  // namespace vrk
