// The lapin pictures: a flickering still, then the warp texture seen as a plane in
// perspective whose depth ripples in rings around a wandering centre, with the option
// picture jittering on top and bursts of grey noise. Ticks reach the hook on the main
// thread only (waitRetrace, presentFrame), so hook and loop share plain words.
#pragma once

#include <cstdint>

#include "effects/block_mapper.h"

namespace vrk {

constexpr int kLapinTextureBytes = 256 * 256;    // "datas\lapin3.vpk", 8-bit with palette
constexpr int kLapinStillPixels = 320 * 240;     // "datas\lapin2.vpk"
constexpr int kLapinOptionPixels = 320 * 200;    // "datas\option.vpk"

extern int32_t lapinAngle;       // degrees 0..359, +1 per tick: wanders the ripple centre and the swing
extern int32_t lapinPhase;       // degrees, +2 per tick: moves the rings outward
extern int32_t lapinOffsetU;     // texture column under the screen centre, texels (128 at the start of the run)
extern int32_t lapinOffsetV;     // texture row under the screen centre, texels (128 at the start of the run)
extern int32_t lapinSwing;       // factor of the elliptic swing of the plane (0 or 2)
extern int32_t lapinRipple;      // 1 once the rings run, 0 for a flat plane
extern int32_t lapinOverlay;     // option picture: 0 none, 1 fixed, 2 three jittered copies
extern uint8_t* lapinTexture;    // warp texture, 256x256 texels
extern uint16_t* lapinColorTable;  // tones of the texture's palette, texel x 256 + light
extern uint16_t* lapinStill;     // "lapin2", 320x240 RGB555
extern uint16_t* lapinOption;    // "option", 320x200 RGB555
extern WarpNode lapinGrid[kGridNodes];  // nodes of the last warp frame

// Per tick: the angle, the swing offsets, the phase and the music events of the part.
void lapinTick();

// The warp's nodes for the present angle, phase, offsets and ripple.
void computeLapinGrid();

// Frees what the load step allocated and restores the start values (tests).
void resetLapinPictures();

}  // namespace vrk
