// The fan scene: a 3D scene with beat effects (centre shakes, flash frames in wireframe
// over the darkened previous frame, a twirl mixed half and half), then a still picture, a
// fade to black and a short black pause.
#pragma once

#include <cstdint>

#include "engine/scene.h"

namespace vrk {

constexpr int kFanTwirlTicks = 816;    // twirl length in position 8, ticks after position 7 row 0
constexpr int kFanStillTicks = 1760;   // still picture until then
constexpr int kFanFadeTicks = 1950;    // fade to black at the latest until then
constexpr int kFanEndTicks = 2100;     // black pause until then

// State of the fan scene part.
struct FanSceneState {
  Scene fanScene;                    // the part's scene record
  uint16_t* fanMental = nullptr;     // "mental", RGB555 256 x 256
  uint16_t* fanMadame = nullptr;     // "madame", RGB555 320 x 240
  uint16_t* secondBuffer = nullptr;  // RGB555 320 x 240: last plain frame, twirl output
  volatile int32_t fanCounter = 0;   // ticks since position 7 row 0 (since the run before it)
  float fanSavedCenterX = 0.0f;      // projection centre x at the start of the run, pixels
  float fanSavedCenterY = 0.0f;      // projection centre y at the start of the run, pixels
};
extern FanSceneState fanPart;  // the one instance

// True for the rows of positions 5 and 6 that show a flash frame.
bool fanFlashRow(uint32_t row);

void fanTick();

// The steps of the show sequence: load, run and release (see parts/show_parts.h).
void initVentilo();
void runFanScene();
void freeFanScene();

// Releases what the part holds and gives it a fresh state (see resetShowState).
void resetFanScene();

}  // namespace vrk
