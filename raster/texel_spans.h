// Affine texture spans written to be inlined into the row walkers: the values come in
// registers rather than through a parameter block, so a short span costs little more than
// its pixels. The routines of span.h give the same pixels; the tests hold them side by side.
#pragma once

#include <cstdint>

#include "raster/raster_math.h"
#include "video/pixel_kernels.h"

namespace vrk {

// The texels of an affine span, one per pixel: 16.16 coordinates stepped by du, dv.
struct TexelWalk {
  const uint16_t* texels;  // 256 x 256 RGB555 texels
  uint32_t u, v;           // 16.16 texels at the next pixel
  uint32_t du, dv;         // 16.16 texels per pixel

  uint16_t next() {
    const uint16_t texel = texels[texelIndex(u, v)];
    u += du;
    v += dv;
    return texel;
  }

  // The walk as it stands pixels further on.
  TexelWalk advanced(int32_t pixels) const {
    const uint32_t k = static_cast<uint32_t>(pixels);
    return {texels, u + du * k, v + dv * k, du, dv};
  }
};

// destination[i] = texel i.
inline void copyTexels(uint16_t* destination, int32_t count, TexelWalk walk) {
  for (int32_t i = 0; i < count; ++i) destination[i] = walk.next();
}

#if defined(__SSE2__)
// The next eight (or four, the rest 0) texels of a walk in the lanes of a vector.
inline __m128i nextEightTexels(TexelWalk& walk) {
  uint16_t t[8];
  for (uint16_t& texel : t) texel = walk.next();
  return _mm_setr_epi16(static_cast<short>(t[0]), static_cast<short>(t[1]), static_cast<short>(t[2]),
                        static_cast<short>(t[3]), static_cast<short>(t[4]), static_cast<short>(t[5]),
                        static_cast<short>(t[6]), static_cast<short>(t[7]));
}
inline __m128i nextFourTexels(TexelWalk& walk) {
  uint16_t t[4];
  for (uint16_t& texel : t) texel = walk.next();
  return _mm_setr_epi16(static_cast<short>(t[0]), static_cast<short>(t[1]), static_cast<short>(t[2]),
                        static_cast<short>(t[3]), 0, 0, 0, 0);
}
inline __m128i loadEight(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void storeEight(uint16_t* p, __m128i x) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x); }
inline __m128i loadFour(const uint16_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
inline void storeFour(uint16_t* p, __m128i x) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), x); }
#endif

// destination[i] = addPixel(destination[i], texel i). Spans of four pixels or more go in
// blocks of eight (or four) from the start and one more block that ends where the span ends;
// that block is added to the pixels as they were before any was written, so the pixels it
// shares with the block before it get the same values twice.
inline void addTexels(uint16_t* destination, int32_t count, TexelWalk walk) {
#if defined(__SSE2__)
  if (count >= 8) {
    uint16_t* last = destination + count - 8;
    const __m128i lastBefore = loadEight(last);
    const TexelWalk lastWalk = walk.advanced(count - 8);
    for (uint16_t* end = destination + (count & ~7); destination < end; destination += 8) {
      storeEight(destination, addPixels8(loadEight(destination), nextEightTexels(walk)));
    }
    if (count & 7) {
      TexelWalk tail = lastWalk;
      storeEight(last, addPixels8(lastBefore, nextEightTexels(tail)));
    }
    return;
  }
  if (count >= 4) {
    uint16_t* last = destination + count - 4;
    const __m128i lastBefore = loadFour(last);
    TexelWalk tail = walk.advanced(count - 4);
    storeFour(destination, addPixels8(loadFour(destination), nextFourTexels(walk)));
    storeFour(last, addPixels8(lastBefore, nextFourTexels(tail)));
    return;
  }
#endif
  for (int32_t i = 0; i < count; ++i) destination[i] = addPixel(destination[i], walk.next());
}

// destination[i] = addPixel(texel i, environment texel i): nothing is read from the
// destination, so the last block may simply write its pixels again.
inline void copyTexelsPlusEnvironment(uint16_t* destination, int32_t count, TexelWalk texture,
                                      TexelWalk environment) {
#if defined(__SSE2__)
  if (count >= 8) {
    TexelWalk lastTexture = texture.advanced(count - 8);
    TexelWalk lastEnvironment = environment.advanced(count - 8);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
      const __m128i first = nextEightTexels(texture);
      storeEight(destination + i, addPixels8(first, nextEightTexels(environment)));
    }
    if (i < count) {
      const __m128i first = nextEightTexels(lastTexture);
      storeEight(destination + count - 8, addPixels8(first, nextEightTexels(lastEnvironment)));
    }
    return;
  }
  if (count >= 4) {
    TexelWalk lastTexture = texture.advanced(count - 4);
    TexelWalk lastEnvironment = environment.advanced(count - 4);
    const __m128i first = nextFourTexels(texture);
    storeFour(destination, addPixels8(first, nextFourTexels(environment)));
    const __m128i last = nextFourTexels(lastTexture);
    storeFour(destination + count - 4, addPixels8(last, nextFourTexels(lastEnvironment)));
    return;
  }
#endif
  for (int32_t i = 0; i < count; ++i) {
    const uint16_t texel = texture.next();
    destination[i] = addPixel(texel, environment.next());
  }
}

}  // namespace vrk
