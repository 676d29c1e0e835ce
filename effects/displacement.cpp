// Layered displacement maps and their oscillators.
#include "effects/displacement.h"

#include <cstdlib>

#include "core/errors.h"
#include "effects/fpu_math.h"
#include "image/vpk.h"
#include "video/framebuffer.h"

namespace vrk {

int32_t oscillatorCounters[kOscillators] = {};
int32_t layerOffsetX[kLayerOffsets] = {};
int32_t layerOffsetY[kLayerOffsets] = {};

namespace {
constexpr int32_t kOscillatorSpeeds[kOscillators] = {1, 2, 2, 1, 2, 1, 2, 1};  // degrees per tick
constexpr uint32_t kSourceMask = 0xFFFF;  // the source picture is 256x256
}  // namespace

void resetOscillators() {
  for (int32_t& c : oscillatorCounters) c = 0;
  for (int k = 0; k < kLayerOffsets; ++k) layerOffsetX[k] = layerOffsetY[k] = 0;
}

void advanceOscillators(int32_t& phase) {
  for (int i = 0; i < kOscillators; ++i) oscillatorCounters[i] += kOscillatorSpeeds[i];
  phase += 1;
}

void computeOffsets(const OffsetAmplitudes& amplitudes) {
  for (int k = 0; k < kLayerOffsets; ++k) {
    const float sx = scaledSinDegrees(static_cast<float>(amplitudes.amplitudeX[k]),
                                      static_cast<float>(oscillatorCounters[2 * k]));
    const float cy = scaledCosDegrees(static_cast<float>(amplitudes.amplitudeY[k]),
                                      static_cast<float>(oscillatorCounters[2 * k + 1]));
    layerOffsetX[k] = static_cast<int32_t>(sx + static_cast<float>(amplitudes.centreX));
    layerOffsetY[k] = static_cast<int32_t>(cy + static_cast<float>(amplitudes.centreY));
  }
}

namespace {

void checkLayerOffsets(const Layer* layers, int layerCount) {
  for (int k = 0; k < layerCount; ++k) {
    if (layers[k].offsetX < 0 || layers[k].offsetX > kMapSide - kLayerHeight || layers[k].offsetY < 0 ||
        layers[k].offsetY > kMapSide - kLayerWidth) {
      fatalErrorf("drawLayers - layer %d offset (%d, %d) outside its map\n", k, layers[k].offsetX, layers[k].offsetY);
    }
  }
}

// Square tiles of the picture: a tile's map reads and picture writes stay in the cache.
constexpr int kTile = 16;
static_assert(kLayerWidth % kTile == 0 && kLayerHeight % kTile == 0);

}  // namespace

void drawLayersPlain(const Layer* layers, int layerCount, int32_t phase, const uint16_t* source,
                     uint16_t* destination) {
  checkLayerOffsets(layers, layerCount);
  for (int x = 0; x < kLayerWidth; ++x) {
    for (int y = 0; y < kLayerHeight; ++y) {
      uint32_t sum = static_cast<uint32_t>(phase);
      for (int k = 0; k < layerCount; ++k) {
        sum += layers[k].map[(layers[k].offsetY + x) * kMapSide + layers[k].offsetX + y];
      }
      destination[y * kLayerWidth + x] = source[sum & kSourceMask];
    }
  }
}

void drawLayers(const Layer* layers, int layerCount, int32_t phase, const uint16_t* source, uint16_t* destination) {
  checkLayerOffsets(layers, layerCount);
  if (drawingSkipped) return;
  for (int x0 = 0; x0 < kLayerWidth; x0 += kTile) {
    for (int y0 = 0; y0 < kLayerHeight; y0 += kTile) {
      for (int x = x0; x < x0 + kTile; ++x) {
        // The sums of a column piece: consecutive map entries, added lane by lane.
        uint32_t sum[kTile];
        for (uint32_t& s : sum) s = static_cast<uint32_t>(phase);
        for (int k = 0; k < layerCount; ++k) {
          const uint32_t* entries = layers[k].map + (layers[k].offsetY + x) * kMapSide + layers[k].offsetX + y0;
          for (int j = 0; j < kTile; ++j) sum[j] += entries[j];
        }
        for (int j = 0; j < kTile; ++j) destination[(y0 + j) * kLayerWidth + x] = source[sum[j] & kSourceMask];
      }
    }
  }
}

uint32_t* buildDisplacementMap(std::string_view uFileName, std::string_view vFileName, std::string_view bufferName) {
  auto* map = static_cast<uint32_t*>(std::malloc(kMapEntries * sizeof(uint32_t)));
  if (!map) fatalErrorf("malloc failure - %.*s\n", static_cast<int>(bufferName.size()), bufferName.data());
  uint8_t* palette = nullptr;
  uint8_t* u = nullptr;
  uint8_t* v = nullptr;
  try {
    vrk_loadPackedRaw_8bpp(&palette, &u, uFileName, kMapEntries);
    std::free(palette);
    palette = nullptr;
    vrk_loadPackedRaw_8bpp(&palette, &v, vFileName, kMapEntries);
    std::free(palette);
  } catch (...) {
    std::free(u);
    std::free(map);
    throw;
  }
  for (int i = 0; i < kMapEntries; ++i) map[i] = u[i] + static_cast<uint32_t>(v[i]) * 256;
  std::free(u);
  std::free(v);
  return map;
}

}  // namespace vrk
