// Fog fillers: 8-bit textures seen through their fog tables, the fog level stepped along each
// span. Affine spans go from texel to colour in one pass; perspective spans first write their
// texel indices into indexLine.
#include <cstdint>

#include "raster/edge_walker.h"
#include "raster/fillers.h"
#include "raster/persp_rows.h"
#include "raster/raster_state.h"
#include "raster/span.h"
#include "raster/texel_spans.h"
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

// The fog levels of a span of n pixels seen from pixel skip on: the level is not stepped to
// the first pixel, the span starts with the left edge's level.
struct FogLevels {
  int32_t step, start;
  FogLevels(int32_t fogLeft, int32_t fogRight, int32_t n, int32_t skip)
      : step(divideByCount(wrapSub(fogRight, fogLeft), n) >> 8), start(wrapAdd(fogLeft >> 8, wrapMul(step, skip))) {}
};

// An affine row: the row set-up of the affine fillers (ceiling count), texel to fog colour
// in one pass.
template <Lanes kLanes>
struct AffineFogRows {
  using Edge = AffineEdge<TexelFogAttrs>;
  const uint8_t* texels;
  const uint16_t* fogTable;
  PixelRect rect;

  void beginPass(const Edge&, const Edge&) {}

  void drawRow(int32_t y, const Edge& left, const Edge& right) {
    const int32_t xs = left.x >> kFracBits;
    const int32_t n = spanCount<SpanRange::kCeiling>(left.x, right.x);
    if (n <= 0) return;
    int32_t skip, count;
    if (!cutSpan(rect, xs, n, skip, count)) return;
    const FogLevels levels(left.value[2], right.value[2], n, skip);
    const IndexWalk walk = affineWalk(texels, left, right, 0, n, skip);
#if VRK_WIDE_KERNELS
    if constexpr (kLanes == Lanes::k256) {
      fogTexelsWide(backBufferRow(y) + xs + skip, count, walk, fogTable, levels.start, levels.step);
      return;
    }
#endif
    spanIndexFog(backBufferRow(y) + xs + skip, count, walk, fogTable, levels.start, levels.step);
  }
};

// A perspective row: the texel indices into indexLine block by block, then to fog colours.
template <Lanes kLanes>
struct PerspFogRows {
  using Edge = PerspEdge<true>;
  const uint8_t* texels;
  const uint16_t* fogTable;
  PixelRect rect;
  PerspGradients gradients;

  void beginPass(const Edge& left, const Edge& right) { gradients.compute(left, right); }

  void drawRow(int32_t y, const Edge& left, const Edge& right) {
    const PerspRowStart row = startPerspRow(left, right, gradients);
    if (row.count <= 0) return;
    int32_t skip, count;
    if (!cutSpan(rect, row.xs, row.count, skip, count)) return;
    walkPerspRowBlocks(texels, row, gradients, skip, count,
                       [](int32_t offset, int32_t pixels, const IndexWalk& walk) __attribute__((always_inline)) {
                         if (pixels == kPerspBlock) {
                           copyIndices<kLanes>(indexLine + offset, kPerspBlock, walk);
                         } else {
                           copyIndices<kLanes>(indexLine + offset, pixels, walk);
                         }
                       });
    const FogLevels levels(left.fog, right.fog, row.count, skip);
#if VRK_WIDE_KERNELS
    if constexpr (kLanes == Lanes::k256) {
      fogIndicesWide(backBufferRow(y) + row.xs + skip, count, fogTable, indexLine, levels.start, levels.step);
      return;
    }
#endif
    spanFogStepped(backBufferRow(y) + row.xs + skip, count, fogTable, indexLine, levels.start, levels.step);
  }
};

bool usableFogTexture(const Texture* texture) {
  return texture && texture->kind == kTexture8 && texture->pixels8 && texture->fogTable;
}

}  // namespace

void fillTextureFog(Vertex* a, Vertex* b, Vertex* c) {
  if (!usableFogTexture(currentTexture)) return;
  // At the width of the kernel set in use (withLanes, core/kernel_set.h).
  withLanes([&]<Lanes kLanes>() {
    AffineFogRows<kLanes> rows{currentTexture->pixels8, currentTexture->fogTable, viewPixelRect()};
    walkTriangle<AffineEdge<TexelFogAttrs>>(a, b, c, rows.rect, rows);
  });
}

void fillPerspFog(Vertex* a, Vertex* b, Vertex* c) {
  if (!usableFogTexture(currentTexture)) return;
  withLanes([&]<Lanes kLanes>() {
    PerspFogRows<kLanes> rows{currentTexture->pixels8, currentTexture->fogTable, viewPixelRect(), {}};
    walkTriangle<PerspEdge<true>>(a, b, c, rows.rect, rows);
  });
}

}  // namespace vrk
