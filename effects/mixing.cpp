// Picture mixing tables and effects.
#include "effects/mixing.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "core/vmath.h"
#include "effects/fpu_math.h"
#include "video/framebuffer.h"

namespace vrk {

// Entry i * 256 + j is i * j / 256, value i scaled by weight j. For example, i = 200 and j = 128
// give 100.
uint8_t* transparencyTable = nullptr;
// Entries above 255 clamp to 255, so a byte plus a step can be looked up without any overflow
// test.
uint8_t* saturationTable = nullptr;
// Per-pixel blend weight of maskedDissolve32, dissolveProgressSize bytes long.
uint8_t* dissolveProgress = nullptr;
size_t dissolveProgressSize = 0;
// Two int32 per screen pixel: the distance from the screen centre and the angle in degrees.
int32_t* twirlPolar = nullptr;
size_t twirlPolarPixels = 0;
int32_t* twirlOffsets = nullptr;
// Maps a bent angle to the start of its row in twirlOffsets, wrapping modulo kTwirlAngles.
int32_t* twirlAngleRows = nullptr;
int32_t* twirlBend = nullptr;

namespace {

constexpr int kTransparencyEntries = 256 * 256;
constexpr int kSaturationEntries = 512;
constexpr uint8_t kDissolveStep = 12;  // progress and mask gain per dissolve step
// After a shift right by one, each channel's top bit holds the low bit of the channel above.
// Clearing it stops that bit leaking, and two halves of at most 15 sum to 30, so no carry crosses
// a channel.
constexpr uint32_t kHalfMask2 = 0x3DEF3DEFu;  // each channel without its top bit, two pixels
constexpr uint16_t kHalfMask = 0x3DEF;
constexpr float kTwirlBendAmplitude = 64.0f;

void fillTransparency() {
  for (int i = 0; i < 256; ++i) {
    for (int j = 0; j < 256; ++j) transparencyTable[i * 256 + j] = static_cast<uint8_t>(i * j / 256);
  }
}

void fillSaturation() {
  for (int i = 0; i < kSaturationEntries; ++i) saturationTable[i] = static_cast<uint8_t>(i < 256 ? i : 255);
}

// Allocates into slot unless it already holds a buffer; false on failure.
template <typename T>
bool ensureAllocated(T*& slot, size_t count) {
  // An existing buffer is kept whatever count is asked for. A zero count requests one byte,
  // because malloc(0) may return null and would read as failure.
  if (!slot) slot = static_cast<T*>(std::malloc(count ? count * sizeof(T) : 1));
  return slot != nullptr;
}

// The progress buffer for pixelCount pixels (a different count replaces it).
bool ensureProgress(int pixelCount) {
  const size_t size = pixelCount > 0 ? static_cast<size_t>(pixelCount) : 0;
  // Only a change in pixel count replaces the buffer; the same count reuses it.
  if (dissolveProgress && dissolveProgressSize != size) {
    std::free(dissolveProgress);
    dissolveProgress = nullptr;
  }
  if (!ensureAllocated(dissolveProgress, size)) return false;
  dissolveProgressSize = size;
  // Progress is cleared on every initialisation, so each call restarts any dissolve from zero.
  std::memset(dissolveProgress, 0, size);
  return true;
}

// Computes x * weight / 256 + y * (255 - weight) / 256, each term floored. For example, x = 200, y
// = 100 and weight 128 give 100 + 49 = 149. Weight 255 yields at most 254 from x alone.
inline uint8_t mixBytes(const uint8_t* table, uint8_t x, uint8_t y, uint8_t weight) {
  return static_cast<uint8_t>(table[x * 256 + weight] + table[y * 256 + (255 - weight)]);
}

}  // namespace

// After this, the next Initialize call allocates every table afresh.
void resetMixingTables() {
  std::free(transparencyTable);
  std::free(saturationTable);
  std::free(dissolveProgress);
  std::free(twirlPolar);
  std::free(twirlOffsets);
  std::free(twirlAngleRows);
  std::free(twirlBend);
  transparencyTable = saturationTable = dissolveProgress = nullptr;
  twirlPolar = twirlOffsets = twirlAngleRows = twirlBend = nullptr;
  dissolveProgressSize = 0;
  twirlPolarPixels = 0;
}

void InitializeTransparence() {
  if (!ensureAllocated(transparencyTable, kTransparencyEntries)) fatalError("Init failure - InitializeTransparence\n");
  fillTransparency();
}

void InitializeDisparitionSaturation(int pixelCount) {
  if (!ensureAllocated(saturationTable, kSaturationEntries) || !ensureProgress(pixelCount)) {
    fatalError("Init failure - InitializeDisparitionSaturation\n");
  }
  fillSaturation();
}

// Allocates both tables itself, so it works whether or not InitializeTransparence ran first.
void InitializeMaskTransparence(int pixelCount) {
  if (!ensureAllocated(transparencyTable, kTransparencyEntries) ||
      !ensureAllocated(saturationTable, kSaturationEntries) || !ensureProgress(pixelCount)) {
    fatalError("Init failure - InitializeMaskTransparence\n");
  }
  fillTransparency();
  fillSaturation();
}

// The radius is truncated and the atan2 angle in degrees is truncated toward zero, then shifted up
// by 360 when negative. For example, dx = -3 and dy = -4 give radius 5 and -126.87 degrees, stored
// as 234.
TwirlPolar twirlPolarOf(int dx, int dy) {
  const float radius = std::sqrt(static_cast<float>(dx * dx + dy * dy));
  const float degrees = radiansToDegrees(vmath::atan2(static_cast<double>(dy), static_cast<double>(dx)));
  int angle = static_cast<int>(degrees);
  if (angle < 0) angle += 360;
  return {static_cast<int32_t>(radius), angle};
}

void InitializeTwirl(int width, int height) {
  const size_t pixels = width > 0 && height > 0 ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
  // Only twirlPolar depends on the screen size; the other three tables have fixed sizes.
  if (twirlPolar && twirlPolarPixels != pixels) {
    std::free(twirlPolar);
    twirlPolar = nullptr;
  }
  if (!ensureAllocated(twirlPolar, pixels * 2) ||
      !ensureAllocated(twirlOffsets, static_cast<size_t>(kTwirlAngles) * kTwirlRadii) ||
      !ensureAllocated(twirlAngleRows, kTwirlAngleRows) || !ensureAllocated(twirlBend, kTwirlBendEntries)) {
    fatalError("Init failure - InitializeTwirl\n");
  }
  twirlPolarPixels = pixels;
  // A zero pixel count still allocates one byte but is then rejected.
  if (pixels == 0) fatalError("Init failure - InitializeTwirl\n");

  const int halfW = width / 2, halfH = height / 2;
  int32_t* polar = twirlPolar;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const TwirlPolar place = twirlPolarOf(column - halfW, row - halfH);
      *polar++ = place.distance;
      *polar++ = place.angle;
    }
  }

  // Offsets are taken modulo the picture in 64 bits so that any screen size stays in range.
  const int64_t e = static_cast<int64_t>(pixels);
  // Entry (a, k) is the pixel k steps from the centre at a degrees. For example, with 320x240 (e =
  // 76800), k = 10 and a = 90: 3200 + 0 + 38400 + 160 + 76800 = 118560, which mod 76800 is 41760,
  // that is row 130, column 160.
  for (int a = 0; a < kTwirlAngles; ++a) {
    for (int k = 0; k < kTwirlRadii; ++k) {
      const int64_t sy = static_cast<int64_t>(scaledSinDegrees(static_cast<float>(k), static_cast<float>(a)));
      const int64_t sx = static_cast<int64_t>(scaledCosDegrees(static_cast<float>(k), static_cast<float>(a)));
      const int64_t offset = width * sy + sx + e / 2 + halfW + e;
      // The double modulo makes the result lie in [0, e) even when offset is negative.
      twirlOffsets[a * kTwirlRadii + k] = static_cast<int32_t>(((offset % e) + e) % e);
    }
  }
  for (int j = 0; j < kTwirlAngleRows; ++j) twirlAngleRows[j] = (j % kTwirlAngles) * kTwirlRadii;
  // The bend is 64 - 64 sin(j degrees): 64 at j = 0, 0 at 90 and 128 at 270. It is 0 from
  // kTwirlBendEnd on.
  for (int j = 0; j < kTwirlBendEntries; ++j) {
    twirlBend[j] = j < kTwirlBendEnd
                       ? 64 - static_cast<int32_t>(scaledSinDegrees(kTwirlBendAmplitude, static_cast<float>(j)))
                       : 0;
  }
}

// Each colour byte becomes table-mixed a at weight w plus b at 255 - w, with weight clamped to
// 0..255. The fourth byte is zeroed.
void crossFade32(const uint8_t* a, const uint8_t* b, uint8_t* out, int weight, int pixelCount,
                 const uint8_t* table) {
  if (drawingSkipped) return;
  const uint8_t w = static_cast<uint8_t>(weight < 0 ? 0 : (weight > 255 ? 255 : weight));
  for (int i = 0; i < pixelCount; ++i, a += 4, b += 4, out += 4) {
    out[0] = mixBytes(table, a[0], b[0], w);
    out[1] = mixBytes(table, a[1], b[1], w);
    out[2] = mixBytes(table, a[2], b[2], w);
    out[3] = 0;
  }
}

// There are three passes. Pixels whose mask is already 255 advance their progress by 12, then
// every mask below 255 rises by 12, then each pixel is blended from b toward a by its progress.
// For example, a mask of 240 reaches 255 on the second call and starts progressing on the third.
void maskedDissolve32(const uint8_t* a, const uint8_t* b, uint8_t* mask, uint8_t* out, int pixelCount) {
  if (drawingSkipped) return;
  if (pixelCount < 0 || static_cast<size_t>(pixelCount) > dissolveProgressSize) {
    fatalError("maskedDissolve32 - more pixels than the dissolve progress buffer\n");
  }
  uint8_t* progress = dissolveProgress;
  for (int i = 0; i < pixelCount; ++i) {
    // progress + 12 is at most 266, still inside the 512-entry saturation table.
    if (mask[i] == 255 && progress[i] < 255) progress[i] = saturationTable[progress[i] + kDissolveStep];
  }
  for (int i = 0; i < pixelCount; ++i) {
    if (mask[i] < 255) mask[i] = saturationTable[mask[i] + kDissolveStep];
  }
  for (int i = 0; i < pixelCount; ++i, a += 4, b += 4, out += 4) {
    const uint8_t t = progress[i];
    out[0] = mixBytes(transparencyTable, a[0], b[0], t);
    out[1] = mixBytes(transparencyTable, a[1], b[1], t);
    out[2] = mixBytes(transparencyTable, a[2], b[2], t);
    out[3] = 0;
  }
}

void twirl15(uint16_t* out, const uint16_t* source, const int32_t* polar, int phase, int pixelCount) {
  if (drawingSkipped) return;
  if (pixelCount < 0 || static_cast<size_t>(pixelCount) > twirlPolarPixels) {
    fatalError("twirl15 - more pixels than the twirl tables\n");
  }
  // Bend entries from 824 on are zero, so holding the index at the last entry changes
  // nothing for the show's phases and keeps any other phase inside the table.
  const int start = phase < 0 ? 0 : (phase > kTwirlBendEntries - 1 ? kTwirlBendEntries - 1 : phase);
  for (int i = 0; i < pixelCount; ++i) {
    const int32_t radius = polar[2 * i];
    const int32_t angle = polar[2 * i + 1];
    // Bend entry j applies at radius j - phase, so a growing phase moves each bend feature toward
    // the centre.
    const int32_t bendIndex = start + radius < kTwirlBendEntries ? start + radius : kTwirlBendEntries - 1;
    // Pixels beyond the last radius reuse the outermost ring's offsets.
    const int32_t radiusIndex = radius < kTwirlRadii ? radius : kTwirlRadii - 1;
    out[i] = source[twirlOffsets[twirlAngleRows[angle + twirlBend[bendIndex]] + radiusIndex]];
  }
}

void halfBlend15(const uint16_t* a, const uint16_t* b, uint16_t* out, int pixelCount) {
  if (drawingSkipped) return;
  int i = 0;
  // Two pixels are handled per 32-bit word, and the mask covers both halves. For example, channels
  // of 31 and 31 give 15 + 15 = 30.
  for (; i + 1 < pixelCount; i += 2) {
    const uint32_t pa = a[i] | static_cast<uint32_t>(a[i + 1]) << 16;
    const uint32_t pb = b[i] | static_cast<uint32_t>(b[i + 1]) << 16;
    const uint32_t mixed = ((pa >> 1) & kHalfMask2) + ((pb >> 1) & kHalfMask2);
    out[i] = static_cast<uint16_t>(mixed);
    out[i + 1] = static_cast<uint16_t>(mixed >> 16);
  }
  // An odd final pixel is blended alone with the 16-bit mask.
  if (i < pixelCount) out[i] = static_cast<uint16_t>(((a[i] >> 1) & kHalfMask) + ((b[i] >> 1) & kHalfMask));
}

void convert15To32(const uint16_t* source, uint8_t* out, int pixelCount) {
  if (drawingSkipped) return;
  for (int i = 0; i < pixelCount; ++i, out += 4) {
    const uint16_t p = source[i];
    // Each 5-bit channel is shifted into the top of its byte, so 31 becomes 248 and the low three
    // bits are 0.
    out[0] = static_cast<uint8_t>((p & 31) << 3);
    out[1] = static_cast<uint8_t>(((p >> 5) & 31) << 3);
    out[2] = static_cast<uint8_t>(((p >> 10) & 31) << 3);
    out[3] = 0;
  }
}

void convert32To15(const uint8_t* source, uint16_t* out, int pixelCount) {
  if (drawingSkipped) return;
  for (int i = 0; i < pixelCount; ++i, source += 4) {
    // Drops the low three bits of each byte, so a pixel from convert15To32 converts back exactly.
    out[i] = static_cast<uint16_t>((source[2] >> 3) << 10 | (source[1] >> 3) << 5 | (source[0] >> 3));
  }
}

}  // namespace vrk
