// Layered displacement maps and their oscillators.
#include "effects/displacement.h"

#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/errors.h"
#include "effects/fpu_math.h"
#include "image/vpk.h"
#include "video/framebuffer.h"

namespace vrk {

// Counters 2k and 2k + 1 drive the x and y offset of layer k through computeOffsets.
int32_t oscillatorCounters[kOscillators] = {};
int32_t layerOffsetX[kLayerOffsets] = {};
int32_t layerOffsetY[kLayerOffsets] = {};

namespace {
// Counter i advances by entry i on every tick of advanceOscillators.
constexpr int32_t kOscillatorSpeeds[kOscillators] = {1, 2, 2, 1, 2, 1, 2, 1};  // degrees per tick
// The wrapped sum indexes the 65536 pixels of the 256x256 source directly.
constexpr uint32_t kSourceMask = 0xFFFF;  // the source picture is 256x256
}  // namespace

void resetOscillators() {
  for (int32_t& c : oscillatorCounters) c = 0;
  for (int k = 0; k < kLayerOffsets; ++k) layerOffsetX[k] = layerOffsetY[k] = 0;
}

// The counters grow without bound. As floats they stay exact only up to 2^24 degrees.
void advanceOscillators(int32_t& phase) {
  for (int i = 0; i < kOscillators; ++i) oscillatorCounters[i] += kOscillatorSpeeds[i];
  phase += 1;
}

// Example with kHeadAmplitudes, k = 0 and counter 0 at 90 degrees: sin is 1, so layerOffsetX[0] =
// 70 + 156 = 226.
void computeOffsets(const OffsetAmplitudes& amplitudes) {
  for (int k = 0; k < kLayerOffsets; ++k) {
    const float sx = scaledSinDegrees(static_cast<float>(amplitudes.amplitudeX[k]),
                                      static_cast<float>(oscillatorCounters[2 * k]));
    const float cy = scaledCosDegrees(static_cast<float>(amplitudes.amplitudeY[k]),
                                      static_cast<float>(oscillatorCounters[2 * k + 1]));
    // The conversion to int truncates toward zero, so a value of -0.7 becomes 0.
    layerOffsetX[k] = static_cast<int32_t>(sx + static_cast<float>(amplitudes.centreX));
    layerOffsetY[k] = static_cast<int32_t>(cy + static_cast<float>(amplitudes.centreY));
  }
}

namespace {

// offsetX is added to the screen row y (0..239) to give the map column, so it may reach 512 - 240
// = 272. offsetY is added to the screen column x (0..319), so it may reach 512 - 320 = 192.
void checkLayerOffsets(const Layer* layers, int layerCount) {
  for (int k = 0; k < layerCount; ++k) {
    if (layers[k].offsetX < 0 || layers[k].offsetX > kMapSide - kLayerHeight || layers[k].offsetY < 0 ||
        layers[k].offsetY > kMapSide - kLayerWidth) {
      fatalErrorf("drawLayers - layer %d offset (%d, %d) outside its map\n", k, layers[k].offsetX, layers[k].offsetY);
    }
  }
}

}  // namespace

// Uses the same transposed map indexing as drawLayers, column * 512 + row, but walks pixel by
// pixel with x in the outer loop, so destination is written column by column.
void drawLayersPlain(const Layer* layers, int layerCount, int32_t phase, const uint16_t* source,
                     uint16_t* destination) {
  checkLayerOffsets(layers, layerCount);
  for (int x = 0; x < kLayerWidth; ++x) {
    for (int y = 0; y < kLayerHeight; ++y) {
      // The sum is taken in 32 bits and masked only at the end. This gives the same low 16 bits as
      // the 16-bit lanes of drawLayers.
      uint32_t sum = static_cast<uint32_t>(phase);
      for (int k = 0; k < layerCount; ++k) {
        const int row = layers[k].offsetY + x;
        const int column = layers[k].offsetX + y;
        sum += layers[k].map[column * kMapSide + row];
      }
      destination[y * kLayerWidth + x] = source[sum & kSourceMask];
    }
  }
}

namespace {

// sum[x] += entries[x] for the columns of a screen row, in 16 bits, eight lanes at a time.
void addRowEntries(uint16_t* sum, const DisplacementEntry* entries) {
  // 320 columns make exactly 40 groups of eight lanes, so no tail loop is needed.
  static_assert(kLayerWidth % 8 == 0);
#if defined(__SSE2__)
  for (int x = 0; x < kLayerWidth; x += 8) {
    // The aligned load needs sum on a 16-byte boundary, which the caller's alignas(16) provides.
    // The entries start at arbitrary offsets, so they are loaded unaligned.
    const __m128i s = _mm_load_si128(reinterpret_cast<const __m128i*>(sum + x));
    const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entries + x));
    // _mm_add_epi16 wraps each lane modulo 65536, just like the scalar loop below.
    _mm_store_si128(reinterpret_cast<__m128i*>(sum + x), _mm_add_epi16(s, e));
  }
#else
  for (int x = 0; x < kLayerWidth; ++x) sum[x] = static_cast<uint16_t>(sum[x] + entries[x]);
#endif
}

}  // namespace

void drawLayers(const Layer* layers, int layerCount, int32_t phase, const uint16_t* source, uint16_t* destination) {
  // The offsets are checked before the drawingSkipped test, so a bad offset is fatal even on a
  // skipped frame.
  checkLayerOffsets(layers, layerCount);
  if (drawingSkipped) return;
  for (int y = 0; y < kLayerHeight; ++y) {
    // The sums of one screen row: consecutive entries of each map, added lane by lane in
    // 16 bits (the sum is taken mod 65536 anyway).
    alignas(16) uint16_t sum[kLayerWidth];
    // Only the low 16 bits of phase survive here, which matches the final mask of the plain loop.
    for (uint16_t& s : sum) s = static_cast<uint16_t>(phase);
    for (int k = 0; k < layerCount; ++k) {
      // Thanks to the transposed layout, the 320 entries for x = 0..319 lie consecutively from
      // (offsetX + y) * 512 + offsetY.
      addRowEntries(sum, layers[k].map + (layers[k].offsetX + y) * kMapSide + layers[k].offsetY);
    }
    uint16_t* row = destination + y * kLayerWidth;
    // Each 16-bit sum is already below 65536, so no mask is needed.
    for (int x = 0; x < kLayerWidth; ++x) row[x] = source[sum[x]];
  }
}

void prepareDisplacementMap(const uint32_t* packed, DisplacementEntry* prepared) {
  for (int r = 0; r < kMapSide; ++r) {
    // Transposes the map and keeps only the low 16 bits of each packed value.
    for (int c = 0; c < kMapSide; ++c) prepared[c * kMapSide + r] = static_cast<DisplacementEntry>(packed[r * kMapSide + c]);
  }
}

DisplacementEntry* buildDisplacementMap(std::string_view uFileName, std::string_view vFileName,
                                        std::string_view bufferName) {
  // The output buffer is allocated before the pictures are loaded, so the catch block below must
  // free it.
  auto* map = static_cast<DisplacementEntry*>(std::malloc(kMapEntries * sizeof(DisplacementEntry)));
  if (!map) fatalErrorf("malloc failure - %.*s\n", static_cast<int>(bufferName.size()), bufferName.data());
  uint8_t* palette = nullptr;
  uint8_t* u = nullptr;
  uint8_t* v = nullptr;
  // If a load throws, the buffers held so far are freed and the exception is passed on.
  try {
    vrk_loadPackedRaw_8bpp(&palette, &u, uFileName, kMapEntries);
    std::free(palette);
    // Resetting palette to null keeps the free in the second load's path from acting on an already
    // freed pointer.
    palette = nullptr;
    vrk_loadPackedRaw_8bpp(&palette, &v, vFileName, kMapEntries);
    std::free(palette);
  } catch (...) {
    std::free(u);
    std::free(map);
    throw;
  }
  for (int r = 0; r < kMapSide; ++r) {
    for (int c = 0; c < kMapSide; ++c) {
      const int i = r * kMapSide + c;
      // u supplies the low byte and v the high byte, stored transposed. For example, r = 1, c = 2
      // reads i = 514 and stores at 2 * 512 + 1 = 1025.
      map[c * kMapSide + r] = static_cast<DisplacementEntry>(u[i] + v[i] * 256);
    }
  }
  std::free(u);
  std::free(v);
  return map;
}

}  // namespace vrk
