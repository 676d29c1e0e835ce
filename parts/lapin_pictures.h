// The lapin pictures: a flickering still, then the warp texture seen as a plane in
// perspective whose depth ripples in rings around a wandering centre, with the option
// picture jittering on top and bursts of grey noise. Ticks reach the hook on the main
// thread only (waitRetrace, presentFrame), so hook and loop share plain words.
#pragma once

#include <cstdint>

#include "core/constants.h"
#include "effects/block_mapper.h"

namespace vrk {

constexpr int kLapinTextureBytes = 256 * 256;                    // "datas\lapin3.vpk", 8-bit with palette
constexpr int kLapinStillPixels = kScreenWidth * kScreenHeight;  // "datas\lapin2.vpk"
constexpr int kLapinOptionPixels = kScreenWidth * 200;           // "datas\option.vpk"

// State of the lapin pictures part.
struct LapinPicturesState {
  int32_t lapinAngle = 0;               // degrees 0..359, +1 per tick: wanders the ripple centre and the swing
  int32_t lapinPhase = 0;               // degrees, +2 per tick: moves the rings outward
  int32_t lapinOffsetU = 0;             // texture column under the screen centre, texels (128 at the start of the run)
  int32_t lapinOffsetV = 0;             // texture row under the screen centre, texels (128 at the start of the run)
  int32_t lapinSwing = 0;               // factor of the elliptic swing of the plane (0 or 2)
  int32_t lapinRipple = 0;              // 1 once the rings run, 0 for a flat plane
  int32_t lapinOverlay = 0;             // option picture: 0 none, 1 fixed, 2 three jittered copies
  uint8_t* lapinTexture = nullptr;      // warp texture, 256x256 texels
  uint16_t* lapinColorTable = nullptr;  // tones of the texture's palette, texel x 256 + light
  uint16_t* lapinStill = nullptr;       // "lapin2", 320x240 RGB555
  uint16_t* lapinOption = nullptr;      // "option", 320x200 RGB555
  WarpNode lapinGrid[kGridNodes] = {};  // nodes of the last warp frame
};
extern LapinPicturesState lapinPart;  // the one instance

// Per tick: the angle, the swing offsets, the phase and the music events of the part.
void lapinTick();

// The warp's nodes for the present angle, phase, offsets and ripple.
void computeLapinGrid();

// The steps of the show sequence: load, run and release (see parts/show_parts.h).
void loadLapinPictures();
void runLapinPictures();
void freeLapinPictures();

// Releases what the part holds and gives it a fresh state (see resetShowState).
void resetLapinPictures();

}  // namespace vrk
