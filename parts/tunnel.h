// The tunnel: a flight through the lit ray-cast tunnel with grey static flickering over
// it, the doll picture doubled with a jitter on the right and, from music position 22,
// the light scene drawn over it. The tunnel's camera record is half the scene frame.
#pragma once

#include <cstdint>

#include "core/constants.h"
#include "engine/scene.h"

namespace vrk {

constexpr int kTunnelNoiseFrames = 5;                             // noise frames made at load time
constexpr int kTunnelNoisePixels = kScreenWidth * kScreenHeight;  // pixels of a noise frame
constexpr int kTunnelPoupeePixels = kScreenWidth * 200;           // "datas\poupee.vpk"

// The tunnel's textures, colour table and paths live in effects/raycast.h.
// State of the tunnel part.
struct TunnelState {
  Scene lightScene;                  // "scenes\env\light4b.3ds"
  int32_t tunnelCounter = 0;         // +1 per tick; 0 again when the light scene starts
  int32_t tunnelSceneOn = 0;         // 1 from music position 22: the light scene is drawn
  int32_t tunnelFadeLatch = 0;       // fades from black started: 1 at position 20, 2 at position 21
  uint16_t* noiseBuffer = nullptr;   // kTunnelNoiseFrames noise frames of 320x240 RGB555
  uint16_t* tunnelPoupee = nullptr;  // "poupee", 320x200 RGB555
};
extern TunnelState tunnelPart;  // the one instance

// Per tick: the counter, the start of the light scene and the two fades from black.
void tunnelTick();

// The steps of the show sequence: load, run and release (see parts/show_parts.h).
void loadTunnel();
void runTunnel();

// Releases what the part holds and gives it a fresh state (see resetShowState).
void resetTunnel();

}  // namespace vrk
