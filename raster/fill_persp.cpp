// Perspective-correct texture fillers: float edge values, one division per 16 pixels.
#include <cstdint>

#include "raster/edge_walker.h"
#include "raster/fillers.h"
#include "raster/persp_rows.h"
#include "raster/raster_state.h"
#include "raster/texel_spans.h"
#include "video/framebuffer.h"

namespace vrk {
namespace {

enum class PerspWork {
  kCopy,  // into the back buffer
  kAdd,   // added to the back buffer as it is fetched (nothing while drawing is skipped)
  kMask,  // into the back buffer where the mask is not 0
};

template <PerspWork kWork, Lanes kLanes>
struct PerspRows {
  using Edge = PerspEdge<false>;
  const uint16_t* texels;
  const uint16_t* mask;  // kMask only
  PixelRect rect;
  PerspGradients gradients;

  void beginPass(const Edge& left, const Edge& right) { gradients.compute(left, right); }

  void drawRow(int32_t y, const Edge& left, const Edge& right) {
    if (kWork == PerspWork::kAdd && drawingSkipped) return;
    const PerspRowStart row = startPerspRow(left, right, gradients);
    if (row.count <= 0) return;
    int32_t skip, count;
    if (!cutSpan(rect, row.xs, row.count, skip, count)) return;
    uint16_t* destination = backBufferRow(y) + row.xs + skip;
    // Short spans, one block, go without the block loop.
    if (kWork != PerspWork::kMask && skip + count <= kPerspBlock) {
      drawTexels(destination, count, oneBlockTexelWalk(texels, row, skip), mask);
      return;
    }
    // Whole blocks with their length known to the kernel; inlined, as a call per block would
    // cost a good part of a block.
    const uint16_t* maskPlane = mask;
    const auto drawBlock = [destination, maskPlane](int32_t offset, int32_t pixels,
                                                    const TexelWalk& walk) __attribute__((always_inline)) {
      if (pixels == kPerspBlock) {
        drawTexels(destination + offset, kPerspBlock, walk, maskPlane);
      } else {
        drawTexels(destination + offset, pixels, walk, maskPlane);
      }
    };
    walkPerspRowBlocks(texels, row, gradients, skip, count, drawBlock);
  }

  [[gnu::always_inline]] static void drawTexels(uint16_t* destination, int32_t count, const TexelWalk& walk,
                                                const uint16_t* mask) {
    if constexpr (kWork == PerspWork::kCopy) {
      copyTexels<kLanes>(destination, count, walk);
    } else if constexpr (kWork == PerspWork::kAdd) {
      addTexels<kLanes>(destination, count, walk);
    } else {
      maskTexels(destination, count, walk, mask);
    }
  }
};

template <PerspWork kWork>
void fillPerspective(const Vertex* a, const Vertex* b, const Vertex* c, const uint16_t* texels,
                     const uint16_t* mask) {
  if (!texels) return;
  // At the width of the kernel set in use (withLanes, core/kernel_set.h).
  withLanes([&]<Lanes kLanes>() {
    PerspRows<kWork, kLanes> rows{texels, mask, viewPixelRect(), {}};
    walkTriangle<PerspEdge<false>>(a, b, c, rows.rect, rows);
  });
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
