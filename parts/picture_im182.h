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

extern uint16_t* ringsBackground;        // 640 x 240 RGB555 (ptclback): slides left
extern uint16_t* ringsOverlay;           // 640 x 240 RGB555 (im182): added, slides right
extern uint16_t* ringsFrontPicture;      // 320 x 240 RGB555 work picture drawn this iteration
extern uint16_t* ringsBackPicture;       // 320 x 240 RGB555 work picture of the previous iteration
extern float* ringsPoints;               // kRings x kRingPoints points of x, y, z (disc space)
extern uint32_t ringColorA[kRings];      // per ring: first tone, RGB555 in both 16-bit halves
extern uint32_t ringColorB[kRings];      // per ring: second tone, RGB555 in both 16-bit halves
extern volatile float ringsAngle;        // spin angle, radians (10 from the load on)
extern volatile float ringsFocalX;       // horizontal projection scale, pixels (0 from the load on)
extern volatile float ringsFocalY;       // vertical projection scale, pixels (2 from the load on)
extern volatile int32_t ringsScroll;     // columns the pictures have slid, 0 to 319
extern volatile int32_t ringsFadeStarted;  // 1 once the closing white fade was started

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

// Frees every buffer and restores the start values (tests).
void resetPictureIm182();

}  // namespace vrk
