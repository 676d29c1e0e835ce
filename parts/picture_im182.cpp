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
#include "runtime/debug_overlay.h"
#include "runtime/music.h"
#include "video/fades.h"
#include "video/framebuffer.h"

namespace vrk {

PictureIm182State pictureIm182Part;

namespace {

// The background and overlay are kRingsPictureWidth wide and 240 rows high, wider than the screen,
// so they can scroll.
constexpr int kWidePicturePixels = kRingsPictureWidth * kScreenHeight;
// Each point holds x, y and z as three floats.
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

// Each mask clears the bits of a 5-bit channel that a shift would push into its neighbour. The
// pair forms repeat the mask in both halves, so two pixels are handled in one 32-bit word.
constexpr uint32_t kQuarterMask2 = 0x739C739C;  // two pixels: channels that survive >> 2
constexpr uint32_t kHalfMask2 = 0x7BDE7BDE;     // two pixels: channels that survive >> 1
constexpr uint16_t kQuarterMask = 0x739C;
constexpr uint16_t kHalfMask = 0x7BDE;

int clampChannel(int value) { return value < 0 ? 0 : (value > 31 ? 31 : value); }

// Each channel is held to 0..31 before packing; for example, a red of 38 becomes 31. The pixel is
// repeated in both halves of the word.
uint32_t colorPair(int red, int green, int blue) {
  const uint32_t pixel = static_cast<uint32_t>(clampChannel(red) << 10 | clampChannel(green) << 5 | clampChannel(blue));
  return pixel | pixel << 16;
}

// The ring's colour for a pulse in 0..1, per channel trunc((1 - p) A + p B) held to 0..31.
uint16_t mixRingColor(int ring, float pulse) {
  // Only the low pixel of the pair is used.
  const uint32_t a = pictureIm182Part.ringColorA[ring] & 0x7FFF;
  const uint32_t b = pictureIm182Part.ringColorB[ring] & 0x7FFF;
  uint16_t color = 0;
  // Shifts 10, 5 and 0 pick red, green and blue in turn. For example, a channel of 10 in A and 20
  // in B with a pulse of 0.5 gives 15.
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
  // Each ring turns at its own rate: ring 0 by 0.57 × angle, ring 9 by 0.3 × angle.
  const float alpha = angle * static_cast<float>(19 - ring) * 0.03f;
  const float ct = vmath::cos(angle), st = vmath::sin(angle);
  const float ca = vmath::cos(alpha), sa = vmath::sin(alpha);
  const float c = vmath::cos(alpha + angle), s = vmath::sin(alpha + angle);
  // The third row gives the depth that drawRings tests.
  return {{ct * c - sa * st * s, s * ca, s * ct * sa + c * st,
           -c * st * sa - ct * s, c * ca, c * ct * sa - st * s,
           -st * ca, -sa, ct * ca}};
}

}  // namespace

void ringsTick() {
  // The scroll grows by one per tick up to kRingsScrollEnd, and the rest of the tick waits until
  // it gets there.
  if (pictureIm182Part.ringsScroll < kRingsScrollEnd) pictureIm182Part.ringsScroll = pictureIm182Part.ringsScroll + 1;
  if (pictureIm182Part.ringsScroll != kRingsScrollEnd) return;
  pictureIm182Part.ringsAngle = pictureIm182Part.ringsAngle + kAngleStep;
  // ringsFocalX grows from 0 in steps of 1.5. It reaches 120 after 80 steps and stops at 129, the
  // first value not below 128. ringsFocalY then climbs by 1 while it is below 0.95 × 129 = 122.55,
  // so it stops at 123.
  if (pictureIm182Part.ringsFocalX < kFocalXEnd) pictureIm182Part.ringsFocalX = pictureIm182Part.ringsFocalX + kFocalXStep;
  if (pictureIm182Part.ringsFocalX >= kFocalYFrom && pictureIm182Part.ringsFocalY < kFocalYShare * pictureIm182Part.ringsFocalX) {
    pictureIm182Part.ringsFocalY = pictureIm182Part.ringsFocalY + 1.0f;
  }
}

void buildRings() {
  float* point = pictureIm182Part.ringsPoints;
  for (int b = 0; b < kRings; ++b) {
    // k picks one of five tints per ring. Outer rings get darker through the −b terms, and ring
    // 0's blue of 38 is held to 31.
    const int k = rand() % 5;
    pictureIm182Part.ringColorA[b] = colorPair(6 * k + 19 - b, 3 * k + 19 - b, 38 - 2 * b);
    const int k2 = rand() % 5;
    pictureIm182Part.ringColorB[b] = colorPair(7 * k2 + 19 - b, 4 * k2 + 19 - b, 19 - b);
    // thickness scales the z spread. depth in 0..254 maps to −1..about 0.98, so ring 0's points
    // lie within about ±4 of the disc.
    const float thickness = static_cast<float>(399 - b * b);
    for (int o = 0; o < kRingPoints; ++o, point += 3) {
      // Consecutive points step round the circle by 2π/1000 radians.
      const float phi = static_cast<float>(o) * 6.2831852f * 0.001f;
      const int spread = rand() % 255;
      // The radius is b + 2 plus up to 254 × (b + 1) / 512; ring 0 gets 2 to about 2.5.
      const float radius = static_cast<float>(b + 2) + static_cast<float>(spread * (b + 1)) * 0.5f / 256.0f;
      const int depth = rand() % 255;
      point[0] = vmath::cos(phi) * radius;
      point[1] = vmath::sin(phi) * radius;
      point[2] = thickness * (static_cast<float>(depth) / 128.0f - 1.0f) * 0.01f;
    }
  }
}

float ringsPulse(float angle) {
  // The pulse is capped at 1 but may go down to −2.2; drawRings treats a negative pulse as 0,
  // which gives colour A.
  const float pulse = vmath::sin(angle * 3.0f) * 2.2f;
  return pulse > 1.0f ? 1.0f : pulse;
}

void drawRingsPanorama(uint16_t* picture) {
  // While drawingSkipped is set, the picture is left as it was.
  if (drawingSkipped) return;
  int scroll = pictureIm182Part.ringsScroll;
  // The background window starts at column scroll and the overlay's at column 320 − scroll, so the
  // two slide in opposite directions.
  if (scroll < 0) scroll = 0;
  if (scroll > kRingsScrollEnd) scroll = kRingsScrollEnd;
  for (int y = 0; y < kScreenHeight; ++y) {
    uint16_t* row = picture + y * kScreenWidth;
    const size_t wideRow = size_t{kRingsPictureWidth} * y;
    std::memcpy(row, pictureIm182Part.ringsBackground + wideRow + scroll, kScreenWidth * sizeof(uint16_t));
    additiveSpan(row, pictureIm182Part.ringsOverlay + wideRow + (kScreenWidth - scroll), kScreenWidth);
  }
}

void drawRings(uint16_t* picture, float pulse) {
  if (drawingSkipped) return;
  const float angle = pictureIm182Part.ringsAngle;
  const float focalX = pictureIm182Part.ringsFocalX;
  const float focalY = pictureIm182Part.ringsFocalY;
  const float tone = pulse < 0.0f ? 0.0f : pulse;
  const float* point = pictureIm182Part.ringsPoints;
  for (int b = 0; b < kRings; ++b) {
    const Rotation r = ringRotation(angle, b);
    const uint16_t color = mixRingColor(b, tone);
    const uint16_t colorSpan[2] = {color, color};
    for (int o = 0; o < kRingPoints; ++o, point += 3) {
      const float x = point[0], y = point[1], z = point[2];
      // A point is moved to 15 units in front of the viewer. Points whose depth has its sign bit
      // set, −0 included, are skipped.
      const float depth = r.m[6] * x + r.m[7] * y + r.m[8] * z + kDiscDepth;
      if (std::signbit(depth)) continue;
      const float t = 1.0f / depth;
      // Coordinates are divided by depth for perspective. y is subtracted from the centre because
      // screen rows grow downward.
      const float screenX = t * (r.m[0] * x + r.m[1] * y + r.m[2] * z) * focalX + kCenterX;
      const float screenY = kCenterY - t * (r.m[3] * x + r.m[4] * y + r.m[5] * z) * focalY;
      // Only values that can round into the picture reach the conversion (this also drops
      // the infinities and NaNs of a point at depth 0).
      if (!(screenX > -1.0f && screenX < kScreenWidth && screenY > -1.0f && screenY < kScreenHeight)) continue;
      // Positions are rounded to the nearest pixel. The limits of 318 and 238 keep the 2×2 block
      // inside the picture.
      const long sx = std::lrint(screenX);
      const long sy = std::lrint(screenY);
      if (sx < 0 || sx > kLastPointColumn || sy < 0 || sy > kLastPointRow) continue;
      uint16_t* pixel = picture + sy * kScreenWidth + sx;
      // Two pixels on this row and the two below them receive the colour.
      additiveSpan(pixel, colorSpan, 2);
      additiveSpan(pixel + kScreenWidth, colorSpan, 2);
    }
  }
}

// Each channel becomes front/4 + back/2 + back/4. For example, front 20 and back 16 give 5 + 8 + 4
// = 17, so three quarters of the earlier frame remains as a trail.
void blendTrails(uint16_t* front, const uint16_t* back, int pixelCount) {
  if (drawingSkipped) return;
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
  // When pixelCount is odd, the last pixel is mixed on its own with the 16-bit masks.
  if (i < pixelCount) {
    const uint16_t half = static_cast<uint16_t>((back[i] & kHalfMask) >> 1);
    const uint16_t quarter = static_cast<uint16_t>((half & kHalfMask) >> 1);
    front[i] = static_cast<uint16_t>(((front[i] & kQuarterMask) >> 2) + half + quarter);
  }
}

void loadPictureIm182() {
  pictureIm182Part.ringsBackground = loadPicture15("datas\\ptclback.vpk", kWidePicturePixels);
  pictureIm182Part.ringsOverlay = loadPicture15("datas\\im182.vpk", kWidePicturePixels);
  // The points are not cleared; buildRings writes every one of them.
  pictureIm182Part.ringsPoints = static_cast<float*>(std::malloc(kPointFloats * sizeof(float)));
  if (!pictureIm182Part.ringsPoints) fatalError("malloc failure - ringsPoints\n");
  // Both pictures start black, so the first blend mixes against black.
  pictureIm182Part.ringsFrontPicture = allocatePicture15("malloc failure - ringsFrontPicture\n", true);
  pictureIm182Part.ringsBackPicture = allocatePicture15("malloc failure - ringsBackPicture\n", true);
  pictureIm182Part.ringsAngle = kStartAngle;
  pictureIm182Part.ringsFocalX = kStartFocalX;
  pictureIm182Part.ringsFocalY = kStartFocalY;
  buildRings();
}

void runPictureIm182() {
  // The loop points backBuffer at the ring pictures so that the fades, the overlay and
  // presentFrame act on them. The engine's buffer is restored on exit.
  uint16_t* const engineBackBuffer = backBuffer;
  tickHook = ringsTick;
  while (!escapeHeld()) {
    pollMusicStatus();
    const float pulse = ringsPulse(pictureIm182Part.ringsAngle);
    drawRingsPanorama(pictureIm182Part.ringsFrontPicture);
    // The rings are drawn only once the scroll has finished.
    if (pictureIm182Part.ringsScroll == kRingsScrollEnd) drawRings(pictureIm182Part.ringsFrontPicture, pulse);
    // After the previous swap, the back picture holds the frame shown last, so the mix leaves
    // trails.
    blendTrails(pictureIm182Part.ringsFrontPicture, pictureIm182Part.ringsBackPicture, kScreenPixels);
    // The picture drawn in the previous iteration is shown: the frame lags by one.
    std::swap(pictureIm182Part.ringsFrontPicture, pictureIm182Part.ringsBackPicture);
    backBuffer = pictureIm182Part.ringsFrontPicture;
    applyFades();
    if (backspaceHeld()) drawDebugOverlay();
    presentFrame();
    // ringsFadeStarted makes the closing fade start only once, at the first frame past row 100.
    if (musicRow > kFadeRow && !pictureIm182Part.ringsFadeStarted) {
      fadeOutToWhite(kClosingFadeSpeed);
      pictureIm182Part.ringsFadeStarted = 1;
    }
    // The part ends once the white fade has finished.
    if (pictureIm182Part.ringsFadeStarted && !fadeRunning(Fade::OutToWhite)) break;
  }
  backBuffer = engineBackBuffer;
}

void freePictureIm182() {
  freeBuffer(pictureIm182Part.ringsPoints);
  freeBuffer(pictureIm182Part.ringsFrontPicture);
  freeBuffer(pictureIm182Part.ringsBackPicture);
  freeBuffer(pictureIm182Part.ringsBackground);
  freeBuffer(pictureIm182Part.ringsOverlay);
}

void resetPictureIm182() {
  freePictureIm182();
  // The buffers are freed and nulled first, then every field returns to its default.
  pictureIm182Part = PictureIm182State{};
}

}  // namespace vrk
