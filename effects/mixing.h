// Picture mixing with precomputed tables: cross-fade and masked dissolve of 32-bit
// pictures, the twirl and the half blend of 15-bit pictures, and the conversions between
// the two picture kinds. The tables are built once at start-up and live for the run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vrk {

constexpr int kTwirlAngles = 360;        // whole degrees
constexpr int kTwirlRadii = 256;         // distances from the centre per angle
constexpr int kTwirlAngleRows = 1440;    // four turns of angle rows
constexpr int kTwirlBendEntries = 1024;  // phase + radius
constexpr int kTwirlBendEnd = 824;       // bend is zero from here on

extern uint8_t* transparencyTable;  // 256 x 256: entry i * 256 + j = i * j / 256
extern uint8_t* saturationTable;    // 512: i below 256, then 255
extern uint8_t* dissolveProgress;   // dissolveProgressSize bytes: per-pixel dissolve progress, 0 to 255
extern size_t dissolveProgressSize; // pixels of dissolveProgress
extern int32_t* twirlPolar;         // per pixel: radius, angle in whole degrees 0 to 359
extern size_t twirlPolarPixels;     // pixels of twirlPolar
extern int32_t* twirlOffsets;       // 360 x 256: buffer offset at angle a, distance k
extern int32_t* twirlAngleRows;     // 1440: (j mod 360) * 256
extern int32_t* twirlBend;          // 1024: turn in degrees at phase + radius

// Frees every table and restores the start values (tests).
void resetMixingTables();

// The multiplication table.
void InitializeTransparence();
// The saturation table and a zeroed progress buffer of pixelCount bytes.
void InitializeDisparitionSaturation(int pixelCount);
// All three of the above, allocating those not yet there, and refills them.
void InitializeMaskTransparence(int pixelCount);
// The polar, offset, angle-row and bend tables for a width x height screen.
void InitializeTwirl(int width, int height);

// out = T(A, weight) + T(B, 255 - weight) per colour byte, fourth byte 0 (weight 0 to 255;
// values outside are held at the nearer end).
void crossFade32(const uint8_t* a, const uint8_t* b, uint8_t* out, int weight, int pixelCount,
                 const uint8_t* table);
// One step of the dissolve from B to A; each pixel starts when its mask byte reaches 255.
// The mask is changed in place; the progress is kept in dissolveProgress.
void maskedDissolve32(const uint8_t* a, const uint8_t* b, uint8_t* mask, uint8_t* out, int pixelCount);
// Turns every pixel about the centre by twirlBend[phase + radius] degrees. out and source
// must be different buffers of the size the twirl tables were built for.
void twirl15(uint16_t* out, const uint16_t* source, const int32_t* polar, int phase, int pixelCount);
// Channel-wise average of two 15-bit pictures, rounded down; out may be a or b.
void halfBlend15(const uint16_t* a, const uint16_t* b, uint16_t* out, int pixelCount);

// 15-bit pixels to 32-bit ones (blue, green, red, 0; each channel times 8) and back.
void convert15To32(const uint16_t* source, uint8_t* out, int pixelCount);
void convert32To15(const uint8_t* source, uint16_t* out, int pixelCount);

// A pixel's place around the centre, as the twirl tables keep it: the distance truncated to
// whole pixels and the angle in whole degrees, 0 to 359, from the offset (dx, dy).
struct TwirlPolar {
  int32_t distance;
  int angle;
};
TwirlPolar twirlPolarOf(int dx, int dy);

}  // namespace vrk
