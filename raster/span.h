// The span routines: the inner loops of the fillers. Each takes its values from a plain
// parameter block; the fillers keep one block of each kind in static storage.
#pragma once

#include <cstdint>

namespace vrk {

// Scratch lines; a span is never longer than kLineSize pixels.
constexpr int kLineSize = 4096;
extern uint16_t lineBuffer16[kLineSize];  // RGB555 span drawn before an additive blend
extern uint8_t indexLine[kLineSize];      // palette indices of the current fogged span

// spanTexture, spanTextureMask: affine spans of a 16-bit texture.
struct TextureSpan {
  const uint16_t* texels;  // 256 x 256 RGB555 texels
  const uint16_t* mask;    // 256 x 256 mask words (spanTextureMask only), 0 = transparent
  uint16_t* destination;   // first pixel written
  int32_t count;           // pixels, at least 1
  int32_t u, v;            // 16.16 texels at the first pixel
  int32_t du, dv;          // 16.16 texels per pixel
};

// An affine span of an 8-bit texture into a line of indices (spanIndexFog, spanIndexPlain).
struct IndexSpan {
  const uint8_t* texels;  // 256 x 256 palette indices
  uint8_t* destination;   // first index written
  int32_t count;          // pixels, at least 1
  int32_t u, v;           // 16.16 texels at the first pixel
  int32_t du, dv;         // 16.16 texels per pixel
};

// Perspective spans in blocks of kPerspBlock pixels, one division per block.
constexpr int kPerspBlock = 16;
constexpr int kPerspBlockShift = 4;

struct PerspSpan {
  const uint16_t* texels;    // 16-bit texture (spanPersp, spanPerspMask)
  const uint16_t* mask;      // mask plane (spanPerspMask)
  const uint8_t* texels8;    // 8-bit texture (spanIndexPersp)
  uint16_t* destination;     // pixel `skip` of the span (16-bit routines)
  uint8_t* destination8;     // index `skip` of the span (spanIndexPersp)
  int32_t count;             // pixels of the span, from its first pixel
  int32_t skip;              // leading pixels stepped over without writing (cut by the view)
  int32_t uStart, vStart;    // 16.16 texels at the first pixel
  float uzEnd, vzEnd, izEnd; // u / depth, v / depth, 1 / depth at the end of the first block
  float uzStep, vzStep, izStep;  // the same three over one block
  float zEnd;                // 65536 x depth at the end of the first block
};

// count copies of colour.
void spanFill(uint16_t* destination, int32_t count, uint16_t colour);
// destination[i] = texel(u, v); u += du; v += dv.
void spanTexture(const TextureSpan& span);
// destination[i] = addPixel(destination[i], texel(u, v)): the texture added in one pass
// (the kernel of raster/texel_spans.h that the row walkers inline, for a span block).
void spanTextureAdd(const TextureSpan& span);
void spanTextureAddPlain(const TextureSpan& span);  // reference of spanTextureAdd
// destination[i] = addPixel(texel(u, v), environment texel(u2, v2)); destination and count
// come from the texture's block, the environment's block gives only texels and coordinates.
void spanTextureAddEnv(const TextureSpan& texture, const TextureSpan& environment);
void spanTextureAddEnvPlain(const TextureSpan& texture, const TextureSpan& environment);  // reference
// As spanTexture, but a pixel is written only where the mask at the stepped (u, v) is not 0.
void spanTextureMask(const TextureSpan& span);
// spanTexture of an 8-bit texture into a line of palette indices (reference of the first
// pass of spanIndexFog).
void spanIndexPlain(const IndexSpan& span);
// Perspective-correct spans: the texel coordinates are exact at every block end and step
// linearly inside a block.
void spanPersp(const PerspSpan& span);
void spanPerspMask(const PerspSpan& span);
void spanIndexPersp(const PerspSpan& span);
// References of spanFogStepped's two steps. destination[i] = (level >> 8) & 255, level from
// start by step (8.8 fog levels).
void spanLevelPlain(uint8_t* destination, int32_t count, int32_t start, int32_t step);
// destination[i] = fogTable[index[i] x 256 + level[i]].
void spanFogPlain(uint16_t* destination, int32_t count, const uint16_t* fogTable, const uint8_t* index,
                  const uint8_t* level);
// spanIndexPlain into a line, then spanFogStepped of that line, in one pass (span.destination is
// not used).
void spanIndexFog(const IndexSpan& span, uint16_t* destination, const uint16_t* fogTable, int32_t start,
                  int32_t step);
// spanLevelPlain and spanFogPlain in one pass, the levels stepped as they are used.
void spanFogStepped(uint16_t* destination, int32_t count, const uint16_t* fogTable, const uint8_t* index,
                    int32_t start, int32_t step);

}  // namespace vrk
