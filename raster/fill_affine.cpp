// Flat and affine texture fillers: the edge walker with 16.16 edge values and one exact
// quotient per coordinate per row.
#include <cstdint>

#include "raster/edge_walker.h"
#include "raster/fillers.h"
#include "raster/raster_state.h"
#include "raster/span.h"
#include "raster/texel_spans.h"
#include "video/framebuffer.h"

namespace vrk {

namespace {

// A view edge in pixels, kept within 0..limit (NaN gives 0).
int32_t clampedEdge(float edge, int32_t limit) {
  if (!(edge > 0.0f)) return 0;
  if (!(edge < static_cast<float>(limit))) return limit;
  return truncToInt(edge);
}

PixelRect computeViewPixelRect() {
  PixelRect rect{0, 0, 0, 0};
  if (!backBuffer) return rect;
  rect.colMin = clampedEdge(std::floor(viewXMin), screenWidth);
  rect.colEnd = clampedEdge(std::ceil(viewXMax), screenWidth);
  rect.rowMin = clampedEdge(std::floor(viewYMin), screenHeight);
  rect.rowEnd = clampedEdge(std::ceil(viewYMax), screenHeight);
  // A span is never longer than the scratch lines.
  rect.colEnd = std::min(rect.colEnd, rect.colMin + kLineSize);
  return rect;
}

}  // namespace

ViewPixelRectCache viewPixelRectCache{};

PixelRect refreshViewPixelRect() {
  viewPixelRectCache.rect = computeViewPixelRect();
  viewPixelRectCache.inputs = ViewPixelRectInputs::current();
  return viewPixelRectCache.rect;
}

const uint16_t* texels16Of(const Texture* texture) {
  return texture && texture->kind == kTexture16 ? texture->pixels16 : nullptr;
}

const uint16_t* maskPlaneOf(const Texture* texture) {
  const uint16_t* texels = texels16Of(texture);
  if (!texels) return nullptr;
  const uint16_t* wanted = texels + kTexelCount;
  if (texels16Of(secondTexture) == wanted) return wanted;
  const Scene* scene = currentScene;
  if (!scene || !scene->rawtext) return nullptr;
  for (int32_t slot = 0; slot < scene->nbrmaterial; ++slot) {
    if (texels16Of(&scene->rawtext[slot]) == wanted) return wanted;
  }
  return nullptr;
}

namespace {

struct NoAttrs {
  static constexpr int kCount = 0;
  static void read(const Vertex&, float*) {}
};
struct TexelAttrs {
  static constexpr int kCount = 2;
  static void read(const Vertex& v, float* out) {
    out[0] = v.u;
    out[1] = v.v;
  }
};
struct EnvAttrs {
  static constexpr int kCount = 2;
  static void read(const Vertex& v, float* out) {
    out[0] = v.viewNormal[0];
    out[1] = v.viewNormal[1];
  }
};
struct TexelEnvAttrs {
  static constexpr int kCount = 4;
  static void read(const Vertex& v, float* out) {
    out[0] = v.u;
    out[1] = v.v;
    out[2] = v.viewNormal[0];
    out[3] = v.viewNormal[1];
  }
};

enum class SpanWork {
  kCopy,       // texture into the back buffer
  kMask,       // texture where the mask is not 0
  kAdd,        // texture added to the back buffer
  kCopyAddEnv, // texture, then the second texture added by the environment coordinates
};

// The span work is done in place, inlined into the row loop (raster/texel_spans.h).
template <class Attrs, SpanRange kRange, SpanWork kWork, Lanes kLanes>
struct AffineTextureRows {
  using Edge = AffineEdge<Attrs>;
  const uint16_t* texels;
  const uint16_t* second;  // mask plane (kMask) or environment map (kCopyAddEnv)
  PixelRect rect;

  void beginPass(const Edge&, const Edge&) {}

  void drawRow(int32_t y, const Edge& left, const Edge& right) {
    const int32_t xs = left.x >> kFracBits;
    const int32_t n = spanCount<kRange>(left.x, right.x);
    if (n <= 0) return;
    int32_t skip, count;
    if (!cutSpan(rect, xs, n, skip, count)) return;
    uint16_t* destination = backBufferRow(y) + xs + skip;
    const TexelWalk texture = affineWalk(texels, left, right, 0, n, skip);
    if constexpr (kWork == SpanWork::kCopy) {
      copyTexels<kLanes>(destination, count, texture);
    } else if constexpr (kWork == SpanWork::kMask) {
      maskTexels(destination, count, texture, second);
    } else if constexpr (kWork == SpanWork::kAdd) {
      addTexels<kLanes>(destination, count, texture);
    } else {
      // The texture, with the environment map added as it is drawn.
      copyTexelsPlusEnvironment<kLanes>(destination, count, texture,
                                         affineWalk(second, left, right, 2, n, skip));
    }
  }
};

// At the width of the kernel set in use (withLanes, core/kernel_set.h).
template <class Attrs, SpanRange kRange, SpanWork kWork>
void fillAffine(const Vertex* a, const Vertex* b, const Vertex* c, const uint16_t* texels,
                const uint16_t* second) {
  if (!texels) return;
  withLanes([&]<Lanes kLanes>() {
    AffineTextureRows<Attrs, kRange, kWork, kLanes> rows{texels, second, viewPixelRect()};
    walkTriangle<AffineEdge<Attrs>>(a, b, c, rows.rect, rows);
  });
}

// The flat fillers: fillFlat through spanFill, fillFlatPreview with its own loop.
template <bool kPreview>
struct FlatRows {
  using Edge = AffineEdge<NoAttrs>;
  uint16_t colour;
  PixelRect rect;

  void beginPass(const Edge&, const Edge&) {}

  void drawRow(int32_t y, const Edge& left, const Edge& right) {
    const int32_t xs = left.x >> kFracBits;
    const int32_t n = spanCount<SpanRange::kFloor>(left.x, right.x);
    if (n <= 0) return;
    int32_t skip, count;
    if (!cutSpan(rect, xs, n, skip, count)) return;
    uint16_t* destination = backBufferRow(y) + xs + skip;
    if constexpr (kPreview) {
      for (uint16_t* end = destination + count; destination < end; ++destination) *destination = colour;
    } else {
      spanFill(destination, count, colour);
    }
  }
};

template <bool kPreview>
void fillFlatColour(const Vertex* a, const Vertex* b, const Vertex* c) {
  FlatRows<kPreview> rows{flatColor, viewPixelRect()};
  walkTriangle<AffineEdge<NoAttrs>>(a, b, c, rows.rect, rows);
}

}  // namespace

void fillFlat(Vertex* a, Vertex* b, Vertex* c) { fillFlatColour<false>(a, b, c); }

void fillFlatPreview(Vertex* a, Vertex* b, Vertex* c) { fillFlatColour<true>(a, b, c); }

void fillTexture(Vertex* a, Vertex* b, Vertex* c) {
  fillAffine<TexelAttrs, SpanRange::kCeiling, SpanWork::kCopy>(a, b, c, texels16Of(currentTexture), nullptr);
}

void fillEnv(Vertex* a, Vertex* b, Vertex* c) {
  fillAffine<EnvAttrs, SpanRange::kCeiling, SpanWork::kCopy>(a, b, c, texels16Of(currentTexture), nullptr);
}

void fillTextureAdd(Vertex* a, Vertex* b, Vertex* c) {
  fillAffine<TexelAttrs, SpanRange::kFloor, SpanWork::kAdd>(a, b, c, texels16Of(currentTexture), nullptr);
}

void fillEnvAdd(Vertex* a, Vertex* b, Vertex* c) {
  fillAffine<EnvAttrs, SpanRange::kFloor, SpanWork::kAdd>(a, b, c, texels16Of(currentTexture), nullptr);
}

void fillTextureEnv(Vertex* a, Vertex* b, Vertex* c) {
  const uint16_t* environment = texels16Of(secondTexture);
  // Without an environment map the texture is drawn alone.
  if (!environment) {
    fillAffine<TexelAttrs, SpanRange::kFloor, SpanWork::kCopy>(a, b, c, texels16Of(currentTexture), nullptr);
    return;
  }
  fillAffine<TexelEnvAttrs, SpanRange::kFloor, SpanWork::kCopyAddEnv>(a, b, c, texels16Of(currentTexture),
                                                                     environment);
}

void fillTextureMask(Vertex* a, Vertex* b, Vertex* c) {
  const uint16_t* texels = texels16Of(currentTexture);
  const uint16_t* mask = maskPlaneOf(currentTexture);
  // Without a mask plane the texture is drawn opaque.
  if (mask) {
    fillAffine<TexelAttrs, SpanRange::kCeiling, SpanWork::kMask>(a, b, c, texels, mask);
  } else {
    fillAffine<TexelAttrs, SpanRange::kCeiling, SpanWork::kCopy>(a, b, c, texels, nullptr);
  }
}

}  // namespace vrk
