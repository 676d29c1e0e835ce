// The texture span kernels the fillers run, written to be inlined into the row walkers: the
// values come in registers rather than through a parameter block, so a short span costs
// little more than its pixels. Their references are the plain loops of span.h
// (spanTexturePlain, spanTextureAddPlain, spanTextureAddEnvPlain); the tests hold them side
// by side.
#pragma once

#include <cstdint>

#include <cstring>
#include <type_traits>

#include "core/kernel_set.h"
#include "raster/raster_math.h"
#include "video/pixel_kernels.h"

namespace vrk {

// The texels of an affine span, one per pixel: 16.16 coordinates stepped by du, dv.
template <class Texel>
struct TexelWalkOf {
  const Texel* texels;  // 256 x 256 texels: RGB555 colours or palette indices
  uint32_t u, v;        // 16.16 texels at the next pixel
  uint32_t du, dv;      // 16.16 texels per pixel

  Texel next() {
    const Texel texel = texels[texelIndex(u, v)];
    u += du;
    v += dv;
    return texel;
  }

  // The walk as it stands pixels further on.
  TexelWalkOf advanced(int32_t pixels) const {
    const uint32_t k = static_cast<uint32_t>(pixels);
    return {texels, u + du * k, v + dv * k, du, dv};
  }
};
using TexelWalk = TexelWalkOf<uint16_t>;     // of a 16-bit texture
using IndexWalk = TexelWalkOf<uint8_t>;      // of an 8-bit texture

// The pixels of an affine row from the 16.16 edges xL and xR: from xL >> 16, and as many as
// kFloor (the floors of both edges) or kCeiling (their ceilings) count.
enum class SpanRange { kFloor, kCeiling };

template <SpanRange kRange>
inline int32_t spanCount(int32_t xL, int32_t xR) {
  if constexpr (kRange == SpanRange::kFloor) {
    return (xR >> kFracBits) - (xL >> kFracBits);
  } else {
    return (wrapAdd(xR, kFracOne - 1) >> kFracBits) - (wrapAdd(xL, kFracOne - 1) >> kFracBits);
  }
}

// The texel walk of the edges' attribute pair (i, i + 1) over an affine row of n pixels,
// starting skip pixels in: one exact quotient per coordinate, the steps not moved to the
// pixel centres.
template <class Texel, class Edge>
[[gnu::always_inline]] inline TexelWalkOf<Texel> affineWalk(const Texel* texels, const Edge& left, const Edge& right,
                                                           int i, int32_t n, int32_t skip) {
  const int32_t du = divideByCount(wrapSub(right.value[i], left.value[i]), n);
  const int32_t dv = divideByCount(wrapSub(right.value[i + 1], left.value[i + 1]), n);
  return {texels, static_cast<uint32_t>(wrapAdd(left.value[i], wrapMul(du, skip))),
          static_cast<uint32_t>(wrapAdd(left.value[i + 1], wrapMul(dv, skip))), static_cast<uint32_t>(du),
          static_cast<uint32_t>(dv)};
}

// destination[i] = texel i where the mask at the walk's next coordinates (those of pixel
// i + 1) is not 0: the masked spans of types 12 and 13.
[[gnu::always_inline]] inline void maskTexels(uint16_t* destination, int32_t count, TexelWalk walk,
                                              const uint16_t* mask) {
  for (int32_t i = 0; i < count; ++i) {
    const uint16_t texel = walk.next();
    if (mask[texelIndex(walk.u, walk.v)] != 0) destination[i] = texel;
  }
}


#if defined(__SSE2__)
// The same walk four pixels at a time: the coordinates of four pixels in the lanes of a
// vector, their texel indices formed together.
class TexelWalk4 {
 public:
  explicit TexelWalk4(const TexelWalk& walk)
      : texels_(walk.texels),
        u_(lanesFrom(walk.u, walk.du)),
        v_(lanesFrom(walk.v, walk.dv)),
        du4_(_mm_set1_epi32(static_cast<int>(walk.du * 4))),
        dv4_(_mm_set1_epi32(static_cast<int>(walk.dv * 4))),
        du_(walk.du),
        dv_(walk.dv) {}

  // Steps the lanes back by pixels.
  void rewind(int32_t pixels) {
    const uint32_t k = static_cast<uint32_t>(pixels);
    u_ = _mm_sub_epi32(u_, _mm_set1_epi32(static_cast<int>(du_ * k)));
    v_ = _mm_sub_epi32(v_, _mm_set1_epi32(static_cast<int>(dv_ * k)));
  }

  // The next eight texels, or the next four (the other lanes 0).
  __m128i nextEight() {
    const __m128i a = nextIndices();
    const __m128i b = nextIndices();
    return _mm_setr_epi16(texel<0>(a), texel<2>(a), texel<4>(a), texel<6>(a), texel<0>(b), texel<2>(b),
                          texel<4>(b), texel<6>(b));
  }
  __m128i nextFour() {
    const __m128i a = nextIndices();
    return _mm_setr_epi16(texel<0>(a), texel<2>(a), texel<4>(a), texel<6>(a), 0, 0, 0, 0);
  }

 private:
  static __m128i lanesFrom(uint32_t start, uint32_t step) {
    return _mm_setr_epi32(static_cast<int>(start), static_cast<int>(start + step), static_cast<int>(start + 2 * step),
                          static_cast<int>(start + 3 * step));
  }
  // texelIndex of each lane, then a step of four pixels.
  __m128i nextIndices() {
    const __m128i rows = _mm_and_si128(_mm_srli_epi32(v_, 8), _mm_set1_epi32(static_cast<int>(kTexelRowMask)));
    const __m128i columns =
        _mm_and_si128(_mm_srli_epi32(u_, kFracBits), _mm_set1_epi32(static_cast<int>(kTexelColumnMask)));
    u_ = _mm_add_epi32(u_, du4_);
    v_ = _mm_add_epi32(v_, dv4_);
    return _mm_or_si128(rows, columns);
  }
  template <int kLane>
  short texel(__m128i indices) const {
    return static_cast<short>(texels_[_mm_extract_epi16(indices, kLane)]);
  }

  const uint16_t* texels_;
  __m128i u_, v_;
  __m128i du4_, dv4_;
  uint32_t du_, dv_;
};

inline __m128i loadEight(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void storeEight(uint16_t* p, __m128i x) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x); }
inline __m128i loadFour(const uint16_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
inline void storeFour(uint16_t* p, __m128i x) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), x); }
#endif

#if VRK_WIDE_KERNELS
// The walk eight pixels at a time in generic vectors: plain operators that become one
// 256-bit instruction each inside the AVX2 fillers (withLanes, core/kernel_set.h). Vectors of 32
// bytes only live in locals and members, never in a call's arguments, whose passing would
// depend on the set.
using Lanes32x8 = uint32_t __attribute__((vector_size(32)));

template <class Texel>
class TexelWalk8Of {
 public:
  explicit TexelWalk8Of(const TexelWalkOf<Texel>& walk)
      : texels_(walk.texels),
        u_(walk.u + kLane * walk.du),
        v_(walk.v + kLane * walk.dv),
        du_(walk.du),
        dv_(walk.dv) {}

  // Steps the lanes back by pixels.
  void rewind(int32_t pixels) {
    const uint32_t k = static_cast<uint32_t>(pixels);
    u_ -= du_ * k;
    v_ -= dv_ * k;
  }

  // The next sixteen or eight texels.
  [[gnu::always_inline]] void nextSixteen(Lanes16x16& out) {
    Lanes32x8 a, b;
    nextIndices(a);
    nextIndices(b);
    out = Lanes16x16{texels_[a[0]], texels_[a[1]], texels_[a[2]], texels_[a[3]], texels_[a[4]], texels_[a[5]],
                     texels_[a[6]], texels_[a[7]], texels_[b[0]], texels_[b[1]], texels_[b[2]], texels_[b[3]],
                     texels_[b[4]], texels_[b[5]], texels_[b[6]], texels_[b[7]]};
  }
  [[gnu::always_inline]] void nextEight(Lanes16x8& out) {
    Lanes32x8 a;
    nextIndices(a);
    out = Lanes16x8{texels_[a[0]], texels_[a[1]], texels_[a[2]], texels_[a[3]],
                    texels_[a[4]], texels_[a[5]], texels_[a[6]], texels_[a[7]]};
  }

  // texelIndex of each lane, then a step of eight pixels.
  [[gnu::always_inline]] void nextIndices(Lanes32x8& indices) {
    indices = ((v_ >> 8) & kTexelRowMask) | ((u_ >> kFracBits) & kTexelColumnMask);
    u_ += du_ * 8u;
    v_ += dv_ * 8u;
  }

  const Texel* texels() const { return texels_; }

  static constexpr Lanes32x8 kLane = {0, 1, 2, 3, 4, 5, 6, 7};

 private:
  const Texel* texels_;
  Lanes32x8 u_, v_;
  uint32_t du_, dv_;
};

using TexelWalk8 = TexelWalk8Of<uint16_t>;

// The fog colours of an 8-bit walk, destination[i] = fogTable[texel i x 256 + level i] with
// the level (8.8) from start by step (spanIndexFog, and spanFogStepped where the texels come
// from a line of indices): the lanes form the texel indices and levels eight pixels at a
// time, the two look-ups of each pixel stay scalar.
[[gnu::always_inline]] inline void fogTexelsWide(uint16_t* destination, int32_t count, const IndexWalk& walk,
                                                 const uint16_t* fogTable, int32_t start, int32_t step) {
  TexelWalk8Of<uint8_t> lanes(walk);
  const uint32_t levelStep = static_cast<uint32_t>(step);
  Lanes32x8 level = static_cast<uint32_t>(start) + TexelWalk8::kLane * levelStep;
  const int32_t whole = count & ~7;
  for (int32_t i = 0; i < whole; i += 8) {
    Lanes32x8 indices;
    lanes.nextIndices(indices);
    const Lanes32x8 levels = (level >> 8) & 255;
    level += levelStep * 8u;
    for (int k = 0; k < 8; ++k) destination[i + k] = fogTable[(lanes.texels()[indices[k]] << 8) | levels[k]];
  }
  IndexWalk rest = walk.advanced(whole);
  uint32_t last = static_cast<uint32_t>(start) + levelStep * static_cast<uint32_t>(whole);
  for (int32_t i = whole; i < count; ++i) {
    destination[i] = fogTable[(rest.next() << 8) | ((last >> 8) & 255)];
    last += levelStep;
  }
}

[[gnu::always_inline]] inline void fogIndicesWide(uint16_t* destination, int32_t count, const uint16_t* fogTable,
                                                  const uint8_t* index, int32_t start, int32_t step) {
  using Bytes8 = uint8_t __attribute__((vector_size(8)));
  const uint32_t levelStep = static_cast<uint32_t>(step);
  Lanes32x8 level = static_cast<uint32_t>(start) + TexelWalk8::kLane * levelStep;
  const int32_t whole = count & ~7;
  for (int32_t i = 0; i < whole; i += 8) {
    Bytes8 bytes;
    std::memcpy(&bytes, index + i, sizeof bytes);
    const Lanes32x8 entries = (__builtin_convertvector(bytes, Lanes32x8) << 8) | ((level >> 8) & 255);
    level += levelStep * 8u;
    for (int k = 0; k < 8; ++k) destination[i + k] = fogTable[entries[k]];
  }
  uint32_t last = static_cast<uint32_t>(start) + levelStep * static_cast<uint32_t>(whole);
  for (int32_t i = whole; i < count; ++i) {
    destination[i] = fogTable[(index[i] << 8) | ((last >> 8) & 255)];
    last += levelStep;
  }
}

// destination[i] = palette index i, eight pixels at a time (copyIndices).
[[gnu::always_inline]] inline void copyIndicesWide(uint8_t* destination, int32_t count, const IndexWalk& walk) {
  TexelWalk8Of<uint8_t> lanes(walk);
  const int32_t whole = count & ~7;
  for (int32_t i = 0; i < whole; i += 8) {
    Lanes32x8 indices;
    lanes.nextIndices(indices);
    for (int k = 0; k < 8; ++k) destination[i + k] = lanes.texels()[indices[k]];
  }
  IndexWalk rest = walk.advanced(whole);
  for (int32_t i = whole; i < count; ++i) destination[i] = rest.next();
}

// The wide kernels: spans of eight pixels or more in blocks of sixteen (or one block of
// eight) from the start and, when they do not end where the span ends, one more block that
// does, its lanes stepped back by rewind(pixels), as the 128-bit kernels below do in blocks
// of eight. Each block goes to block(at, width, last): at its first pixel, width a
// std::integral_constant of its pixels, last whether it overlaps the block before.
template <int kPixels>
using PixelLanes = std::conditional_t<kPixels == 16, Lanes16x16, Lanes16x8>;

template <class Rewind, class Block>
[[gnu::always_inline]] inline void wideBlocks(int32_t count, Rewind&& rewind, Block&& block) {
  if (count >= 16) {
    const int32_t whole = count & ~15;
    for (int32_t i = 0; i < whole; i += 16) block(i, std::integral_constant<int, 16>{}, false);
    if (whole < count) {
      rewind(whole - (count - 16));
      block(count - 16, std::integral_constant<int, 16>{}, true);
    }
  } else {
    block(0, std::integral_constant<int, 8>{}, false);
    if (count > 8) {
      rewind(16 - count);
      block(count - 8, std::integral_constant<int, 8>{}, true);
    }
  }
}

template <class Pixels>
[[gnu::always_inline]] inline void nextTexels(TexelWalk8& lanes, Pixels& out) {
  if constexpr (sizeof(Pixels) == 32) {
    lanes.nextSixteen(out);
  } else {
    lanes.nextEight(out);
  }
}

[[gnu::always_inline]] inline void copyTexelsWide(uint16_t* destination, int32_t count, const TexelWalk& walk) {
  TexelWalk8 lanes(walk);
  wideBlocks(
      count, [&](int32_t pixels) __attribute__((always_inline)) { lanes.rewind(pixels); },
      [&](int32_t at, auto width, bool) __attribute__((always_inline)) {
        PixelLanes<decltype(width)::value> texels;
        nextTexels(lanes, texels);
        storeLanes(destination + at, texels);
      });
}

// The pixels of the last block are read before any pixel is written, so a pixel computed
// twice gets the same value twice.
[[gnu::always_inline]] inline void addTexelsWide(uint16_t* destination, int32_t count, const TexelWalk& walk) {
  TexelWalk8 lanes(walk);
  Lanes16x16 lastSixteen;
  Lanes16x8 lastEight;
  if (count >= 16) {
    loadLanes(lastSixteen, destination + count - 16);
  } else {
    loadLanes(lastEight, destination + count - 8);
  }
  wideBlocks(
      count, [&](int32_t pixels) __attribute__((always_inline)) { lanes.rewind(pixels); },
      [&](int32_t at, auto width, bool last) __attribute__((always_inline)) {
        using Pixels = PixelLanes<decltype(width)::value>;
        Pixels texels, picture;
        nextTexels(lanes, texels);
        if (!last) {
          loadLanes(picture, destination + at);
        } else if constexpr (sizeof(Pixels) == 32) {
          picture = lastSixteen;
        } else {
          picture = lastEight;
        }
        addPixelLanes(picture, texels);
        storeLanes(destination + at, picture);
      });
}

[[gnu::always_inline]] inline void copyTexelsPlusEnvironmentWide(uint16_t* destination, int32_t count,
                                                                 const TexelWalk& texture,
                                                                 const TexelWalk& environment) {
  TexelWalk8 first(texture);
  TexelWalk8 second(environment);
  wideBlocks(
      count,
      [&](int32_t pixels) __attribute__((always_inline)) {
        first.rewind(pixels);
        second.rewind(pixels);
      },
      [&](int32_t at, auto width, bool) __attribute__((always_inline)) {
        PixelLanes<decltype(width)::value> texels, added;
        nextTexels(first, texels);
        nextTexels(second, added);
        addPixelLanes(texels, added);
        storeLanes(destination + at, texels);
      });
}
#endif

// destination[i] = palette index i: the first pass of the perspective fog spans.
template <Lanes kLanes = Lanes::k128>
[[gnu::always_inline]] inline void copyIndices(uint8_t* destination, int32_t count, IndexWalk walk) {
#if VRK_WIDE_KERNELS
  if constexpr (kLanes == Lanes::k256) {
    copyIndicesWide(destination, count, walk);
    return;
  }
#endif
  for (int32_t i = 0; i < count; ++i) destination[i] = walk.next();
}

// Spans of one to three pixels go without a loop, whose exit the count would mispredict on
// most rows of a small triangle: three pixels are computed and pixel k goes to place
// shortPlace(k, count), k where the span has pixel k and 0 where it has not. Written from the
// last to the first, pixel 0 is written last, so the count chooses places, not branches.
inline int32_t shortPlace(int32_t k, int32_t count) { return k * static_cast<int32_t>(k < count); }

// The kernels below are always inlined: each has a few callers, and each saves the call and
// the walk passed through memory. A span of four pixels or more goes in blocks of eight (or
// one block of four) from its start and, when they do not end where the span ends, one more
// block that does, its lanes stepped back; the pixels it shares with the block before it are
// computed again from the same inputs.
// Each takes the width of the filler it is inlined into (withLanes, core/kernel_set.h): at
// Lanes::k256 a span of eight pixels or more goes to the wide kernels above.

// destination[i] = texel i.
template <Lanes kLanes = Lanes::k128>
[[gnu::always_inline]] inline void copyTexels(uint16_t* destination, int32_t count, TexelWalk walk) {
#if VRK_WIDE_KERNELS
  if constexpr (kLanes == Lanes::k256) {
    if (count >= 8) {
      copyTexelsWide(destination, count, walk);
      return;
    }
  }
#endif
#if defined(__SSE2__)
  if (count >= 8) {
    TexelWalk4 lanes(walk);
    const int32_t whole = count & ~7;
    for (int32_t i = 0; i < whole; i += 8) storeEight(destination + i, lanes.nextEight());
    if (whole < count) {
      lanes.rewind(whole - (count - 8));
      storeEight(destination + count - 8, lanes.nextEight());
    }
    return;
  }
  if (count >= 4) {
    TexelWalk4 lanes(walk);
    storeFour(destination, lanes.nextFour());
    lanes.rewind(8 - count);
    storeFour(destination + count - 4, lanes.nextFour());
    return;
  }
  if (count <= 0) return;
  const uint16_t t0 = walk.next();
  const uint16_t t1 = walk.next();
  const uint16_t t2 = walk.next();
  const int32_t p1 = shortPlace(1, count);
  const int32_t p2 = shortPlace(2, count);
  destination[p2] = t2;
  destination[p1] = t1;
  destination[0] = t0;
#else
  for (int32_t i = 0; i < count; ++i) destination[i] = walk.next();
#endif
}

// destination[i] = addPixel(destination[i], texel i). The pixels of the last block are read
// before any pixel is written, so a pixel computed twice gets the same value twice.
template <Lanes kLanes = Lanes::k128>
[[gnu::always_inline]] inline void addTexels(uint16_t* destination, int32_t count, TexelWalk walk) {
#if VRK_WIDE_KERNELS
  if constexpr (kLanes == Lanes::k256) {
    if (count >= 8) {
      addTexelsWide(destination, count, walk);
      return;
    }
  }
#endif
#if defined(__SSE2__)
  if (count >= 8) {
    uint16_t* last = destination + count - 8;
    const __m128i lastBefore = loadEight(last);
    TexelWalk4 lanes(walk);
    const int32_t whole = count & ~7;
    for (int32_t i = 0; i < whole; i += 8) {
      storeEight(destination + i, addPixels8(loadEight(destination + i), lanes.nextEight()));
    }
    if (whole < count) {
      lanes.rewind(whole - (count - 8));
      storeEight(last, addPixels8(lastBefore, lanes.nextEight()));
    }
    return;
  }
  if (count >= 4) {
    uint16_t* last = destination + count - 4;
    const __m128i lastBefore = loadFour(last);
    TexelWalk4 lanes(walk);
    storeFour(destination, addPixels8(loadFour(destination), lanes.nextFour()));
    lanes.rewind(8 - count);
    storeFour(last, addPixels8(lastBefore, lanes.nextFour()));
    return;
  }
  if (count <= 0) return;
  const int32_t p1 = shortPlace(1, count);
  const int32_t p2 = shortPlace(2, count);
  const uint16_t r0 = addPixel(destination[0], walk.next());
  const uint16_t r1 = addPixel(destination[p1], walk.next());
  const uint16_t r2 = addPixel(destination[p2], walk.next());
  destination[p2] = r2;
  destination[p1] = r1;
  destination[0] = r0;
#else
  for (int32_t i = 0; i < count; ++i) destination[i] = addPixel(destination[i], walk.next());
#endif
}

// destination[i] = addPixel(texel i, environment texel i); nothing is read from the
// destination.
template <Lanes kLanes = Lanes::k128>
[[gnu::always_inline]] inline void copyTexelsPlusEnvironment(uint16_t* destination, int32_t count,
                                                             TexelWalk texture, TexelWalk environment) {
#if VRK_WIDE_KERNELS
  if constexpr (kLanes == Lanes::k256) {
    if (count >= 8) {
      copyTexelsPlusEnvironmentWide(destination, count, texture, environment);
      return;
    }
  }
#endif
#if defined(__SSE2__)
  if (count >= 8) {
    TexelWalk4 first(texture);
    TexelWalk4 second(environment);
    const int32_t whole = count & ~7;
    for (int32_t i = 0; i < whole; i += 8) {
      const __m128i texels = first.nextEight();
      storeEight(destination + i, addPixels8(texels, second.nextEight()));
    }
    if (whole < count) {
      first.rewind(whole - (count - 8));
      second.rewind(whole - (count - 8));
      const __m128i texels = first.nextEight();
      storeEight(destination + count - 8, addPixels8(texels, second.nextEight()));
    }
    return;
  }
  if (count >= 4) {
    TexelWalk4 first(texture);
    TexelWalk4 second(environment);
    const __m128i texels = first.nextFour();
    storeFour(destination, addPixels8(texels, second.nextFour()));
    first.rewind(8 - count);
    second.rewind(8 - count);
    const __m128i lastTexels = first.nextFour();
    storeFour(destination + count - 4, addPixels8(lastTexels, second.nextFour()));
    return;
  }
  if (count <= 0) return;
  const uint16_t t0 = texture.next();
  const uint16_t r0 = addPixel(t0, environment.next());
  const uint16_t t1 = texture.next();
  const uint16_t r1 = addPixel(t1, environment.next());
  const uint16_t t2 = texture.next();
  const uint16_t r2 = addPixel(t2, environment.next());
  const int32_t p1 = shortPlace(1, count);
  const int32_t p2 = shortPlace(2, count);
  destination[p2] = r2;
  destination[p1] = r1;
  destination[0] = r0;
#else
  for (int32_t i = 0; i < count; ++i) {
    const uint16_t texel = texture.next();
    destination[i] = addPixel(texel, environment.next());
  }
#endif
}

}  // namespace vrk
