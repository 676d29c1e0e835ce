// The span loops: fetch, look up, store, step.
#include "raster/span.h"


#include "raster/raster_math.h"
#include "raster/texel_spans.h"
#include "video/pixel_kernels.h"

namespace vrk {

uint16_t lineBuffer16[kLineSize];
uint8_t indexLine[kLineSize];

void spanFill(uint16_t* destination, int32_t count, uint16_t colour) {
  for (int32_t i = 0; i < count; ++i) destination[i] = colour;
}

void spanTexture(const TextureSpan& span) {
  const uint16_t* texels = span.texels;
  uint16_t* destination = span.destination;
  uint32_t u = static_cast<uint32_t>(span.u);
  uint32_t v = static_cast<uint32_t>(span.v);
  const uint32_t du = static_cast<uint32_t>(span.du);
  const uint32_t dv = static_cast<uint32_t>(span.dv);
  for (int32_t i = 0; i < span.count; ++i) {
    destination[i] = texels[texelIndex(u, v)];
    u += du;
    v += dv;
  }
}

namespace {

// Steps through the texels of a span: each call gives the next one.
struct TexelStepper {
  const uint16_t* texels;
  uint32_t u, v;
  uint32_t du, dv;

  explicit TexelStepper(const TextureSpan& span)
      : texels(span.texels),
        u(static_cast<uint32_t>(span.u)),
        v(static_cast<uint32_t>(span.v)),
        du(static_cast<uint32_t>(span.du)),
        dv(static_cast<uint32_t>(span.dv)) {}

  uint16_t next() {
    const uint16_t texel = texels[texelIndex(u, v)];
    u += du;
    v += dv;
    return texel;
  }
};

// The walk of a span's texels, for the kernels the row walkers inline.
TexelWalk texelWalkOf(const TextureSpan& span) {
  return {span.texels, static_cast<uint32_t>(span.u), static_cast<uint32_t>(span.v), static_cast<uint32_t>(span.du),
          static_cast<uint32_t>(span.dv)};
}

}  // namespace

void spanTextureAddPlain(const TextureSpan& span) {
  TexelStepper texture(span);
  for (int32_t i = 0; i < span.count; ++i) span.destination[i] = addPixel(span.destination[i], texture.next());
}

void spanTextureAdd(const TextureSpan& span) { addTexels(span.destination, span.count, texelWalkOf(span)); }

void spanTextureAddEnvPlain(const TextureSpan& texture, const TextureSpan& environment) {
  TexelStepper first(texture);
  TexelStepper second(environment);
  for (int32_t i = 0; i < texture.count; ++i) texture.destination[i] = addPixel(first.next(), second.next());
}

void spanTextureAddEnv(const TextureSpan& texture, const TextureSpan& environment) {
  copyTexelsPlusEnvironment(texture.destination, texture.count, texelWalkOf(texture), texelWalkOf(environment));
}

void spanTextureMask(const TextureSpan& span) {
  const uint16_t* texels = span.texels;
  const uint16_t* mask = span.mask;
  uint16_t* destination = span.destination;
  uint32_t u = static_cast<uint32_t>(span.u);
  uint32_t v = static_cast<uint32_t>(span.v);
  const uint32_t du = static_cast<uint32_t>(span.du);
  const uint32_t dv = static_cast<uint32_t>(span.dv);
  for (int32_t i = 0; i < span.count; ++i) {
    const uint16_t texel = texels[texelIndex(u, v)];
    u += du;
    v += dv;
    // The mask is looked up where the next pixel samples the texture.
    if (mask[texelIndex(u, v)] != 0) destination[i] = texel;
  }
}

void spanIndexPlain(const IndexSpan& span) {
  const uint8_t* texels = span.texels;
  uint8_t* destination = span.destination;
  uint32_t u = static_cast<uint32_t>(span.u);
  uint32_t v = static_cast<uint32_t>(span.v);
  const uint32_t du = static_cast<uint32_t>(span.du);
  const uint32_t dv = static_cast<uint32_t>(span.dv);
  for (int32_t i = 0; i < span.count; ++i) {
    destination[i] = texels[texelIndex(u, v)];
    u += du;
    v += dv;
  }
}

namespace {

// Pixel writers of the perspective block loop.
struct WriteTexel16 {
  const uint16_t* texels;
  uint16_t* destination;
  void operator()(int32_t i, uint32_t u, uint32_t v, uint32_t, uint32_t) const {
    destination[i] = texels[texelIndex(u, v)];
  }
};

struct WriteTexelMasked {
  const uint16_t* texels;
  const uint16_t* mask;
  uint16_t* destination;
  void operator()(int32_t i, uint32_t u, uint32_t v, uint32_t nextU, uint32_t nextV) const {
    if (mask[texelIndex(nextU, nextV)] != 0) destination[i] = texels[texelIndex(u, v)];
  }
};

struct WriteTexel8 {
  const uint8_t* texels;
  uint8_t* destination;
  void operator()(int32_t i, uint32_t u, uint32_t v, uint32_t, uint32_t) const {
    destination[i] = texels[texelIndex(u, v)];
  }
};

// The block scheme shared by the perspective spans. The division for the following block is
// done before the block's pixels are written. Pixel i goes to write(i - skip, ...).
template <class Write>
void walkPerspBlocks(const PerspSpan& span, const Write& write) {
  int32_t uStart = span.uStart;
  int32_t vStart = span.vStart;
  float uz = span.uzEnd;
  float vz = span.vzEnd;
  float iz = span.izEnd;
  float z = span.zEnd;
  const int32_t skip = span.skip;
  int32_t first = 0;  // pixel index of the block's first pixel
  int32_t remaining = span.count;
  while (remaining > 0) {
    const int32_t block = remaining >= kPerspBlock ? kPerspBlock : remaining;
    remaining -= block;
    const int32_t uEnd = roundToInt(uz * z);
    const int32_t vEnd = roundToInt(vz * z);
    const uint32_t du = static_cast<uint32_t>(wrapSub(uEnd, uStart) >> kPerspBlockShift);
    const uint32_t dv = static_cast<uint32_t>(wrapSub(vEnd, vStart) >> kPerspBlockShift);
    uz += span.uzStep;
    vz += span.vzStep;
    iz += span.izStep;
    // The last block's division would only serve a following block.
    const float nextZ = remaining > 0 ? kFracScale / iz : z;
    if (block == kPerspBlock && first >= skip) {
      // A whole block: a loop of fixed length, which the compiler lays out in full.
      uint32_t u = static_cast<uint32_t>(uStart);
      uint32_t v = static_cast<uint32_t>(vStart);
      for (int32_t k = 0; k < kPerspBlock; ++k) {
        const uint32_t nextU = u + du;
        const uint32_t nextV = v + dv;
        write(first + k - skip, u, v, nextU, nextV);
        u = nextU;
        v = nextV;
      }
    } else if (first + block > skip) {
      int32_t k = skip > first ? skip - first : 0;
      uint32_t u = static_cast<uint32_t>(uStart) + du * static_cast<uint32_t>(k);
      uint32_t v = static_cast<uint32_t>(vStart) + dv * static_cast<uint32_t>(k);
      for (; k < block; ++k) {
        const uint32_t nextU = u + du;
        const uint32_t nextV = v + dv;
        write(first + k - skip, u, v, nextU, nextV);
        u = nextU;
        v = nextV;
      }
    }
    uStart = uEnd;
    vStart = vEnd;
    z = nextZ;
    first += block;
  }
}

}  // namespace

void spanPersp(const PerspSpan& span) {
  walkPerspBlocks(span, WriteTexel16{span.texels, span.destination});
}

void spanPerspMask(const PerspSpan& span) {
  walkPerspBlocks(span, WriteTexelMasked{span.texels, span.mask, span.destination});
}

void spanIndexPersp(const PerspSpan& span) {
  walkPerspBlocks(span, WriteTexel8{span.texels8, span.destination8});
}

void spanLevelPlain(uint8_t* destination, int32_t count, int32_t start, int32_t step) {
  uint32_t level = static_cast<uint32_t>(start);
  for (int32_t i = 0; i < count; ++i) {
    destination[i] = static_cast<uint8_t>((level >> 8) & 255);
    level += static_cast<uint32_t>(step);
  }
}

void spanFogPlain(uint16_t* destination, int32_t count, const uint16_t* fogTable, const uint8_t* index,
                  const uint8_t* level) {
  for (int32_t i = 0; i < count; ++i) destination[i] = fogTable[(index[i] << 8) | level[i]];
}

void spanFogStepped(uint16_t* destination, int32_t count, const uint16_t* fogTable, const uint8_t* index,
                    int32_t start, int32_t step) {
  uint32_t level = static_cast<uint32_t>(start);
  for (int32_t i = 0; i < count; ++i) {
    destination[i] = fogTable[(index[i] << 8) | ((level >> 8) & 255)];
    level += static_cast<uint32_t>(step);
  }
}

void spanIndexFog(const IndexSpan& span, uint16_t* destination, const uint16_t* fogTable, int32_t start,
                  int32_t step) {
  const uint8_t* texels = span.texels;
  uint32_t u = static_cast<uint32_t>(span.u);
  uint32_t v = static_cast<uint32_t>(span.v);
  const uint32_t du = static_cast<uint32_t>(span.du);
  const uint32_t dv = static_cast<uint32_t>(span.dv);
  uint32_t level = static_cast<uint32_t>(start);
  for (int32_t i = 0; i < span.count; ++i) {
    destination[i] = fogTable[(texels[texelIndex(u, v)] << 8) | ((level >> 8) & 255)];
    u += du;
    v += dv;
    level += static_cast<uint32_t>(step);
  }
}

}  // namespace vrk
