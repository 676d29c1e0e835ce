// Perspective-correct texture fillers: float edge values, one division per 16 pixels.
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

PerspSpan perspSpan;  // parameter block of the perspective spans

enum class PerspWork {
  kCopy,  // into the back buffer
  kAdd,   // into lineBuffer16, then added to the back buffer
  kMask,  // into the back buffer where the mask is not 0
};

template <PerspWork kWork>
struct PerspRows {
  using Edge = PerspEdge<false>;
  PixelRect rect;
  PerspGradients gradients;

  void beginPass(const Edge& left, const Edge& right) { gradients.compute(left, right); }

  void drawRow(int32_t y, const Edge& left, const Edge& right) {
    const PerspRowStart row = startPerspRow(left, right, gradients);
    if (row.count <= 0) return;
    int32_t skip, count;
    if (!cutSpan(rect, row.xs, row.count, skip, count)) return;
    uint16_t* destination = backBufferRow(y) + row.xs + skip;
    // The copied and added spans are drawn here, the added ones added as they are fetched,
    // as additiveSpan would add them (nothing while drawing is skipped). Short spans, one
    // block, go without the block loop.
    if constexpr (kWork != PerspWork::kMask) {
      if (kWork == PerspWork::kAdd && drawingSkipped) return;
      if (skip + count <= kPerspBlock) {
        drawTexels(destination, count, oneBlockTexelWalk(perspSpan.texels, row, skip));
      } else {
        // Whole blocks with their length known to the kernel; inlined, as a call per block
        // would cost a good part of a block.
        const auto drawBlock = [destination](int32_t offset, int32_t pixels,
                                             const TexelWalk& walk) __attribute__((always_inline)) {
          if (pixels == kPerspBlock) {
            drawTexels(destination + offset, kPerspBlock, walk);
          } else {
            drawTexels(destination + offset, pixels, walk);
          }
        };
        walkPerspRowBlocks(perspSpan.texels, row, gradients, skip, count, drawBlock);
      }
      return;
    }
    setPerspSpan(row, gradients, perspSpan);
    perspSpan.count = skip + count;
    perspSpan.skip = skip;
    perspSpan.destination = destination;
    spanPerspMask(perspSpan);
  }

  [[gnu::always_inline]] static void drawTexels(uint16_t* destination, int32_t count, const TexelWalk& walk) {
    if constexpr (kWork == PerspWork::kCopy) {
      copyTexels(destination, count, walk);
    } else {
      addTexels(destination, count, walk);
    }
  }
};

template <PerspWork kWork>
void fillPerspective(const Vertex* a, const Vertex* b, const Vertex* c, const uint16_t* texels,
                     const uint16_t* mask) {
  if (!texels) return;
  perspSpan.texels = texels;
  perspSpan.mask = mask;
  PerspRows<kWork> rows{viewPixelRect(), {}};
  walkTriangle<PerspEdge<false>>(a, b, c, rows.rect, rows);
}

}  // namespace

void fillPersp(Vertex* a, Vertex* b, Vertex* c) {
  fillPerspective<PerspWork::kCopy>(a, b, c, texels16Of(currentTexture), nullptr);
}

void fillPerspAdd(Vertex* a, Vertex* b, Vertex* c) {
  fillPerspective<PerspWork::kAdd>(a, b, c, texels16Of(currentTexture), nullptr);
}

void fillPerspMask(Vertex* a, Vertex* b, Vertex* c) {
  const uint16_t* mask = maskPlaneOf(currentTexture);
  // Without a mask plane the texture is drawn opaque.
  if (mask) {
    fillPerspective<PerspWork::kMask>(a, b, c, texels16Of(currentTexture), mask);
  } else {
    fillPerspective<PerspWork::kCopy>(a, b, c, texels16Of(currentTexture), nullptr);
  }
}

}  // namespace vrk
