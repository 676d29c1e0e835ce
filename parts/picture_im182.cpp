// Picture im182 and particle rings: the second part of the show.
#include "parts/picture_im182.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/errors.h"
#include "core/timer.h"
#include "core/vmath.h"
#include "effects/random.h"
#include "image/vpk.h"
#include "parts/part_framework.h"
#include "parts/show_parts.h"
#include "runtime/debug_overlay.h"
#include "runtime/music.h"
#include "video/fades.h"
#include "video/framebuffer.h"

namespace vrk {

uint16_t* ringsBackground = nullptr;
uint16_t* ringsOverlay = nullptr;
uint16_t* ringsFrontPicture = nullptr;
uint16_t* ringsBackPicture = nullptr;
float* ringsPoints = nullptr;
uint32_t ringColorA[kRings];
uint32_t ringColorB[kRings];
volatile float ringsAngle = 0.0f;
volatile float ringsFocalX = 0.0f;
volatile float ringsFocalY = 0.0f;
volatile int32_t ringsScroll = 0;
volatile int32_t ringsFadeStarted = 0;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kScreenPixels = kWidth * kHeight;
constexpr size_t kScreenBytes = kScreenPixels * 2;
constexpr size_t kWidePictureBytes = size_t{kRingsPictureWidth} * kHeight * 2;
constexpr size_t kPointFloats = size_t{kRings} * kRingPoints * 3;

constexpr float kStartAngle = 10.0f;
constexpr float kStartFocalX = 0.0f;
constexpr float kStartFocalY = 2.0f;
constexpr float kAngleStep = 0.005f;     // radians per tick once the pictures stopped
constexpr float kFocalXStep = 1.5f;      // while ringsFocalX is below kFocalXEnd
constexpr float kFocalXEnd = 128.0f;
constexpr float kFocalYFrom = 120.0f;    // ringsFocalY follows once ringsFocalX is here
constexpr float kFocalYShare = 0.95f;    // of ringsFocalX
constexpr float kDiscDepth = 15.0f;      // distance of the disc from the viewer
constexpr float kCenterX = 160.0f;
constexpr float kCenterY = 120.0f;
constexpr int kLastPointColumn = 318;    // a point covers its column and the next
constexpr int kLastPointRow = 238;
constexpr uint32_t kFadeRow = 100;       // rows above this start the closing fade
constexpr int kClosingFadeSpeed = 4;

constexpr uint32_t kQuarterMask2 = 0x739C739C;  // two pixels: channels that survive >> 2
constexpr uint32_t kHalfMask2 = 0x7BDE7BDE;     // two pixels: channels that survive >> 1
constexpr uint16_t kQuarterMask = 0x739C;
constexpr uint16_t kHalfMask = 0x7BDE;

int clampChannel(int value) { return value < 0 ? 0 : (value > 31 ? 31 : value); }

uint32_t colorPair(int red, int green, int blue) {
  const uint32_t pixel = static_cast<uint32_t>(clampChannel(red) << 10 | clampChannel(green) << 5 | clampChannel(blue));
  return pixel | pixel << 16;
}

// The ring's colour for a pulse in 0..1, per channel trunc((1 - p) A + p B) held to 0..31.
uint16_t mixRingColor(int ring, float pulse) {
  const uint32_t a = ringColorA[ring] & 0x7FFF;
  const uint32_t b = ringColorB[ring] & 0x7FFF;
  uint16_t color = 0;
  for (int shift = 10; shift >= 0; shift -= 5) {
    const float mixed = (1.0f - pulse) * static_cast<float>((a >> shift) & 31) +
                        pulse * static_cast<float>((b >> shift) & 31);
    const float held = mixed < 0.0f ? 0.0f : (mixed > 31.0f ? 31.0f : mixed);
    color = static_cast<uint16_t>(color | static_cast<int>(held) << shift);
  }
  return color;
}

// Rows of the rotation applied to (x, y, z) of a ring's points.
struct Rotation {
  float m[9];
};

Rotation ringRotation(float angle, int ring) {
  const float alpha = angle * static_cast<float>(19 - ring) * 0.03f;
  const float ct = vmath::cos(angle), st = vmath::sin(angle);
  const float ca = vmath::cos(alpha), sa = vmath::sin(alpha);
  const float c = vmath::cos(alpha + angle), s = vmath::sin(alpha + angle);
  return {{ct * c - sa * st * s, s * ca, s * ct * sa + c * st,
           -c * st * sa - ct * s, c * ca, c * ct * sa - st * s,
           -st * ca, -sa, ct * ca}};
}

void freeBuffer(auto*& buffer) {
  std::free(buffer);
  buffer = nullptr;
}

uint16_t* allocateClearedPicture(const char* failure) {
  auto* picture = static_cast<uint16_t*>(std::calloc(kScreenPixels, sizeof(uint16_t)));
  if (!picture) fatalError(failure);
  return picture;
}

}  // namespace

void ringsTick() {
  if (ringsScroll < kRingsScrollEnd) ringsScroll = ringsScroll + 1;
  if (ringsScroll != kRingsScrollEnd) return;
  ringsAngle = ringsAngle + kAngleStep;
  if (ringsFocalX < kFocalXEnd) ringsFocalX = ringsFocalX + kFocalXStep;
  if (ringsFocalX >= kFocalYFrom && ringsFocalY < kFocalYShare * ringsFocalX) ringsFocalY = ringsFocalY + 1.0f;
}

void buildRings() {
  float* point = ringsPoints;
  for (int b = 0; b < kRings; ++b) {
    const int k = rand() % 5;
    ringColorA[b] = colorPair(6 * k + 19 - b, 3 * k + 19 - b, 38 - 2 * b);
    const int k2 = rand() % 5;
    ringColorB[b] = colorPair(7 * k2 + 19 - b, 4 * k2 + 19 - b, 19 - b);
    const float thickness = static_cast<float>(399 - b * b);
    for (int o = 0; o < kRingPoints; ++o, point += 3) {
      const float phi = static_cast<float>(o) * 6.2831852f * 0.001f;
      const int spread = rand() % 255;
      const float radius = static_cast<float>(b + 2) + static_cast<float>(spread * (b + 1)) * 0.5f / 256.0f;
      const int depth = rand() % 255;
      point[0] = vmath::cos(phi) * radius;
      point[1] = vmath::sin(phi) * radius;
      point[2] = thickness * (static_cast<float>(depth) / 128.0f - 1.0f) * 0.01f;
    }
  }
}

float ringsPulse(float angle) {
  const float pulse = vmath::sin(angle * 3.0f) * 2.2f;
  return pulse > 1.0f ? 1.0f : pulse;
}

void drawRingsPanorama(uint16_t* picture) {
  int scroll = ringsScroll;
  if (scroll < 0) scroll = 0;
  if (scroll > kRingsScrollEnd) scroll = kRingsScrollEnd;
  for (int y = 0; y < kHeight; ++y) {
    uint16_t* row = picture + y * kWidth;
    const size_t wideRow = size_t{kRingsPictureWidth} * y;
    std::memcpy(row, ringsBackground + wideRow + scroll, kWidth * sizeof(uint16_t));
    additiveSpan(row, ringsOverlay + wideRow + (kWidth - scroll), kWidth);
  }
}

void drawRings(uint16_t* picture, float pulse) {
  const float angle = ringsAngle;
  const float focalX = ringsFocalX;
  const float focalY = ringsFocalY;
  const float tone = pulse < 0.0f ? 0.0f : pulse;
  const float* point = ringsPoints;
  for (int b = 0; b < kRings; ++b) {
    const Rotation r = ringRotation(angle, b);
    const uint16_t color = mixRingColor(b, tone);
    const uint16_t colorSpan[2] = {color, color};
    for (int o = 0; o < kRingPoints; ++o, point += 3) {
      const float x = point[0], y = point[1], z = point[2];
      const float depth = r.m[6] * x + r.m[7] * y + r.m[8] * z + kDiscDepth;
      if (std::signbit(depth)) continue;
      const float t = 1.0f / depth;
      const float screenX = t * (r.m[0] * x + r.m[1] * y + r.m[2] * z) * focalX + kCenterX;
      const float screenY = kCenterY - t * (r.m[3] * x + r.m[4] * y + r.m[5] * z) * focalY;
      // Only values that can round into the picture reach the conversion (this also drops
      // the infinities and NaNs of a point at depth 0).
      if (!(screenX > -1.0f && screenX < kWidth && screenY > -1.0f && screenY < kHeight)) continue;
      const long sx = std::lrint(screenX);
      const long sy = std::lrint(screenY);
      if (sx < 0 || sx > kLastPointColumn || sy < 0 || sy > kLastPointRow) continue;
      uint16_t* pixel = picture + sy * kWidth + sx;
      additiveSpan(pixel, colorSpan, 2);
      additiveSpan(pixel + kWidth, colorSpan, 2);
    }
  }
}

void blendTrails(uint16_t* front, const uint16_t* back, int pixelCount) {
  int i = 0;
  for (; i + 1 < pixelCount; i += 2) {
    const uint32_t f = front[i] | static_cast<uint32_t>(front[i + 1]) << 16;
    const uint32_t b = back[i] | static_cast<uint32_t>(back[i + 1]) << 16;
    const uint32_t half = (b & kHalfMask2) >> 1;
    const uint32_t quarter = (half & kHalfMask2) >> 1;
    const uint32_t mixed = ((f & kQuarterMask2) >> 2) + half + quarter;
    front[i] = static_cast<uint16_t>(mixed);
    front[i + 1] = static_cast<uint16_t>(mixed >> 16);
  }
  if (i < pixelCount) {
    const uint16_t half = static_cast<uint16_t>((back[i] & kHalfMask) >> 1);
    const uint16_t quarter = static_cast<uint16_t>((half & kHalfMask) >> 1);
    front[i] = static_cast<uint16_t>(((front[i] & kQuarterMask) >> 2) + half + quarter);
  }
}

void loadPictureIm182() {
  vrk_loadPackedRaw_15bpp(&ringsBackground, "datas\\ptclback.vpk", kWidePictureBytes);
  vrk_loadPackedRaw_15bpp(&ringsOverlay, "datas\\im182.vpk", kWidePictureBytes);
  ringsPoints = static_cast<float*>(std::malloc(kPointFloats * sizeof(float)));
  if (!ringsPoints) fatalError("malloc failure - ringsPoints\n");
  ringsFrontPicture = allocateClearedPicture("malloc failure - ringsFrontPicture\n");
  ringsBackPicture = allocateClearedPicture("malloc failure - ringsBackPicture\n");
  ringsAngle = kStartAngle;
  ringsFocalX = kStartFocalX;
  ringsFocalY = kStartFocalY;
  buildRings();
}

void runPictureIm182() {
  uint16_t* const engineBackBuffer = backBuffer;
  tickHook = ringsTick;
  while (!escapeHeld()) {
    pollMusicStatus();
    const float pulse = ringsPulse(ringsAngle);
    drawRingsPanorama(ringsFrontPicture);
    if (ringsScroll == kRingsScrollEnd) drawRings(ringsFrontPicture, pulse);
    blendTrails(ringsFrontPicture, ringsBackPicture, kScreenPixels);
    // The picture drawn in the previous iteration is shown: the frame lags by one.
    std::swap(ringsFrontPicture, ringsBackPicture);
    backBuffer = ringsFrontPicture;
    applyFades();
    if (backspaceHeld()) drawDebugOverlay();
    presentFrame();
    if (musicRow > kFadeRow && !ringsFadeStarted) {
      fadeOutToWhite(kClosingFadeSpeed);
      ringsFadeStarted = 1;
    }
    if (ringsFadeStarted && !fadeRunning(1)) break;
  }
  backBuffer = engineBackBuffer;
}

void freePictureIm182() {
  freeBuffer(ringsPoints);
  freeBuffer(ringsFrontPicture);
  freeBuffer(ringsBackPicture);
  freeBuffer(ringsBackground);
  freeBuffer(ringsOverlay);
}

void resetPictureIm182() {
  freePictureIm182();
  for (int b = 0; b < kRings; ++b) ringColorA[b] = ringColorB[b] = 0;
  ringsAngle = 0.0f;
  ringsFocalX = 0.0f;
  ringsFocalY = 0.0f;
  ringsScroll = 0;
  ringsFadeStarted = 0;
}

}  // namespace vrk
