// Layered displacement maps: a 256x256 picture looked up through the sum of several
// shifted copies of 512x512 maps of packed texture positions, the shifts oscillating.
#pragma once

#include <cstdint>
#include <string_view>

namespace vrk {

constexpr int kMapSide = 512;                         // entries per map row and column
constexpr int kMapEntries = kMapSide * kMapSide;
constexpr int kLayerWidth = 320;                      // destination pixels per row
constexpr int kLayerHeight = 240;                     // destination rows
constexpr int kOscillators = 8;
constexpr int kLayerOffsets = 4;

extern int32_t oscillatorCounters[kOscillators];  // c1..c8, degrees, never wrapped
extern int32_t layerOffsetX[kLayerOffsets];       // x1..x4, map columns, from computeOffsets
extern int32_t layerOffsetY[kLayerOffsets];       // y1..y4, map rows, from computeOffsets

// Counters and offsets back to 0 (tests).
void resetOscillators();

// Amplitudes and centres of the offsets: xk = amplitudeX[k] sin(c(2k+1)) + centreX, yk =
// amplitudeY[k] cos(c(2k+2)) + centreY.
struct OffsetAmplitudes {
  int amplitudeX[kLayerOffsets];
  int amplitudeY[kLayerOffsets];
  int centreX;
  int centreY;
};
constexpr OffsetAmplitudes kHeadAmplitudes = {{70, 60, 70, 90}, {40, 50, 10, 40}, 156, 96};
constexpr OffsetAmplitudes kSphereAmplitudes = {{20, 20, 10, 40}, {50, 30, 10, 60}, 160, 120};

// One tick: counters by 1 or 2 degrees; the calling part's own phase by 1.
void advanceOscillators(int32_t& phase);
// The offsets of this frame from the counters.
void computeOffsets(const OffsetAmplitudes& amplitudes);

// A displacement map as drawLayers reads it: 512 x 512 packed positions v * 256 + u, kept
// to 16 bits (the sums are taken mod 65536) and stored transposed, so that consecutive
// screen columns read consecutive entries: the entry of map row r, column c is at
// c * 512 + r. prepareDisplacementMap makes one from the map as stored in the files.
using DisplacementEntry = uint16_t;

struct Layer {
  const DisplacementEntry* map;  // a prepared map
  int offsetX;                   // added to the screen row: the map column
  int offsetY;                   // added to the screen column: the map row
};

// destination[y * 320 + x] = source[(sum of map entries + phase) mod 65536] over the 320x240
// picture; the entry of layer k for screen (x, y) is at map row offsetY + x, column
// offsetX + y. Every layer's offsets must keep it inside its map.
// drawLayers sums a screen row's entries eight lanes at a time; drawLayersPlain is the
// reference loop, pixel by pixel.
void drawLayers(const Layer* layers, int layerCount, int32_t phase, const uint16_t* source, uint16_t* destination);
void drawLayersPlain(const Layer* layers, int layerCount, int32_t phase, const uint16_t* source,
                     uint16_t* destination);

// The prepared map of a 512x512 row-major map of packed positions (packed[r * 512 + c]).
void prepareDisplacementMap(const uint32_t* packed, DisplacementEntry* prepared);

// A prepared map from two 512x512 8-bit packed pictures (u and v; palettes discarded): the
// entry of row r, column c = u[i] + v[i] * 256 with i = r * 512 + c. A new buffer from malloc
// (the caller owns it); bufferName names it in the allocation failure message.
DisplacementEntry* buildDisplacementMap(std::string_view uFileName, std::string_view vFileName,
                                        std::string_view bufferName);

}  // namespace vrk
