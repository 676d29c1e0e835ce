// Fog fillers: 8-bit textures seen through their fog tables, the fog level stepped along each
// span. Affine spans go from texel to colour in one pass; perspective spans first write their
// texel indices into indexLine.
#include <cstdint>

#include "raster/edge_walker.h"
#include "raster/fillers.h"
#include "raster/persp_rows.h"
#include "raster/raster_state.h"
#include "raster/span.h"
#include "video/framebuffer.h"

namespace vrk {
namespace {

struct TexelFogAttrs {
  static constexpr int kCount = 3;
  static void read(const Vertex& v, float* out) {
    out[0] = v.u;
    out[1] = v.v;
    out[2] = v.intensity[3];
  }
};

IndexSpan indexSpan;  // parameter block of spanIndexFog
PerspSpan fogPerspSpan;  // parameter block of spanIndexPersp

// The fog levels of a span of n pixels seen from pixel skip on: the level is not stepped to
// the first pixel, the span starts with the left edge's level.
struct FogLevels {
  int32_t step, start;
  FogLevels(int32_t fogLeft, int32_t fogRight, int32_t n, int32_t skip)
      : step(divideByCount(wrapSub(fogRight, fogLeft), n) >> 8), start(wrapAdd(fogLeft >> 8, wrapMul(step, skip))) {}
};

struct AffineFogRows {
  using Edge = AffineEdge<TexelFogAttrs>;
  const uint16_t* fogTable;
  PixelRect rect;

  void beginPass(const Edge&, const Edge&) {}

  void drawRow(int32_t y, const Edge& left, const Edge& right) {
    const int32_t xs = left.x >> kFracBits;
    const int32_t n = (wrapAdd(right.x, kFracOne - 1) >> kFracBits) - (wrapAdd(left.x, kFracOne - 1) >> kFracBits);
    if (n <= 0) return;
    int32_t skip, count;
    if (!cutSpan(rect, xs, n, skip, count)) return;
    indexSpan.du = divideByCount(wrapSub(right.value[0], left.value[0]), n);
    indexSpan.dv = divideByCount(wrapSub(right.value[1], left.value[1]), n);
    indexSpan.u = wrapAdd(left.value[0], wrapMul(indexSpan.du, skip));
    indexSpan.v = wrapAdd(left.value[1], wrapMul(indexSpan.dv, skip));
    indexSpan.count = count;
    const FogLevels levels(left.value[2], right.value[2], n, skip);
    spanIndexFog(indexSpan, backBufferRow(y) + xs + skip, fogTable, levels.start, levels.step);
  }
};

struct PerspFogRows {
  using Edge = PerspEdge<true>;
  const uint16_t* fogTable;
  PixelRect rect;
  PerspGradients gradients;

  void beginPass(const Edge& left, const Edge& right) { gradients.compute(left, right); }

  void drawRow(int32_t y, const Edge& left, const Edge& right) {
    int32_t xs;
    const int32_t n = setUpPerspRow(left, right, gradients, xs, fogPerspSpan);
    if (n <= 0) return;
    int32_t skip, count;
    if (!cutSpan(rect, xs, n, skip, count)) return;
    fogPerspSpan.count = skip + count;
    fogPerspSpan.skip = skip;
    fogPerspSpan.destination8 = indexLine;
    spanIndexPersp(fogPerspSpan);
    const FogLevels levels(left.fog, right.fog, n, skip);
    spanFogStepped(backBufferRow(y) + xs + skip, count, fogTable, indexLine, levels.start, levels.step);
  }
};

bool usableFogTexture(const Texture* texture) {
  return texture && texture->kind == kTexture8 && texture->pixels8 && texture->fogTable;
}

}  // namespace

void fillTextureFog(Vertex* a, Vertex* b, Vertex* c) {
  if (!usableFogTexture(currentTexture)) return;
  indexSpan.texels = currentTexture->pixels8;
  AffineFogRows rows{currentTexture->fogTable, viewPixelRect()};
  walkTriangle<AffineEdge<TexelFogAttrs>>(a, b, c, rows.rect, rows);
}

void fillPerspFog(Vertex* a, Vertex* b, Vertex* c) {
  if (!usableFogTexture(currentTexture)) return;
  fogPerspSpan.texels8 = currentTexture->pixels8;
  PerspFogRows rows{currentTexture->fogTable, viewPixelRect(), {}};
  walkTriangle<PerspEdge<true>>(a, b, c, rows.rect, rows);
}

}  // namespace vrk
