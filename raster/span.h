// The span routines the fillers call out of line, the scratch line of the fog spans, and the
// plain references of the inlined span kernels (raster/texel_spans.h) that the tests compare
// them with. The kernels each filler runs are listed in docs/raster.md.
#pragma once

#include <cstdint>

#include "raster/texel_spans.h"

namespace vrk {

// A span is never longer than kLineSize pixels (the view's pixel rectangle is cut to it).
constexpr int kLineSize = 4096;
extern uint8_t indexLine[kLineSize];  // palette indices of the current perspective fog span

// count copies of colour (fillFlat).
void spanFill(uint16_t* destination, int32_t count, uint16_t colour);
// Affine fog span (fillTextureFog): destination[i] = fogTable[index i x 256 + level i], the
// level (8.8) from start by step.
void spanIndexFog(uint16_t* destination, int32_t count, IndexWalk walk, const uint16_t* fogTable, int32_t start,
                  int32_t step);
// Second pass of a perspective fog span (fillPerspFog): the same from a line of indices.
void spanFogStepped(uint16_t* destination, int32_t count, const uint16_t* fogTable, const uint8_t* index,
                    int32_t start, int32_t step);

// References, pixel by pixel.
void spanTexturePlain(uint16_t* destination, int32_t count, TexelWalk walk);     // of copyTexels
void spanTextureAddPlain(uint16_t* destination, int32_t count, TexelWalk walk);  // of addTexels
void spanTextureAddEnvPlain(uint16_t* destination, int32_t count, TexelWalk texture,
                            TexelWalk environment);                              // of copyTexelsPlusEnvironment
void spanIndexPlain(uint8_t* destination, int32_t count, IndexWalk walk);        // of copyIndices
// The two steps spanFogStepped joins: destination[i] = (level >> 8) & 255, level from start by
// step; then destination[i] = fogTable[index[i] x 256 + level[i]].
void spanLevelPlain(uint8_t* destination, int32_t count, int32_t start, int32_t step);
void spanFogPlain(uint16_t* destination, int32_t count, const uint16_t* fogTable, const uint8_t* index,
                  const uint8_t* level);

}  // namespace vrk
