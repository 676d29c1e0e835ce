// Picture im182 and particle rings: two wide pictures slide across each other with motion
// trails; once they stop, a disc of 20 rings of points unfolds from a vertical line into a
// tilted, spinning galaxy whose colours pulse between two tones per ring.
#pragma once

#include <cstdint>

namespace vrk {

constexpr int kRings = 20;             // concentric rings of the disc
constexpr int kRingPoints = 1000;      // points per ring
constexpr int kRingsPictureWidth = 640;  // pixels per row of the two sliding pictures
constexpr int kRingsScrollEnd = 319;   // ringsScroll where the pictures stop and the rings show

// State of the picture im182 and particle rings part.
struct PictureIm182State {
  uint16_t* ringsBackground = nullptr;    // 640 x 240 RGB555 (ptclback): slides left
  uint16_t* ringsOverlay = nullptr;       // 640 x 240 RGB555 (im182): added, slides right
  uint16_t* ringsFrontPicture = nullptr;  // 320 x 240 RGB555 work picture drawn this iteration
  uint16_t* ringsBackPicture = nullptr;   // 320 x 240 RGB555 work picture of the previous iteration
  float* ringsPoints = nullptr;           // kRings x kRingPoints points of x, y, z (disc space)
  uint32_t ringColorA[kRings] = {};       // per ring: first tone, RGB555 in both 16-bit halves
  uint32_t ringColorB[kRings] = {};       // per ring: second tone, RGB555 in both 16-bit halves
  volatile float ringsAngle = 0.0f;       // spin angle, radians (10 from the load on)
  volatile float ringsFocalX = 0.0f;      // horizontal projection scale, pixels (0 from the load on)
  volatile float ringsFocalY = 0.0f;      // vertical projection scale, pixels (2 from the load on)
  volatile int32_t ringsScroll = 0;       // columns the pictures have slid, 0 to 319
  volatile int32_t ringsFadeStarted = 0;  // 1 once the closing white fade was started
};
extern PictureIm182State pictureIm182Part;  // the one instance

// The tick hook: slides the pictures, then spins the disc and opens the projection.
void ringsTick();

// Ring colours and points from rand, ring after ring (the load does it after the pictures).
void buildRings();

// The pulse between the two tones of every ring: sin(3 angle) x 2.2, at most 1.
float ringsPulse(float angle);

// The panorama of the two pictures at the current scroll into picture (320 x 240).
void drawRingsPanorama(uint16_t* picture);

// Adds every visible point of the disc, 2 x 2 pixels in its ring's colour, into picture.
void drawRings(uint16_t* picture, float pulse);

// Motion trails: front becomes front / 4 + back / 2 + back / 4 per channel.
void blendTrails(uint16_t* front, const uint16_t* back, int pixelCount);

// The steps of the show sequence: load, run and release (see parts/show_parts.h).
void loadPictureIm182();
void runPictureIm182();
void freePictureIm182();

// Releases what the part holds and gives it a fresh state (see resetShowState).
void resetPictureIm182();

}  // namespace vrk
